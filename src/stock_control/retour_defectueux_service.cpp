/*
 * Records a customer's return of a defective product and reads returns back for the report.
 * lignesDisponibles merges an order's lines by product and works out what was already returned;
 * creer takes one of the resulting lines, checks it and builds the return document. A refund or a
 * credit deposit joins that document in one draft, which goes to the sale writer. The checks in
 * creer come before the draft, so a refusal there writes nothing. Earlier returns are counted by
 * quantitesDejaRetournees for both steps, first for what is offered and again just before the
 * write.
 */
#include "stock_control/retour_defectueux_service.h"

#include "cash/caisse.h"
#include "catalogue/produit_keys.h"
#include "catalogue/wholesale_prices.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "orders/retour_defectueux_keys.h"
#include "orders/retour_lignes.h"
#include "sale/payment_helpers.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"
#include "stock/stock_error.h"
#include "stock_control/retour_defectueux_errors.h"

#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>

namespace RDK = RetourDefectueuxKeys;
namespace RDE = RetourDefectueuxErrors;
using docdb::Map;
using docdb::Value;

namespace {
Q_LOGGING_CATEGORY(lcRetourDefectueux, "dorvik.stock_control.retour")

[[noreturn]] void retourRefuse(const QString& key) { throw StockError(key); }

// A missing value becomes empty text, which the callers test as "not there".
QString retourMapText(const Map& map, const QString& key) { return records::textForm(map.value(key)).value_or(QString()); }
QString retourNestedText(const Map& map, const QString& outer, const QString& key) {
    const Value v = map.value(outer);
    return v.isMap() ? retourMapText(v.toMap(), key) : QString();
}
}  // namespace

RetourDefectueuxService::RetourDefectueuxService(StockControlSources sources, const SaleWrite& writer, CashDevice till,
                                                 CompteClientService comptes)
    : s_(std::move(sources)), writer_(writer), till_(std::move(till)), comptes_(std::move(comptes)) {}

// Adds up the order's return documents by product id: two documents of 2 and 1 for one product
// give 3. A failed read gives an empty result, not an error.
QCoro::Task<QHash<QString, qint64>> RetourDefectueuxService::quantitesDejaRetournees(QString commandeId) const {
    QHash<QString, qint64> out;
    if (commandeId.isEmpty()) co_return out;
    try {
        QCoro::Task<docdb::QuerySnapshot> querying = getQueryOfflineSafe(s_.guard, RetourDefectueux::queryByCommande(s_.db, commandeId));
        const docdb::QuerySnapshot snap = co_await querying;
        const std::vector<docdb::DocumentSnapshot> docs = snap.docs();
        for (const docdb::DocumentSnapshot& doc : docs) {
            const Map data = doc.data();
            // A refused return gives its quantity back, so those pieces can be returned again.
            if (retourMapText(data, RDK::statut) == RDK::refuse) continue;
            const QString produit = retourMapText(data, RDK::produitId);
            if (produit.isEmpty()) continue;
            out[produit] += records::wholeNumber(data.value(RDK::quantite));
        }
    } catch (const std::exception& e) {
        // The order's own counters still hold what it returned.
        qCWarning(lcRetourDefectueux) << "returns of" << commandeId << "could not be read:" << e.what();
        // Clears what was summed before the failure, so a partial count is not taken for the
        // whole.
        out.clear();
    }
    co_return out;
}

