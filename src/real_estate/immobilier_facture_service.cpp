/*
 * Keeps a sale order beside each invoiced rent transaction, written through the shared sale
 * writer. creerDepuisPaiement and creerFactureImpayee both lead to creerCommande, which builds a
 * free invoice, marks it as a rent and links the transaction to it in the same draft; marquerPayee
 * later settles a stored order. Both paths keep the money out of the cash posting. The order's id
 * is derived from the transaction's, so either leads to the other. Writes received from callers
 * travel with the draft, and removals only prepares entries for its caller to write.
 */
#include "real_estate/immobilier_facture_service.h"

#include "catalogue/categorie_keys.h"
#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "real_estate/acteur_immobilier.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immo_fields.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "sale/payment_helpers.h"
#include "sale/sale_draft.h"
#include "sale/sale_write.h"

namespace FacK = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace {

QString facText(const Map& m, const QString& key) {
    const Value v = m.value(key);
    return v.isString() ? v.toString() : QString();
}

}  // namespace

// The same transaction gives the same order id each time, so invoicing it again aims at the same
// document rather than at a second order.
QString ImmobilierFactureService::orderIdOf(const QString& transactionId) { return QStringLiteral("immo_") + transactionId; }

// Tests the origin mark that creerCommande puts on its orders.
bool ImmobilierFactureService::isImmobilier(const Map& order) {
    return order.value(FacK::origine) == Value(FacK::origineImmobilier);
}

// Gives one line, or a rent line and a charges line when the stored split matches the amount. The
// property's name comes from the transaction, then from the lease, then is the plain word "Bien".
std::vector<ImmobilierFactureService::Ligne> ImmobilierFactureService::buildLignes(const ContratLocation& lease, qint64 montant,
                                                                                   const QString& periodeLabel,
                                                                                   const TransactionImmobiliere& tx, qint64 nowMs) {
    QString bien = facText(tx.bien, BienImmobilierKeys::nom);
    if (bien.isEmpty()) bien = facText(lease.bien, BienImmobilierKeys::nom);
    if (bien.isEmpty()) bien = QStringLiteral("Bien");
    const QString suffix = periodeLabel.isEmpty() ? QString() : QStringLiteral(" (") + periodeLabel + QStringLiteral(")");
    // The transaction id and the time make up the line ids; the suffixes below keep rent and
    // charges apart within one order.
    const QString base = QStringLiteral("immo_%1_%2").arg(tx.id).arg(nowMs);
    const qint64 r = tx.montantLoyer.value_or(0);
    const qint64 c = tx.montantCharges.value_or(0);
    const QString tail = QStringLiteral(" - ") + bien + QStringLiteral(" - ") + lease.reference + suffix;
    const QString remarques = tx.remarques.value_or(QString());
    // The split serves only if it adds up exactly: 100000 + 20000 for 120000 gives two lines, but
    // for 110000 a single line of 110000. The lines thus always total the amount of the order.
    if ((r < 1 && c < 1) || montant != r + c) return {Ligne{base, tx.typeLabel() + tail, montant, remarques}};
    std::vector<Ligne> out;
    if (r > 0) out.push_back(Ligne{base + QStringLiteral("_loyer"), QStringLiteral("Loyer mensuel") + tail, r, remarques});
    // The remarks stay with the rent line, so an order with both lines does not show them twice.
    if (c > 0) out.push_back(Ligne{base + QStringLiteral("_charges"), QStringLiteral("Charges mensuelles") + tail, c, {}});
    return out;
}

// Builds the order's client from the tenant copied on the transaction. The id is left out when
// empty, and contact details are copied as stored, only where the tenant has them.
Map ImmobilierFactureService::clientOf(const TransactionImmobiliere& tx) {
    const Map& l = tx.locataire;
    Map client;
    const QString id = ImmoFields::idOf(l);
    if (!id.isEmpty()) client.insert(ClientKeys::id, id);
    client.insert(ClientKeys::nom, ActeurImmobilier::nomCompletDe(l));
    for (const QString key : {QStringLiteral("telephone"), QStringLiteral("email"), QStringLiteral("adresse")})
        if (l.contains(key)) client.insert(key, l.value(key));
    return client;
}

