/*
 * Records, bills, deletes and refunds rent transactions. Each operation checks the session's
 * permission and its arguments, gathers the entries to write, and hands them to the invoice
 * service or straight to the sale writer's payOrders. Audit entries are logged only after that
 * awaited write returns, so an operation that throws on the way leaves none of its own. Methods
 * work on their own copy of the transaction and return it with the order's id and number filled
 * in, so callers should go on with the returned value.
 */
#include "real_estate/immobilier_paiement_service.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immobilier_audit_service.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/immobilier_facture_service.h"
#include "real_estate/immobilier_recu_options.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "sale/sale_write.h"

#include <QLoggingCategory>

#include <exception>

namespace PaiK = TransactionImmobiliereKeys;
using docdb::Map;

namespace {
// Used for the one failure that is swallowed here: an invoice sheet that throws after the payment
// is written.
Q_LOGGING_CATEGORY(lcImmoPaiement, "dorvik.real_estate.paiement")

[[noreturn]] void paiRefuse(const char* code, const QString& sentence) { ImmoErrors::fail(code, sentence); }

// The unpaid invoices of the due dates a new transaction replaces: it carries the rent now.
QStringList paiReplacedOrders(const std::vector<TransactionImmobiliere>& replaced) {
    // A transaction without a link, or with an empty one, is passed over, so the list can be
    // shorter than the input: links "A", none and "" give just "A".
    QStringList ids;
    for (const TransactionImmobiliere& t : replaced)
        if (t.commandeId && !t.commandeId->isEmpty()) ids << *t.commandeId;
    return ids;
}

// The amount is a parameter of its own because callers pass what they billed for the period, not
// tx.montant.
Map paiFactureAudit(const TransactionImmobiliere& tx, qint64 montant, const Commande& order) {
    return Map{{QStringLiteral("transaction_id"), tx.id},
               {QStringLiteral("montant"), montant},
               {QStringLiteral("numero_commande"), order.numeroCommande}};
}

}  // namespace

// Refusals come first, then the preparation, then a single call to the invoice service that
// carries every entry. Parameters are taken by value, so the coroutine owns them across its
// suspensions whatever the caller does with its own.
QCoro::Task<ImmobilierPaiementService::Paiement> ImmobilierPaiementService::enregistrerProchaine(
    Boutique shop, ContratLocation lease, QDateTime datePaiement, QString mode, std::optional<ProchainePeriodePaiement> periode,
    QString periodeLabel, QString remarques) const {
    ImmoErrors::requireAny(s_.session, {UserAction::ajouterPaiementsImmobiliers});
    if (lease.id.isEmpty()) paiRefuse(dorvik::Code::InvalidArgument, contratInvalide);
    const ImmobilierEcheanceService echeances(s_);
    // A period passed in is used as it is. Without one, the lease is asked for its next period,
    // and an empty answer means nothing is left to pay.
    if (!periode) {
        QCoro::Task<std::optional<ProchainePeriodePaiement>> next = echeances.computeProchainePeriode(lease);
        periode = co_await next;
        if (!periode) paiRefuse(dorvik::Code::FailedPrecondition, toutPaye);
    }
    const qint64 montant = periode->montant();
    // Checked before anything is prepared, so a period worth zero or less goes no further.
    if (montant <= 0) paiRefuse(dorvik::Code::InvalidArgument, montantInvalide);

    // Everything that can fail is read or drawn first; then one batch holds it all.
    QCoro::Task<ImmobilierEcheanceService::Prepared> prepare =
        echeances.preparerPaiement(shop, lease, datePaiement, mode, *periode, remarques);
    const ImmobilierEcheanceService::Prepared prepared = co_await prepare;
    // A copy, because the order's id and number are added to it once the order exists.
    TransactionImmobiliere tx = prepared.transaction;
    const QStringList replacedOrders = paiReplacedOrders(prepared.replaced);
    const docdb::Database db = s_.db;
    LedgerEntries writes = prepared.writes;
    // The replaced due dates lose their unpaid invoices through the same list as the prepared
    // entries, so neither goes without the other. The loop takes a non-const reference so that
    // each entry can be moved out.
    for (LedgerEntry& removal : ImmobilierFactureService::removals(db, replacedOrders)) writes.push_back(std::move(removal));

    const ImmobilierFactureService factures(s_, writer_);
    // Stays empty in two cases: the transaction names no order, or it names one that the read does
    // not find. Both lead to a new invoice below, whereas emettreFacturePourDepot refuses a link
    // it cannot resolve.
    std::optional<Map> stored;
    if (tx.commandeId && !tx.commandeId->isEmpty()) {
        QCoro::Task<std::optional<Map>> read = factures.read(*tx.commandeId);
        stored = co_await read;
    }
    Commande order;
    QString action;
    if (stored) {
        // Both branches receive the same writes, so the prepared entries and the removals travel
        // with the order whether it is settled or created. The action keeps which of the two
        // happened for the audit.
        QCoro::Task<Commande> settle = factures.marquerPayee(shop, *tx.commandeId, datePaiement, mode, montant, writes);
        order = co_await settle;
        action = QStringLiteral("facture.payee");
    } else {
        QCoro::Task<Commande> make = factures.creerDepuisPaiement(shop, lease, datePaiement, mode, montant, periodeLabel, tx, writes);
        order = co_await make;
        action = QStringLiteral("facture.emise");
    }
    // tx was copied before the order was known; without these two lines the returned payment would
    // not carry the link to its own invoice.
    tx.commandeId = order.id;
    tx.numeroCommande = order.numeroCommande;

    const ImmobilierAuditService audit(s_);
    // Two entries are logged, one against the transaction and one against the order, because the
    // payment touches both records.
    audit.log(QStringLiteral("paiement.enregistre"), shop, tx.id, QStringLiteral("transaction"),
              Map{{QStringLiteral("montant"), montant},
                  {QStringLiteral("mode"), mode},
                  {QStringLiteral("numero_echeance"), periode->numeroPeriode},
                  {QStringLiteral("type"), periode->type}});
    audit.log(action, shop, order.id, QStringLiteral("commande"), paiFactureAudit(tx, montant, order));
    co_return Paiement{tx, order};
}