QCoro::Task<std::vector<RetourLigneDisponible>> RetourDefectueuxService::lignesDisponibles(Commande commande) const {
    QCoro::Task<QHash<QString, qint64>> counting = quantitesDejaRetournees(commande.id);
    const QHash<QString, qint64> documents = co_await counting;
    std::vector<RetourLigneDisponible> out;
    for (const Value& v : commande.lignes) {
        if (!v.isMap()) continue;
        Map ligne = v.toMap();
        const Value produitValue = ligne.value(CommandeKeys::produit);
        if (!produitValue.isMap()) continue;
        const Map produit = produitValue.toMap();
        ligne.insert(CommandeKeys::produit, produit);
        const QString id = retourMapText(produit, CommandeKeys::id);
        if (id.isEmpty()) continue;
        const qint64 vendue = RetourLignes::quantite(ligne.value(CommandeKeys::quantite));
        // A line on which nothing was sold has nothing to return.
        if (vendue < 1) continue;
        const qint64 retournee = RetourLignes::quantite(ligne.value(CommandeKeys::quantiteRetournee));
        // Return documents name a product, not a line, so lines of the same product are merged.
        // Lines of 3 and 2 with one piece returned on each become 5 sold and 2 returned. The first
        // line's map stays, and creer prices the return from it.
        auto it = std::find_if(out.begin(), out.end(), [&](const RetourLigneDisponible& e) { return e.produitId == id; });
        if (it != out.end()) {
            it->quantiteVendue += vendue;
            it->quantiteRetournee += retournee;
            continue;
        }
        RetourLigneDisponible e;
        e.ligne = ligne;
        e.produitId = id;
        e.produitNom = retourMapText(produit, ProduitKeys::nom);
        e.quantiteVendue = vendue;
        e.quantiteRetournee = retournee;
        e.suivreStock = records::isExactlyTrue(produit, ProduitKeys::suivreStock);
        e.stock = records::wholeNumber(produit.value(ProduitKeys::stock));
        out.push_back(std::move(e));
    }
    // The line counters and the documents can both hold the same return, so the larger is taken
    // and not the sum: 2 on the lines and 3 in the documents give 3, not 5. This waits until the
    // lines are merged, because the documents count by product.
    for (RetourLigneDisponible& e : out) e.quantiteRetournee = std::max(e.quantiteRetournee, documents.value(e.produitId, 0));
    co_return out;
}

qint64 RetourDefectueuxService::montantPour(const Commande& commande, const Map& ligne, qint64 quantite) {
    // Zero stands for "no amount", which creer refuses.
    if (quantite < 1) return 0;
    Map copie = ligne;
    const Value produit = ligne.value(CommandeKeys::produit);
    if (produit.isMap()) copie.insert(CommandeKeys::produit, produit.toMap());
    const qint64 unitaire = WholesalePrices::getPrixUnitaireLigne(commande.commandeEnGros, copie);
    // A unit price below 1 counts as missing, and the product's own sale price takes over: with 0
    // on the line and 1500 on the product, 2 pieces give 3000.
    if (unitaire >= 1) return quantite * unitaire;
    if (!produit.isMap()) return 0;
    return quantite * RetourLignes::quantite(produit.toMap().value(ProduitKeys::prixVente));
}

// Order "A12", quantity 2 and an id starting "3fa9" give "RET-A12-2-3FA9". The id part tells apart
// two returns of the same order and quantity.
QString RetourDefectueuxService::numero(const QString& numeroCommande, qint64 quantite, const QString& retourId) {
    return QStringLiteral("RET-") + numeroCommande + QLatin1Char('-') + QString::number(quantite) + QLatin1Char('-') +
           retourId.left(4).toUpper();
}

// Reads the product's current stock and falls back to the figure copied from the order line when
// the product is missing, its stock is not a whole number or the read fails.
QCoro::Task<qint64> RetourDefectueuxService::stockDisponible(RetourLigneDisponible ligne) const {
    try {
        QCoro::Task<docdb::DocumentSnapshot> reading =
            getDocOfflineSafe(s_.guard, s_.db.collection(ProduitKeys::collection).doc(ligne.produitId));
        const docdb::DocumentSnapshot snap = co_await reading;
        if (snap.exists()) {
            const Value stock = snap.data().value(ProduitKeys::stock);
            bool ok = stock.isInt();
            qint64 n = ok ? stock.toInt() : 0;
            // Stock kept as text is accepted when it is a whole number: " 12 " gives 12, while
            // "12.5" fails and leads to the fallback.
            if (stock.isString()) n = stock.toString().trimmed().toLongLong(&ok, 10);
            if (ok) co_return n;
        }
    } catch (const std::exception& e) {
        qCWarning(lcRetourDefectueux) << "product" << ligne.produitId << "could not be read:" << e.what();
    }
    co_return ligne.stock;
}

