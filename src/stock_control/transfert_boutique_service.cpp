/*
 * Records transfers of products between two shops and takes them out of the pending state.
 * create() stores a pending transfer and moves no stock. confirmer() does its checks and lookups
 * first, then queues categories, new products, stock changes and the new status in one LedgerBatch
 * and commits it. rejeter() and annuler() share setStatus(), which changes the status alone. Both
 * ways out of pending check the caller's copy, then the stored document, and refusals are thrown
 * as StockError.
 */
#include "stock_control/transfert_boutique_service.h"

#include "catalogue/catalogue_creation.h"
#include "catalogue/categorie.h"
#include "catalogue/categorie_keys.h"
#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "ledger/stock_application_keys.h"
#include "ledger/stock_write.h"
#include "session/boutique.h"
#include "session/boutique_keys.h"
#include "session/session_user_source.h"
#include "stock/stock_application.h"
#include "stock/stock_error.h"
#include "stock/transfert_boutique_keys.h"
#include "stock_control/transfert_errors.h"

#include <QHash>
#include <QLoggingCategory>
#include <QStringList>

namespace TBK = TransfertBoutiqueKeys;

namespace {
Q_LOGGING_CATEGORY(lcTransfertService, "dorvik.stock_control.transfert")

[[noreturn]] void transfertRefuse(const QString& key, const QHash<QString, QString>& braced = {}) { throw StockError(key, braced); }

// Called first in create(), confirmer() and setStatus(), so a user without the right is turned
// away before anything is read or written.
void transfertRequire(const SessionUserSource& session, UserAction action) {
    if (!session.user() || !session.can(action)) transfertRefuse(TransfertErrors::accessDenied);
}

// One line read for confirmation: the source product, its stored copy and its category.
struct TransfertLigneLue {
    QString produitId;
    docdb::Map produit;
    QString nom;
    docdb::Map categorie;
    QString categorieNom;
    qint64 quantite = 0;
};

// One malformed line refuses the whole transfer, so a confirmation never moves just part of it.
// The quantity is parsed but not judged here: lines under 1 stay in the result, and the caller
// skips them when it adds up units. Repeated products stay as separate lines.
std::vector<TransfertLigneLue> transfertLignesLues(const TransfertBoutique& t) {
    std::vector<TransfertLigneLue> out;
    for (const docdb::Value& v : t.lignes) {
        if (!v.isMap()) transfertRefuse(TransfertErrors::unreadable);
        const docdb::Map ligne = v.toMap();
        TransfertLigneLue l;
        const docdb::Value id = ligne.value(TBK::ligneId);
        const docdb::Value produit = ligne.value(TBK::ligneProduit);
        if (!id.isString() || id.toString().isEmpty() || !produit.isMap()) transfertRefuse(TransfertErrors::unreadable);
        l.produitId = id.toString();
        l.produit = produit.toMap();
        const docdb::Value nom = l.produit.value(ProduitKeys::nom);
        const docdb::Value categorie = l.produit.value(ProduitKeys::categorie);
        if (!nom.isString() || !categorie.isMap()) transfertRefuse(TransfertErrors::unreadable);
        l.nom = nom.toString();
        l.categorie = categorie.toMap();
        const docdb::Value categorieNom = l.categorie.value(CategorieKeys::nom);
        if (!categorieNom.isString()) transfertRefuse(TransfertErrors::unreadable);
        l.categorieNom = categorieNom.toString();
        l.quantite = StockWrite::parseQty(ligne.value(TBK::ligneQuantite));
        out.push_back(std::move(l));
    }
    return out;
}

// A destination product to create: the first line's copy, receiving the sum of its lines.
struct TransfertNouveauProduit {
    QString nom;
    docdb::Map copie;
    QString categorieNom;
    qint64 quantite = 0;
};

}  // namespace

// The default committer is built from s_.guard, not from the moved-from parameter, so s_ must be
// declared before committer_ in the class.
TransfertBoutiqueService::TransfertBoutiqueService(StockControlSources sources, std::optional<LedgerCommitter> committer)
    : s_(std::move(sources)), committer_(committer ? *committer : LedgerCommitter(s_.guard)) {}

// Drops djomyClientId and sid after Boutique::embeddedCopy(), so neither appears at the top level
// of the shop maps that create() stores in a transfer.
docdb::Map TransfertBoutiqueService::embeddedShop(const docdb::Map& shop) {
    docdb::Map m = Boutique::embeddedCopy(shop);
    m.remove(BoutiqueKeys::djomyClientId);
    m.remove(BoutiqueKeys::sid);
    return m;
}