// vue is held by reference through every suspension, so the object must outlive this task even
// after its view has gone; stillShown is what tells the two apart.
QCoro::Task<TransactionImmobiliere> ImmobilierPaiementService::enregistrerEtEmettreRecu(
    Boutique shop, ImmobilierRecuOptions& vue, ContratLocation lease, QDateTime datePaiement, QString mode,
    std::optional<ProchainePeriodePaiement> periode, QString periodeLabel, QString remarques) const {
    QCoro::Task<Paiement> pay = enregistrerProchaine(shop, lease, datePaiement, mode, periode, periodeLabel, remarques);
    // Awaited outside the try block: a refused or failed payment reaches the caller as an
    // exception, and neither closeWait nor the sheet is reached.
    const Paiement p = co_await pay;
    // The payment may outlast the view. The caller still gets the transaction, but nothing is
    // called on the view beyond this question.
    if (!vue.stillShown()) co_return p.transaction;
    vue.closeWait();
    // The payment and its invoice are written; only the sheet's own steps can still fail.
    try {
        // The amount comes from the recorded transaction because periode may have been empty and
        // chosen during the payment.
        QCoro::Task<void> sheet = vue.showOptions(shop, lease, p.transaction.montant, periodeLabel, p.transaction, p.commande);
        co_await sheet;
    } catch (const std::exception& e) {
        qCWarning(lcImmoPaiement) << "ImmobilierFactureService:" << e.what();
        // Asked again because the view can disappear while the sheet is open. The exception stops
        // here, so the caller receives the paid transaction either way.
        if (vue.stillShown()) vue.showError(factureNonEmise, factureNonEmiseTexte + QString::fromUtf8(e.what()));
    }
    co_return p.transaction;
}

QCoro::Task<TransactionImmobiliere> ImmobilierPaiementService::preparerFacture(Boutique shop, ContratLocation lease,
                                                                              QString periodeLabel,
                                                                              TransactionImmobiliere tx) const {
    // Issuing a document needs a different permission from recording, deleting or refunding a
    // payment.
    ImmoErrors::requireAny(s_.session, {UserAction::genererDocumentsImmobiliers});
    // Must come before the paid check: a paid transaction that already has its invoice is returned
    // unchanged, and only a paid one without a link is refused.
    if (tx.commandeId && !tx.commandeId->isEmpty()) co_return tx;
    if (tx.statut == StatutTransaction::paye) paiRefuse(dorvik::Code::FailedPrecondition, payeeSansFacture);
    const ImmobilierFactureService factures(s_, writer_);
    QCoro::Task<Commande> make = factures.creerFactureImpayee(shop, lease, tx.montant, periodeLabel, tx);
    const Commande order = co_await make;
    // tx is this coroutine's copy, so the caller sees the link only in the returned value.
    tx.commandeId = order.id;
    tx.numeroCommande = order.numeroCommande;
    co_return tx;
}