QCoro::Task<Commande> ImmobilierFactureService::creerCommande(Boutique shop, ContratLocation lease, QDateTime date, qint64 montant,
                                                             bool paye, QString periodeLabel, TransactionImmobiliere tx,
                                                             std::optional<QString> mode, LedgerEntries alsoWrites) const {
    // Checked before an order number is requested, so a refused amount does not ask for one.
    if (montant < 1) ImmoErrors::fail(dorvik::Code::InvalidArgument, montantNonPositif);
    QCoro::Task<QString> number = writer_.nextOrderNumber(shop);
    const QString numero = co_await number;

    SaleDraft d;
    d.kind = SaleDraft::Kind::FreeInvoice;
    d.shop = shop;
    d.numero = numero;
    d.date = date;
    for (const Ligne& l : buildLignes(lease, montant, periodeLabel, tx, s_.clock.nowMs())) {
        namespace PK = ProduitKeys;
        // A product made up for this invoice rather than taken from the catalogue: no purchase
        // price, no stock tracking and no tax, with the transaction's reference as its note.
        const Map produit{{PK::id, l.id},
                          {PK::nom, l.nom},
                          {PK::prixVente, l.montant},
                          {PK::prixAchat, qint64(0)},
                          {PK::image, QString()},
                          {PK::suivreStock, false},
                          {PK::tva, 0.0},
                          {QStringLiteral("note"), tx.reference},
                          {PK::categorie, Map{{CategorieKeys::nom, categorie}}}};
        d.items.push_back(SaleDraft::Line{l.id, produit, 1, {}, 1, l.commentaire});
    }
    d.amounts = {montant, montant, 0, montant, shop.tva};
    // The whole amount is either paid or owed: 120000 gives paid 120000 and credit 0, or paid 0
    // and credit 120000.
    d.paid = paye ? montant : 0;
    d.credit.amount = paye ? 0 : montant;
    d.credit.rappel = false;
    if (paye) {
        // The payment entry is written even without a mode, with an empty one; the list of methods
        // is filled only when a mode is named.
        d.payments.entries = docdb::Array{PaymentHelpers::buildPaiementEntry(mode.value_or(QString()), montant, date)};
        if (mode && !mode->isEmpty()) d.payments.methods = docdb::Array{*mode};
    }
    d.movesStock = false;
    d.unmoved = SaleDraft::Unmoved::NotTracked;
    // Goes with the exclureCaisse mark set below: the draft posts nothing to the cash, and the
    // stored order says so.
    d.cash.posts = false;
    d.batchTag = QStringLiteral("immobilier.facture");
    d.commitRefusedKey = QStringLiteral("payment_error");
    // Must be set before the link to the transaction is built, which dereferences it.
    d.orderId = orderIdOf(tx.id);

    // What a free invoice lacks: the rent's own marks, its tenant and its status.
    const Map fields{{FacK::status, paye},
                     {FacK::client, clientOf(tx)},
                     {FacK::origine, FacK::origineImmobilier},
                     {FacK::exclureCaisse, true},
                     {FacK::transactionImmobiliereId, tx.id},
                     {FacK::transactionImmobiliereReference, tx.reference},
                     {FacK::contratLocationId, lease.id}};
    const docdb::Database db = s_.db;
    const QString txId = tx.id;
    d.fields = fields;
    // The caller's writes may create the transaction: its links come after them.
    d.alsoWrites = std::move(alsoWrites);
    // Without a transaction id there is no document to link. Otherwise the order's id and number
    // are written on the transaction in the same draft as the order.
    if (!txId.isEmpty())
        d.alsoWrites.push_back(LedgerEntry::update(
            LedgerKind::rent, db.collection(TransactionImmobiliereKeys::collection).doc(txId),
            Map{{TransactionImmobiliereKeys::commandeId, *d.orderId}, {TransactionImmobiliereKeys::numeroCommande, numero}}));
    SaleWrite::Questions none;
    QCoro::Task<std::optional<SaleWrite::Saved>> commit = writer_.commit(d, none);
    const std::optional<SaleWrite::Saved> saved = co_await commit;
    // A commit may return nothing saved; the result is then built from an empty map under the
    // derived id.
    const Map order = saved ? saved->order : Map{};
    co_return Commande::fromJson(saved ? saved->orderId : orderIdOf(tx.id), order, s_.clock);
}