QCoro::Task<RetourDefectueux> RetourDefectueuxService::creer(Commande commande, QString commentaire,
                                                             CompensationRetourDefectueux compensation,
                                                             RetourLigneDisponible ligne, MotifRetourDefectueux motif,
                                                             qint64 quantite) const {
    // The user is kept in a local for the whole call, so the operator written below is the one
    // whose right was checked, even if the session changes during a wait.
    const std::optional<Utilisateur> user = s_.session.user();
    if (!user || !s_.session.can(UserAction::creerRetourDefectueux)) retourRefuse(RDE::accessDenied);
    if (commande.id.isEmpty()) retourRefuse(RDE::missingOrder);
    // Measured on the line as it was given, which may be older than the latest return; the fresh
    // count taken further down goes to the writer.
    if (quantite < 1 || quantite > ligne.restante()) retourRefuse(RDE::invalidQty);
    const std::optional<Map> client = commande.client;
    const QString clientId = client ? retourMapText(*client, CommandeKeys::id) : QString();
    // A credit needs a customer account to go to, so a customer without an id is refused like none
    // at all.
    if (compensation == CompensationRetourDefectueux::avoir && clientId.isEmpty()) retourRefuse(RDE::avoirNeedsClient);
    const QString shopId = retourMapText(commande.boutiqueMap, CommandeKeys::id);
    // This till's session of the order's shop today: a session left open on another shop or
    // an earlier day is not the drawer the refund comes out of.
    const bool refund = compensation == CompensationRetourDefectueux::remboursement;
    if (refund && !Caisse::haveOpenCashRegister(shopId, till_)) retourRefuse(RDE::caisseClosed);
    // Only an exchange hands out another piece. A product whose stock is not followed has no
    // figure to compare with and skips the check.
    if (compensation == CompensationRetourDefectueux::echange && ligne.suivreStock) {
        QCoro::Task<qint64> reading = stockDisponible(ligne);
        if (co_await reading < quantite) retourRefuse(RDE::exchangeNoStock);
    }
    const qint64 montant = montantPour(commande, ligne.ligne, quantite);
    // Holds for every compensation, an exchange included, although only a refund or a credit moves
    // the amount.
    if (montant < 1) retourRefuse(RDE::invalidAmount);

    const QDateTime now = s_.clock.now();
    // The id is chosen before anything is written, because the number, the refund entry and the
    // credit deposit all carry it or are built from it.
    const docdb::DocumentReference ref = s_.db.collection(RDK::collection).doc(QUuid::createUuid().toString(QUuid::WithoutBraces));
    RetourDefectueux r;
    r.id = ref.id();
    r.numero = numero(commande.numeroCommande, quantite, r.id);
    r.commandeId = commande.id;
    r.commandeNumero = commande.numeroCommande;
    r.boutiqueId = shopId;
    r.entrepriseId = RetourDefectueux::entrepriseOf(user);
    // A user without a company leaves it to the one nested in the order's shop.
    if (r.entrepriseId.isEmpty()) r.entrepriseId = retourNestedText(commande.boutiqueMap, QStringLiteral("entreprise"), CommandeKeys::id);
    r.produitId = ligne.produitId;
    r.produitNom = ligne.produitNom;
    r.quantite = quantite;
    r.montant = montant;
    r.motif = motif;
    r.compensation = compensation;
    // Stored as compensated from the start, since the refund or the credit travels in the same
    // draft as the document.
    r.statut = StatutRetourDefectueux::compense;
    r.date = now;
    r.commentaire = commentaire;
    if (client) {
        r.clientId = records::textForm(client->value(CommandeKeys::id));
        r.clientNom = records::textForm(client->value(CommandeKeys::nom));
    }
    r.operateurId = user->id;
    r.operateurNom = user->nom;
    r.suivreStock = ligne.suivreStock;

    // The returns of the order as they stand now, for the writer's count against the stored order.
    QCoro::Task<QHash<QString, qint64>> counting = quantitesDejaRetournees(commande.id);
    const QHash<QString, qint64> documents = co_await counting;

    Boutique shop = commande.boutique;
    // The id comes from the order's raw shop map, so the draft's shop, the till check and the
    // return document all use the same one.
    shop.id = shopId;
    Map shown = commande.toJson();
    // Set explicitly, so the writer finds the order's id whatever toJson() puts in the map.
    shown.insert(CommandeKeys::id, commande.id);
    OrderReturnDraft d;
    d.shop = shop;
    d.shown = shown;
    d.produitId = r.produitId;
    d.quantite = quantite;
    // Zero when the product has no earlier return, and also when the returns could not be read.
    d.returnedByDocuments = documents.value(r.produitId, 0);
    d.tracksStock = r.suivreStock;
    d.exchange = compensation == CompensationRetourDefectueux::echange;
    if (refund) {
        // The payment entry is negative while the draft's refund amount stays positive: a return
        // worth 3000 adds a payment of -3000 and passes 3000 as the refund.
        Map entry = PaymentHelpers::buildPaiementEntry(AppTranslations::tr(QStringLiteral("retour_def_refund_method")), -montant, now);
        entry.insert(PaiementKeys::retourDefectueux, true);
        // The mark and the return's id, product and quantity tie this negative payment to its
        // return.
        entry.insert(RDK::retourId, r.id);
        entry.insert(RDK::produitId, r.produitId);
        entry.insert(RDK::produitNom, r.produitNom);
        entry.insert(RDK::quantite, quantite);
        d.refund = OrderReturnDraft::Refund{montant, entry,
                                            AppTranslations::tr(QStringLiteral("retour_def_refund_caisse")) + QLatin1Char(' ') + r.numero,
                                            now};
    }
    d.returnDoc = ref;
    // Taken once every field of r is filled in; a field set after this would be in the returned
    // object but not in the stored document.
    d.returnData = r.toJson();
    if (compensation == CompensationRetourDefectueux::avoir) {
        Customer customer;
        customer.id = clientId;
        customer.nom = r.clientNom.value_or(QString());
        const QString note = AppTranslations::tr(QStringLiteral("retour_def_avoir_note")) + QLatin1Char(' ') + r.numero;
        // Copied so that the callback, which the writer receives inside the draft, does not reach
        // back into this service. It queues the deposit on the ledger batch it is given.
        const CompteClientService comptes = comptes_;
        const QString id = r.id;
        // The coroutine takes what it needs as parameters: a lambda's captures die with it.
        d.others = [comptes, shop, customer, montant, note, id](LedgerBatch& ledger) -> QCoro::Task<void> {
            return [](LedgerBatch& b, CompteClientService c, Boutique s, Customer cu, qint64 m, QString n,
                      QString i) -> QCoro::Task<void> {
                QCoro::Task<MouvementCompteClient> queueing = c.queueDepotSansCaisse(b, s, cu, m, n, i);
                co_await queueing;
            }(ledger, comptes, shop, customer, montant, note, id);
        };
    }
    d.batchTag = tag;
    try {
        QCoro::Task<Map> writing = writer_.recordReturn(std::move(d));
        co_await writing;
    } catch (const StockError&) {
        // Already carries a translation key for the user, so it passes on unchanged.
        throw;
    } catch (const dorvik::Error& e) {
        // Other errors of the application become a StockError too, with their own key or the
        // general batch failure when they have none. Exceptions of other types are not caught
        // here.
        retourRefuse(e.translationKey().isEmpty() ? RDE::batchFailed : e.translationKey());
    }
    co_return r;
}