QCoro::Task<ImmobilierPaiementService::Facture> ImmobilierPaiementService::emettreFacturePourDepot(
    Boutique shop, ContratLocation lease, ProchainePeriodePaiement periode, QString periodeLabel) const {
    ImmoErrors::requireAny(s_.session, {UserAction::genererDocumentsImmobiliers});
    if (periode.montant() < 1) paiRefuse(dorvik::Code::InvalidArgument, facturationInvalide);
    const ImmobilierEcheanceService echeances(s_);
    QCoro::Task<ImmobilierEcheanceService::Prepared> prepare = echeances.preparerEcheanceEnAttente(shop, lease, periode);
    const ImmobilierEcheanceService::Prepared prepared = co_await prepare;
    TransactionImmobiliere tx = prepared.transaction;
    const ImmobilierFactureService factures(s_, writer_);
    Commande order;
    // The prepared due date may already carry an invoice, in which case it is read back and
    // returned rather than billed twice.
    if (tx.commandeId && !tx.commandeId->isEmpty()) {
        QCoro::Task<std::optional<Map>> read = factures.read(*tx.commandeId);
        const std::optional<Map> stored = co_await read;
        // A link that leads nowhere is refused instead of being covered by a new invoice.
        if (!stored) paiRefuse(dorvik::Code::NotFound, factureLieeIntrouvable);
        order = Commande::fromJson(*tx.commandeId, *stored, s_.clock);
    } else {
        const QStringList replacedOrders = paiReplacedOrders(prepared.replaced);
        const docdb::Database db = s_.db;
        // The due date's own entries and the removal of replaced invoices are handed over together
        // with the new order, as in enregistrerProchaine.
        LedgerEntries writes = prepared.writes;
        for (LedgerEntry& removal : ImmobilierFactureService::removals(db, replacedOrders)) writes.push_back(std::move(removal));
        QCoro::Task<Commande> make = factures.creerFactureImpayee(shop, lease, periode.montant(), periodeLabel, tx, writes);
        order = co_await make;
        tx.commandeId = order.id;
        tx.numeroCommande = order.numeroCommande;
    }
    ImmobilierAuditService(s_).log(QStringLiteral("facture.emise_impayee"), shop, order.id, QStringLiteral("commande"),
                                   paiFactureAudit(tx, periode.montant(), order));
    co_return Facture{order, tx};
}

QCoro::Task<void> ImmobilierPaiementService::supprimer(Boutique shop, TransactionImmobiliere tx) const {
    ImmoErrors::requireAny(s_.session, {UserAction::ajouterPaiementsImmobiliers});
    if (tx.id.isEmpty()) paiRefuse(dorvik::Code::InvalidArgument, transactionInvalide);
    if (tx.statut == StatutTransaction::paye) paiRefuse(dorvik::Code::FailedPrecondition, paiementRegle);
    // The order moved no stock and no cash: removing it with its transaction gives nothing back.
    OrderPaymentDraft d;
    // The draft names no order to pay and posts no cash; payOrders serves here to commit what is
    // listed in alsoWrites.
    d.shop = shop;
    d.cash.posts = false;
    d.awaited = true;
    d.batchTag = QStringLiteral("immobilier.paiement.supprime");
    const docdb::Database db = s_.db;
    const QString commandeId = tx.commandeId.value_or(QString());
    const QString txId = tx.id;
    d.alsoWrites = ImmobilierFactureService::removals(db, {commandeId});
    // The transaction's removal joins the order's in one list, so an invoice cannot remain without
    // its due date, nor the reverse.
    d.alsoWrites.push_back(LedgerEntry::remove(LedgerKind::rent, db.collection(PaiK::collection).doc(txId)));
    QCoro::Task<std::vector<Map>> remove = writer_.payOrders(d);
    co_await remove;
    // The record is gone by now, so the entry is filled from the tx passed in and keeps what
    // identified it. A missing due date number is logged as 0 and a missing order as an empty
    // string.
    ImmobilierAuditService(s_).log(QStringLiteral("paiement.supprime"), shop, tx.id, QStringLiteral("transaction"),
                                   Map{{QStringLiteral("reference"), tx.reference},
                                       {QStringLiteral("montant"), tx.montant},
                                       {QStringLiteral("numero_echeance"), tx.numeroEcheance.value_or(0)},
                                       {QStringLiteral("contrat_id"), tx.contratId()},
                                       {QStringLiteral("commande_id"), commandeId},
                                       {QStringLiteral("statut"), tx.statutLabel()}});
}