QCoro::Task<Commande> ImmobilierFactureService::creerDepuisPaiement(Boutique shop, ContratLocation lease, QDateTime datePaiement,
                                                                   QString mode, qint64 montant, QString periodeLabel,
                                                                   TransactionImmobiliere tx, LedgerEntries alsoWrites) const {
    // The payment date becomes the order's date, and the order is created already settled.
    QCoro::Task<Commande> make = creerCommande(shop, lease, datePaiement, montant, true, periodeLabel, tx, mode, alsoWrites);
    co_return co_await make;
}

QCoro::Task<Commande> ImmobilierFactureService::creerFactureImpayee(Boutique shop, ContratLocation lease, qint64 montant,
                                                                   QString periodeLabel, TransactionImmobiliere tx,
                                                                   LedgerEntries alsoWrites) const {
    // No payment exists yet, so the order takes the current time and no mode, and the full amount
    // is left as credit.
    QCoro::Task<Commande> make = creerCommande(shop, lease, s_.clock.now(), montant, false, periodeLabel, tx, std::nullopt, alsoWrites);
    co_return co_await make;
}

QCoro::Task<std::optional<Map>> ImmobilierFactureService::read(QString commandeId) const {
    QCoro::Task<docdb::DocumentSnapshot> get = getDocOfflineSafe(s_.guard, s_.db.collection(FacK::collection).doc(commandeId));
    const docdb::DocumentSnapshot snap = co_await get;
    if (!snap.exists()) co_return std::nullopt;
    Map m = snap.data();
    // The id is the document's name, not necessarily one of its fields, so it is added for code
    // that works on the map alone.
    m.insert(FacK::id, commandeId);
    co_return m;
}

QCoro::Task<Commande> ImmobilierFactureService::marquerPayee(Boutique shop, QString commandeId, QDateTime datePaiement, QString mode,
                                                            qint64 montant, LedgerEntries alsoWrites) const {
    // The payment draft needs the whole stored order, hence the read first.
    QCoro::Task<std::optional<Map>> get = read(commandeId);
    const std::optional<Map> stored = co_await get;
    // The dereferences of stored below rely on this call not returning.
    if (!stored) ImmoErrors::fail(dorvik::Code::NotFound, introuvable);
    OrderPaymentDraft p;
    p.shop = shop;
    // Both forms of the order's date move to the payment day together and come from the same
    // value, so they cannot disagree.
    const Map extra{{FacK::status, true},
                    {FacK::dateCommande, datePaiement},
                    {FacK::dateOnly, qint64(Dates::dateTimeToInt(datePaiement))}};
    p.orders = {OrderPaymentDraft::Order{*stored, PaymentHelpers::buildPaiementEntry(mode, montant, datePaiement), montant, 0, extra}};
    p.cash.posts = false;
    p.awaited = true;
    p.batchTag = QStringLiteral("immobilier.facture.payee");
    p.alsoWrites = alsoWrites;
    QCoro::Task<std::vector<Map>> pay = writer_.payOrders(p);
    const std::vector<Map> shown = co_await pay;
    // One order was sent, so the first result is that order; if none comes back, the order as read
    // before the payment is returned.
    co_return Commande::fromJson(commandeId, shown.empty() ? *stored : shown.front(), s_.clock);
}

// Nothing is deleted here: the caller gets one entry per id to write with its own changes. Empty
// ids are skipped as they name no document, and a repeated id gives a repeated entry.
LedgerEntries ImmobilierFactureService::removals(const docdb::Database& db, const QStringList& commandeIds) {
    LedgerEntries out;
    for (const QString& id : commandeIds)
        if (!id.isEmpty()) out.push_back(LedgerEntry::remove(LedgerKind::order, db.collection(FacK::collection).doc(id)));
    return out;
}