docdb::DocumentReference TransfertBoutiqueService::create(docdb::Map data) const {
    transfertRequire(s_.session, UserAction::transfererEntrepot);
    const std::optional<docdb::Map> src = records::optionalMap(data, TBK::boutiqueSrc);
    const std::optional<docdb::Map> dest = records::optionalMap(data, TBK::boutiqueDest);
    const docdb::Value lignes = data.value(TBK::lignes);
    if (!src || !dest || !lignes.isArray() || lignes.toArray().empty()) transfertRefuse(TransfertErrors::unreadable);
    // Counts lines, not distinct products: the same product on two lines counts twice.
    if (lignes.toArray().size() > size_t(kMaxProduits)) transfertRefuse(TransfertErrors::tooManyProducts);
    const std::optional<QString> note = records::textForm(data.value(TBK::note));
    docdb::Map stored{{TBK::date, TransfertBoutique::dateText(s_.clock.now())},
                      {TBK::boutiqueSrc, docdb::Value(embeddedShop(*src))},
                      {TBK::boutiqueDest, docdb::Value(embeddedShop(*dest))},
                      {TBK::lignes, lignes},
                      {TBK::status, TBK::enAttente},
                      {TBK::note, note && !note->isEmpty() ? docdb::Value(*note) : docdb::Value()}};
    return guardedAdd(s_.guard, s_.db.collection(TBK::collection), stored);
}

// Repeats the status check on the stored document, since the caller's copy may be older than
// another device's decision. A read that fails refuses with batchFailed instead of relying on that
// copy.
QCoro::Task<void> TransfertBoutiqueService::checkStoredPending(QString id, bool confirming) const {
    docdb::DocumentSnapshot snap;
    try {
        auto reading = getDocOfflineSafe(s_.guard, s_.db.collection(TBK::collection).doc(id));
        snap = co_await reading;
    } catch (const std::exception& e) {
        qCWarning(lcTransfertService) << "transfer" << id << "could not be read again:" << e.what();
        transfertRefuse(TransfertErrors::batchFailed);
    }
    if (!snap.exists()) co_return;
    const docdb::Map data = snap.data();
    // A document without a status counts as pending. Either sign of a confirmation is enough on
    // its own, the applied mark or the confirmed status.
    const QString status = records::textForm(data.value(TBK::status)).value_or(TBK::enAttente);
    const bool applied = StockWrite::alreadyApplied(data) || status == TBK::confirme;
    // The same stored state gives two answers: on a confirmed transfer, confirmer() reports
    // alreadyApplied while rejeter() and annuler() report notPending.
    if (confirming && applied) transfertRefuse(TransfertErrors::alreadyApplied);
    if (applied || status != TBK::enAttente) transfertRefuse(TransfertErrors::notPending);
}