QCoro::Task<TransactionImmobiliere> ImmobilierPaiementService::rembourser(Boutique shop, TransactionImmobiliere tx,
                                                                         QString motif) const {
    ImmoErrors::requireAny(s_.session, {UserAction::ajouterPaiementsImmobiliers});
    if (tx.id.isEmpty() || tx.statut != StatutTransaction::paye) paiRefuse(dorvik::Code::InvalidArgument, transactionInvalide);
    // Trimmed before the test, so a reason made of blanks is refused, and the trimmed text is what
    // goes into both remarks and the audit.
    motif = motif.trimmed();
    if (motif.isEmpty()) paiRefuse(dorvik::Code::InvalidArgument, motifRequis);
    // Read once, so the refund's three dates and the note on the payment agree.
    const QDateTime now = s_.clock.now();
    const docdb::Database db = s_.db;
    // The reference is taken before the write because its id is needed in the refund itself and in
    // the audit entry.
    const docdb::DocumentReference refundRef = db.collection(PaiK::collection).doc();
    TransactionImmobiliere refund;
    refund.id = refundRef.id();
    // The refund's reference derives from the payment's: "X12" gives "X12-R".
    refund.reference = tx.reference + QStringLiteral("-R");
    refund.contrat = tx.contrat;
    refund.bien = tx.bien;
    refund.locataire = tx.locataire;
    refund.type = TypeTransaction::remboursement;
    refund.montant = tx.montant;
    refund.datePrevue = now;
    refund.datePaiement = now;
    // Kept as a cancelled entry so that no total counts it: the payment it reverses no longer
    // counts either, which is the whole of the reversal's effect on the figures.
    refund.statut = StatutTransaction::annule;
    refund.modePaiement = tx.modePaiement;
    // Both values go into a single arg call, which substitutes in one pass; a "%1" typed in the
    // reason therefore stays as text.
    refund.remarques = QStringLiteral("Remboursement de %1 : %2").arg(tx.reference, motif);
    refund.boutique = tx.boutique;
    refund.dateCreation = now;
    // The refund points to the same invoice as the payment, and that order is not among the writes
    // below.
    refund.commandeId = tx.commandeId;
    refund.numeroCommande = tx.numeroCommande;
    Map refundData = refund.toJson();
    // Added to the map directly, after toJson, to tie the refund to the payment it reverses.
    refundData.insert(PaiK::transactionRembourseeId, tx.id);
    const QString note = QStringLiteral("Remboursé le %1 (%2) : %3").arg(now.toString(QStringLiteral("dd/MM/yyyy")), refund.reference, motif);
    // Earlier remarks are kept and the note is appended: "Chèque" becomes "Chèque — Remboursé le
    // …". With absent or empty remarks the note stands alone, without the dash.
    const QString remarques = tx.remarques && !tx.remarques->isEmpty() ? *tx.remarques + QStringLiteral(" — ") + note : note;

    OrderPaymentDraft d;
    d.shop = shop;
    d.cash.posts = false;
    d.awaited = true;
    d.batchTag = QStringLiteral("immobilier.paiement.rembourse");
    const QString txId = tx.id;
    // The payment's entry names just its status and remarks, while the refund is given as a whole
    // new record. Both sit in one list so that a cancelled payment cannot exist without its
    // refund.
    d.alsoWrites = {LedgerEntry::update(LedgerKind::rent, db.collection(PaiK::collection).doc(txId),
                                        Map{{PaiK::statut, TransactionLabels::statut(StatutTransaction::annule)}, {PaiK::remarques, remarques}}),
                    LedgerEntry::set(LedgerKind::rent, refundRef, refundData)};
    QCoro::Task<std::vector<Map>> writing = writer_.payOrders(d);
    co_await writing;
    ImmobilierAuditService(s_).log(QStringLiteral("paiement.rembourse"), shop, tx.id, QStringLiteral("transaction"),
                                   Map{{QStringLiteral("reference"), tx.reference},
                                       {QStringLiteral("montant"), tx.montant},
                                       {QStringLiteral("remboursement_id"), refund.id},
                                       {QStringLiteral("motif"), motif},
                                       {QStringLiteral("contrat_id"), tx.contratId()}});
    co_return refund;
}

QCoro::Task<int> ImmobilierPaiementService::supprimerEnMasse(Boutique shop, QList<TransactionImmobiliere> transactions) const {
    // Refused whole before anything goes: a paid one among them is settled.
    for (const TransactionImmobiliere& t : transactions)
        if (t.statut == StatutTransaction::paye) paiRefuse(dorvik::Code::FailedPrecondition, paiementRegle);
    // Counts the deletions that completed, so it can be lower than the size of the list: ids "a",
    // "" and "c" give 2.
    int n = 0;
    for (const TransactionImmobiliere& t : transactions) {
        // supprimer refuses an empty id, which would stop the loop; skipping it lets the remaining
        // ones go through.
        if (t.id.isEmpty()) continue;
        // One at a time, each with its own write: if the third throws, the first two stay deleted
        // and the exception replaces the count.
        QCoro::Task<void> one = supprimer(shop, t);
        co_await one;
        ++n;
    }
    co_return n;
}