docdb::Query RetourDefectueuxService::queryRapport(const QString& boutiqueId, const QDateTime& premierJour,
                                                   const QDateTime& dernierJour) const {
    return RetourDefectueux::queryRapport(s_.db, s_.session.user(), boutiqueId, premierJour, dernierJour);
}

QCoro::Task<std::vector<RetourDefectueux>> RetourDefectueuxService::lireRapport(
    QString boutiqueId, QDateTime premierJour, QDateTime dernierJour, std::optional<CompensationRetourDefectueux> compensation) const {
    // A failed read goes to the caller, unlike in quantitesDejaRetournees: an empty report would
    // look like a period without returns.
    QCoro::Task<docdb::QuerySnapshot> querying = getQueryOfflineSafe(s_.guard, queryRapport(boutiqueId, premierJour, dernierJour));
    const docdb::QuerySnapshot snap = co_await querying;
    const std::vector<docdb::DocumentSnapshot> docs = snap.docs();
    std::vector<RetourDefectueux> out;
    for (const docdb::DocumentSnapshot& doc : docs) {
        RetourDefectueux r = RetourDefectueux::fromJson(doc.id(), doc.data(), s_.clock);
        // The compensation is compared after the read and is not part of the query; without one
        // every return of the period is kept.
        if (!compensation || r.compensation == *compensation) out.push_back(std::move(r));
    }
    co_return out;
}