// Works in stages: check the copy and the stored document, check the source stock, find the
// destination's categories and products, check rights and batch size, then build and commit.
// Nothing is written before the commit, so a refusal at an earlier stage leaves both shops as they
// were.
QCoro::Task<void> TransfertBoutiqueService::confirmer(TransfertBoutique t) const {
    transfertRequire(s_.session, UserAction::transfererEntrepot);
    if (t.status == TBK::confirme || t.stockApplied) transfertRefuse(TransfertErrors::alreadyApplied);
    if (t.status != TBK::enAttente) transfertRefuse(TransfertErrors::notPending);
    const QString destId = t.destId();
    if (destId.isEmpty()) transfertRefuse(TransfertErrors::unreadable);
    const std::vector<TransfertLigneLue> lignes = transfertLignesLues(t);
    auto checking = checkStoredPending(t.id, true);
    co_await checking;

    // What each source product gives, and whether it holds it now: the ledger floors at 0,
    // which would hand the destination units the source never had.
    QuantiteMap sources;
    // Keeps the name from a product's first line, for the shortage message.
    QHash<QString, QString> nomsSource;
    // Quantities are summed per product before the stock is compared. Two lines of 3 and 4 ask for
    // 7; against a stock of 5, each line would pass alone but the sum is refused.
    for (const TransfertLigneLue& l : lignes) {
        if (l.quantite < 1) continue;
        StockWrite::addQuantite(sources, l.produitId, l.quantite);
        if (!nomsSource.contains(l.produitId)) nomsSource.insert(l.produitId, l.nom);
    }
    {
        std::vector<docdb::DocumentReference> refs;
        for (const auto& [id, q] : sources) refs.push_back(s_.db.collection(ProduitKeys::collection).doc(id));
        auto reading = getDocsOfflineSafe(s_.guard, refs);
        const std::vector<docdb::DocumentSnapshot> snaps = co_await reading;
        // Snapshots are matched to sources by position, refs having been built in the same order.
        // A product that no longer exists counts as holding 0.
        for (size_t i = 0; i < sources.size() && i < snaps.size(); ++i) {
            const qint64 held = snaps[i].exists() ? StockWrite::parseQty(snaps[i].data().value(ProduitKeys::stock)) : 0;
            if (held < sources[i].second)
                transfertRefuse(TransfertErrors::insufficientStock, {{QStringLiteral("product"), nomsSource.value(sources[i].first)},
                                                                     {QStringLiteral("available"), QString::number(held)},
                                                                     {QStringLiteral("requested"), QString::number(sources[i].second)}});
        }
    }

    // The destination's categories by name, in the order met; those it lacks get a new id.
    QStringList categorieNoms;
    QHash<QString, docdb::Map> categories;
    QHash<QString, bool> aCreer;
    // Each distinct name is queried once. The entry starts as the source's category and takes the
    // destination shop and either the id found or a fresh one. The fresh id is only reserved here;
    // aCreer tells the batch below to write the category.
    for (const TransfertLigneLue& l : lignes) {
        if (categories.contains(l.categorieNom)) continue;
        auto querying = getQueryOfflineSafe(s_.guard, s_.db.collection(CategorieKeys::collection)
                                                          .whereEqualTo(CategorieKeys::boutiqueId, destId)
                                                          .whereEqualTo(CategorieKeys::nom, l.categorieNom));
        const docdb::QuerySnapshot found = co_await querying;
        docdb::Map entry = l.categorie;
        entry.insert(CategorieKeys::boutique, docdb::Value(t.boutiqueDest));
        if (!found.empty()) {
            entry.insert(CategorieKeys::id, found.docs().front().id());
            aCreer.insert(l.categorieNom, false);
        } else {
            entry.insert(CategorieKeys::id, s_.db.collection(CategorieKeys::collection).doc().id());
            aCreer.insert(l.categorieNom, true);
        }
        categorieNoms << l.categorieNom;
        categories.insert(l.categorieNom, entry);
    }

    // The destination's products by exact name (letter case counts).
    QHash<QString, std::optional<QString>> destProduits;
    // An absent product is stored as nullopt, so contains() still recognises the name and a later
    // line with it does not query again.
    for (const TransfertLigneLue& l : lignes) {
        if (destProduits.contains(l.nom)) continue;
        auto querying = getQueryOfflineSafe(s_.guard, s_.db.collection(ProduitKeys::collection)
                                                          .whereEqualTo(ProduitKeys::nom, l.nom)
                                                          .whereEqualTo(ProduitKeys::categorieBoutiqueId, destId)
                                                          .limit(1));
        const docdb::QuerySnapshot found = co_await querying;
        destProduits.insert(l.nom, found.empty() ? std::nullopt : std::optional<QString>(found.docs().front().id()));
    }

    // Lines split two ways: a product the destination has gets a stock change, and one it lacks is
    // gathered in nouveaux to be created.
    QuantiteMap destinations;
    std::vector<TransfertNouveauProduit> nouveaux;
    for (const TransfertLigneLue& l : lignes) {
        if (l.quantite < 1) continue;
        if (const std::optional<QString>& dest = destProduits.value(l.nom)) {
            StockWrite::addQuantite(destinations, *dest, l.quantite);
            continue;
        }
        // Lines of one new name merge into a single product that keeps the first line's copy and
        // category. Two lines of "Savon" with 2 and 5 create one product with a stock of 7, not
        // two products of the same name.
        auto it = std::find_if(nouveaux.begin(), nouveaux.end(), [&](const TransfertNouveauProduit& n) { return n.nom == l.nom; });
        if (it != nouveaux.end()) it->quantite += l.quantite;
        else nouveaux.push_back(TransfertNouveauProduit{l.nom, l.produit, l.categorieNom, l.quantite});
    }

    // What the shared server would refuse the confirmer, refused here first.
    if (!nouveaux.empty() && !s_.session.can(UserAction::ajouterModifierDesProduits)) {
        QStringList noms;
        for (const TransfertNouveauProduit& n : nouveaux) noms << n.nom;
        qCWarning(lcTransfertService) << "confirming" << t.id << "would create products without the right:" << noms;
        transfertRefuse(TransfertErrors::accessDenied);
    }
    // Only the categories missing at the destination are counted; reusing existing ones does not
    // need the category right.
    int categoriesACreer = 0;
    for (const QString& nom : categorieNoms) categoriesACreer += aCreer.value(nom) ? 1 : 0;
    if (categoriesACreer > 0 && !s_.session.can(UserAction::ajouterModifierCategorie)) transfertRefuse(TransfertErrors::accessDenied);

    // Both sides are netted per product id: 7 units from A to B give A -7 and B +7. An id found on
    // both sides for the same quantity ends at 0 and is dropped before queueing.
    QuantiteMap changes;
    for (const auto& [id, q] : sources) StockWrite::addQuantite(changes, id, -q);
    for (const auto& [id, q] : destinations) StockWrite::addQuantite(changes, id, q);
    // Each change may mirror onto its storefront copy; the transfer's update and its mark.
    const qsizetype bound = categoriesACreer + qsizetype(nouveaux.size()) + 2 * qsizetype(changes.size()) + 2;
    if (bound > docdb::WriteBatch::kMaxWrites) transfertRefuse(TransfertErrors::batchTooLarge);

    LedgerBatch ledger(s_.db, confirmTag);
    const docdb::DocumentReference transfertRef = s_.db.collection(TBK::collection).doc(t.id);
    // Category maps by name, ready to be embedded in the new products. They are built for found
    // and created categories alike, so a new product carries the destination's category id and
    // shop instead of the source's.
    QHash<QString, docdb::Map> embedded;
    try {
        for (const QString& nom : categorieNoms) {
            const docdb::Map entry = categories.value(nom);
            const QString id = entry.value(CategorieKeys::id).toString();
            if (aCreer.value(nom)) ledger.set(s_.db.collection(CategorieKeys::collection).doc(id), CatalogueCreation::categorieData(entry));
            embedded.insert(nom, Categorie::fromJson(id, entry).toJson());
        }
        // Done after the bound was computed, so the bound may count changes that are never queued.
        std::erase_if(changes, [](const auto& change) { return change.second == 0; });
        auto queueing = ledger.addStock(changes, s_.guard);
        co_await queueing;
        // New products are absent from changes: their units arrive as the starting stock written
        // here, not through addStock(). Adding them to both would count them twice.
        for (const TransfertNouveauProduit& n : nouveaux) {
            const docdb::DocumentReference ref = s_.db.collection(ProduitKeys::collection).doc();
            docdb::Map data = n.copie;
            data.insert(ProduitKeys::categorie, docdb::Value(embedded.value(n.categorieNom)));
            data.insert(ProduitKeys::stock, n.quantite);
            // The fields set after this call must stay after it, so that they have the last word
            // over what produitData() puts in the map.
            data = CatalogueCreation::produitData(std::move(data));
            // The copy's own picture, not the creation's placeholder; the source's defective
            // units and lots stay where they are.
            if (n.copie.contains(ProduitKeys::image)) data.insert(ProduitKeys::image, n.copie.value(ProduitKeys::image));
            data.insert(ProduitKeys::id, ref.id());
            data.insert(ProduitKeys::stockDefaut, 0);
            data.remove(ProduitKeys::prochainePeremption);
            ledger.set(ref, data);
        }
        // Queued with the stock changes, so the confirmed status and the applied flag go out in
        // the same commit as the units they stand for.
        ledger.update(transfertRef, docdb::Map{{TBK::status, TBK::confirme},
                                               {TBK::stockApplied, true},
                                               {TBK::stockAppliedAt, docdb::FieldValue::serverTimestamp()}});
        StockApplication::queueMark(ledger, s_.db, StockApplicationKeys::transfert, t.id, transfertRef.path(), destId);
    } catch (const StockError&) {
        // Rethrown as it is to keep its own key; the handler below would turn it into unreadable.
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcTransfertService) << "confirming" << t.id << "could not be prepared:" << e.what();
        transfertRefuse(TransfertErrors::unreadable);
    }
    // The earlier bound was an estimate; this checks the writes really queued, once addStock() has
    // added its own.
    if (ledger.size() > docdb::WriteBatch::kMaxWrites) transfertRefuse(TransfertErrors::batchTooLarge);

    // An empty refusal means the commit went through. A refusal because the transfer was already
    // applied gets its own message, and other causes end as batchFailed.
    auto committing = ledger.commitTellingWhy(committer_);
    const BatchRefusal refusal = co_await committing;
    if (!refusal) co_return;
    // Another device's confirmation got its mark in first.
    if (StockApplication::isAlreadyApplied(refusal.error)) transfertRefuse(TransfertErrors::alreadyApplied);
    transfertRefuse(TransfertErrors::batchFailed);
}

// Shared by rejeter() and annuler(). It moves no units, because a pending transfer has not touched
// any stock yet, so there is nothing to give back.
QCoro::Task<void> TransfertBoutiqueService::setStatus(TransfertBoutique t, QString status) const {
    transfertRequire(s_.session, UserAction::transfererEntrepot);
    if (!t.isPending()) transfertRefuse(TransfertErrors::notPending);
    auto checking = checkStoredPending(t.id, false);
    co_await checking;
    guardedUpdate(s_.guard, s_.db.collection(TBK::collection).doc(t.id), docdb::Map{{TBK::status, status}});
}

// Differs from annuler() only in the status stored; both need the transfer to be still pending.
QCoro::Task<void> TransfertBoutiqueService::rejeter(TransfertBoutique t) const {
    auto setting = setStatus(std::move(t), TBK::rejete);
    co_await setting;
}

QCoro::Task<void> TransfertBoutiqueService::annuler(TransfertBoutique t) const {
    auto setting = setStatus(std::move(t), TBK::annule);
    co_await setting;
}
