/*
 * Turns a scanned count into one ledger batch that brings a shop floor or a warehouse to the
 * counted quantities. commit first refuses what it can judge without reading, then settles a
 * category for new products that lack one, reads what the location holds, and after that fills the
 * batch. The quantities read are kept by product id and used twice: as a line's old stock and as
 * the base of its correction. Shop floor corrections go through stock deltas, warehouse ones
 * through a row per product. A refusal while the batch is being filled drops the queued writes
 * with it.
 */
#include "stock_control/inventaire_scan_service.h"

#include "catalogue/categorie.h"
#include "catalogue/categorie_keys.h"
#include "catalogue/conditionnement_keys.h"
#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "ledger/stock_write.h"
#include "session/session_user_source.h"
#include "stock/emplacement_stock_keys.h"
#include "stock/entrepot_stock_service.h"
#include "stock/inventaire_keys.h"
#include "stock/inventaire_lignes.h"
#include "stock/stock_error.h"
#include "stock_control/inventaire.h"
#include "stock_control/inventaire_errors.h"
#include "stock_control/inventaire_rights.h"
#include "stock_control/inventaire_service.h"

#include <QLoggingCategory>
#include <QUuid>

namespace {
Q_LOGGING_CATEGORY(lcInventaireScan, "dorvik.stock_control.inventaire_scan")

[[noreturn]] void scanRefuse(const QString& key) { throw StockError(key); }

docdb::Array scanTexts(const QStringList& list) {
    docdb::Array out;
    for (const QString& s : list) out.push_back(docdb::Value(s));
    return out;
}

// An id that has no text form counts as missing, just like an empty one, so a category without a
// usable id is treated as no category at all.
bool scanHasCategoryId(const docdb::Map& categorie) {
    return !records::textForm(categorie.value(CategorieKeys::id)).value_or(QString()).isEmpty();
}

docdb::Array scanSearchTerms(const QString& nom) {
    docdb::Array out;
    for (const QString& t : SearchTerms::setSearchParam(nom)) out.push_back(docdb::Value(t));
    return out;
}
}  // namespace

// Without a committer given, the service builds one on the guard. It reads s_ for that, since
// sources has been moved from by then, so s_ must stay declared before committer_.
InventaireScanService::InventaireScanService(StockControlSources sources, std::optional<LedgerCommitter> committer)
    : s_(std::move(sources)), committer_(committer ? *committer : LedgerCommitter(s_.guard)) {}

// Works from its arguments alone, with nothing read or written. A name of spaces counts as blank,
// and with no code to replace it the name stays empty. Negative prices and stock become 0. The
// codes passed in are stored in place of those in produit, so the caller merges the two first.
docdb::Map InventaireScanService::newProductData(const QStringList& codes, const docdb::Map& categorie, const Produit& produit,
                                                 qint64 stock) {
    QString nom = produit.nom.trimmed();
    if (nom.isEmpty() && !codes.isEmpty()) nom = codes.first();
    const qint64 prixVente = std::max<qint64>(0, produit.prixVente);
    // The unit has quantity 1, no base unit and the product's own sale price. Its id is random, so
    // two calls for the same product give two different units.
    const docdb::Map unite{{ConditionnementKeys::nom, QStringLiteral("Unité")},
                           {ConditionnementKeys::quantite, 1},
                           {ConditionnementKeys::id, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {ConditionnementKeys::uniteBase, docdb::Value()},
                           {ConditionnementKeys::totalUnite, 1},
                           {ConditionnementKeys::prixVente, prixVente}};
    return docdb::Map{{ProduitKeys::nom, nom},
                      {ProduitKeys::suivreStock, true},
                      {ProduitKeys::suivrePeremption, false},
                      {ProduitKeys::sendSms, true},
                      {ProduitKeys::includePrice, true},
                      {ProduitKeys::prixVente, prixVente},
                      {ProduitKeys::prixAchat, std::max<qint64>(0, produit.prixAchat)},
                      {ProduitKeys::categorie, docdb::Value(categorie)},
                      {ProduitKeys::image, produit.image},
                      {ProduitKeys::conditionnements, docdb::Array{docdb::Value(unite)}},
                      {ProduitKeys::codeBarres, scanTexts(codes)},
                      {ProduitKeys::searchTerme, scanSearchTerms(nom)},
                      {ProduitKeys::stock, std::max<qint64>(0, stock)},
                      {ProduitKeys::stockDefaut, 0},
                      {ProduitKeys::passageCuisine, false},
                      {ProduitKeys::tva, false},
                      {ProduitKeys::publieEnLigne, false},
                      {InventaireKeys::creeVia, InventaireKeys::creeViaScan}};
}

// Tries its sources in turn and stops at the first that gives a category. Nothing is written here:
// for a category that has to be made, isNew is set and doc holds what commit must queue.
QCoro::Task<InventaireScanService::ResolvedCategorie> InventaireScanService::resolveCategorie(Boutique shop) const {
    auto categories = getQueryOfflineSafe(s_.guard, Categorie::get(s_.db, shop.id).limit(1));
    const docdb::QuerySnapshot found = co_await categories;
    if (!found.empty()) {
        const docdb::DocumentSnapshot& first = found.docs().front();
        // A category that can't be read is logged and passed over; the search then goes on with
        // the shop's products instead of failing the whole count.
        try {
            co_return ResolvedCategorie{first.id(), Categorie::fromJson(first.id(), first.data()).toJson(), false, std::nullopt};
        } catch (const records::RecordError& e) {
            qCWarning(lcInventaireScan) << "category" << first.id() << "unreadable, not used:" << e.field();
        }
    }
    auto produits = getQueryOfflineSafe(s_.guard, Produit::getByBoutique(s_.db, shop.id).limit(1));
    const docdb::QuerySnapshot products = co_await produits;
    if (!products.empty()) {
        // One product is looked at. Its embedded category is used as it stands if it has an id;
        // otherwise a new category is prepared below.
        const std::optional<docdb::Map> categorie = records::optionalMap(products.docs().front().data(), ProduitKeys::categorie);
        if (categorie && scanHasCategoryId(*categorie))
            co_return ResolvedCategorie{categorie->value(CategorieKeys::id).toString(), *categorie, false, std::nullopt};
    }
    const QString nom = QStringLiteral("Divers");
    const QString id = s_.db.collection(CategorieKeys::collection).doc().id();
    const docdb::Map shopMap = InventaireService::embeddedShop(shop);
    // Two shapes of the same category: doc is the document to store, with search terms and no id
    // field, while categorie is the copy embedded in products, with the id and no search terms.
    docdb::Map doc{{CategorieKeys::nom, nom}, {CategorieKeys::description, QString()}, {CategorieKeys::boutique, docdb::Value(shopMap)},
                   {CategorieKeys::searchTerme, scanSearchTerms(nom)}};
    docdb::Map categorie{{CategorieKeys::id, id}, {CategorieKeys::nom, nom}, {CategorieKeys::description, QString()},
                         {CategorieKeys::boutique, docdb::Value(shopMap)}};
    co_return ResolvedCategorie{id, categorie, true, doc};
}

// The arguments are taken by value because the coroutine uses them again after its waits, when the
// caller's own objects may have changed or gone. The steps must keep their order: checks, reads,
// queued writes, then a single commit.
QCoro::Task<void> InventaireScanService::commit(Boutique shop, EmplacementStock emplacement, std::vector<InventaireScanLine> lines,
                                                std::optional<QString> note) const {
    // The user is copied once, so the count's document names the person checked here even if the
    // session changes during the reads.
    const std::optional<Utilisateur> user = s_.session.user();
    if (!user || !InventaireRights::peutCompter(s_.session)) scanRefuse(InventaireErrors::accessDenied);
    if (shop.id.isEmpty()) scanRefuse(InventaireErrors::error);
    if (lines.empty()) scanRefuse(InventaireErrors::noScanLines);
    if (lines.size() > size_t(kMaxLines)) scanRefuse(InventaireErrors::scanTooLarge);
    const bool rayon = emplacement.isRayon();
    // The warehouse branches further down dereference entrepotId without testing it again and rely
    // on this check.
    if (!rayon && emplacement.entrepotId.value_or(QString()).isEmpty()) scanRefuse(InventaireErrors::selectWarehouse);

    // The categories made in the count, once each, in the order first met.
    std::vector<std::pair<QString, docdb::Map>> nouvellesCategories;
    bool needsFallback = false;
    bool makesProducts = false;
    bool attachesCodes = false;
    // One pass finds which rights the count needs and gathers its categories. A new line's codes
    // don't raise attachesCodes: they belong to the product being made, which already asks for the
    // same right.
    for (const InventaireScanLine& l : lines) {
        if (l.produit.id.isEmpty()) scanRefuse(InventaireErrors::error);
        if (l.isNew) makesProducts = true;
        else if (!SearchTerms::dedupeBarcodes(l.barcodesToAttach).isEmpty()) attachesCodes = true;
        if (l.isNew && !scanHasCategoryId(l.produit.categorie)) needsFallback = true;
        if (!l.nouvelleCategorieId || l.nouvelleCategorieId->isEmpty() || !l.nouvelleCategorieDoc) continue;
        // Lines carrying the categories K, M, K give two entries in the order K, M, and K's
        // document is the one from the third line.
        auto it = std::find_if(nouvellesCategories.begin(), nouvellesCategories.end(),
                               [&](const auto& c) { return c.first == *l.nouvelleCategorieId; });
        if (it == nouvellesCategories.end()) nouvellesCategories.emplace_back(*l.nouvelleCategorieId, *l.nouvelleCategorieDoc);
        else it->second = *l.nouvelleCategorieDoc;
    }
    // What the shared server would refuse this user, refused before any read.
    if ((makesProducts || attachesCodes) && !s_.session.can(UserAction::ajouterModifierDesProduits))
        scanRefuse(InventaireErrors::accessDenied);
    if (!nouvellesCategories.empty() && !s_.session.can(UserAction::ajouterModifierCategorie)) scanRefuse(InventaireErrors::accessDenied);

    std::optional<ResolvedCategorie> fallback;
    // Resolved once for the whole count, so the new products without a category share the same one
    // and at most one category is made for them.
    if (needsFallback) {
        auto resolving = resolveCategorie(shop);
        fallback = co_await resolving;
        // Whether a category has to be made is known after the lookup, so this right can't be
        // checked with the others above.
        if (fallback->isNew && !s_.session.can(UserAction::ajouterModifierCategorie)) scanRefuse(InventaireErrors::accessDenied);
    }

    // What the location held before the count, by product id. New lines get no entry, so reading
    // them with a default of 0 gives their old stock.
    QHash<QString, qint64> previous;
    if (rayon) {
        // The floor's products read together: one read of the embedded engine for the whole count.
        QStringList ids;
        std::vector<docdb::DocumentReference> refs;
        for (const InventaireScanLine& l : lines) {
            // A repeated product is skipped in both ids and refs, which must grow together because
            // the snapshots are matched back to the ids by position.
            if (l.isNew || ids.contains(l.produit.id)) continue;
            ids << l.produit.id;
            refs.push_back(s_.db.collection(ProduitKeys::collection).doc(l.produit.id));
        }
        auto reading = getDocsOfflineSafe(s_.guard, refs);
        const std::vector<docdb::DocumentSnapshot> snaps = co_await reading;
        // A product whose document doesn't exist is entered as 0. One left without a snapshot gets
        // no entry and reads as 0 later.
        for (qsizetype i = 0; i < ids.size() && size_t(i) < snaps.size(); ++i)
            previous.insert(ids[i], snaps[size_t(i)].exists() ? StockWrite::parseQty(snaps[size_t(i)].data().value(ProduitKeys::stock)) : 0);
    } else {
        for (const InventaireScanLine& l : lines) {
            if (l.isNew || previous.contains(l.produit.id)) continue;
            auto reading = EntrepotStockService::qtyAtEmplacement(shop.id, emplacement, l.produit.id, s_.db, s_.guard);
            previous.insert(l.produit.id, co_await reading);
        }
    }

    // From here on writes are queued, and ledger.commit at the end sends them together.
    LedgerBatch ledger(s_.db, tag);
    const docdb::CollectionReference categories = s_.db.collection(CategorieKeys::collection);
    const docdb::CollectionReference produits = s_.db.collection(ProduitKeys::collection);
    for (const auto& [id, doc] : nouvellesCategories) ledger.set(categories.doc(id), doc);
    if (fallback && fallback->isNew && fallback->doc) ledger.set(categories.doc(fallback->id), *fallback->doc);

    // One reading of the clock gives both the date and the day key, so the two can't fall on
    // different days around midnight.
    const QDateTime now = s_.clock.now().toLocalTime();
    docdb::Array lignes;
    std::vector<StockDelta> deltas;
    for (const InventaireScanLine& l : lines) {
        const QString& id = l.produit.id;
        const qint64 before = previous.value(id, 0);
        // A negative count is taken as 0, here and again in the warehouse loop, so the line and
        // its correction agree.
        const qint64 counted = std::max<qint64>(0, l.quantite);
        // attach holds the codes to add, and codes the product's own and the added ones without
        // repeats. With own codes A and B and attached codes B and C, attach keeps B and C while
        // codes holds A, B and C once each.
        const QStringList attach = SearchTerms::dedupeBarcodes(l.barcodesToAttach);
        QStringList all = SearchTerms::dedupeBarcodes(l.produit.codeBarres);
        all.append(attach);
        const QStringList codes = SearchTerms::dedupeBarcodes(all);
        docdb::Map produitMap = l.produit.toJson();
        produitMap.insert(ProduitKeys::codeBarres, scanTexts(codes));
        if (l.isNew) {
            // fallback is set whenever this line needs it, because the first pass raised
            // needsFallback on the same test.
            const docdb::Map categorie = scanHasCategoryId(l.produit.categorie) ? l.produit.categorie : fallback->categorie;
            // On the shop floor the counted units become the product's own stock; in a warehouse
            // they go to its row there. Counting 5 gives a stock of 5 in the first case, and a
            // stock of 0 with a row of 5 in the second.
            const docdb::Map data = newProductData(codes, categorie, l.produit, rayon ? counted : 0);
            // The same data fills the stored product and the copy in the count's line, so both
            // carry one unit id; a second call would draw another.
            ledger.set(produits.doc(id), data);
            for (const auto& [key, value] : data) produitMap.insert(key, value);
            produitMap.insert(ProduitKeys::id, id);
        } else if (rayon) {
            // The codes travel with the product's stock correction. Holding 10 and counting 7
            // gives a delta of −3. An unchanged quantity with a code to attach still gives a
            // delta, of 0, or the code would be lost. arrayUnion adds to the stored list, so other
            // codes there stay.
            std::optional<docdb::Map> extra;
            if (!attach.isEmpty()) extra = docdb::Map{{ProduitKeys::codeBarres, docdb::FieldValue::arrayUnion(scanTexts(attach))}};
            if (counted != before || extra) deltas.push_back(StockDelta{id, counted - before, extra, true});
        } else if (!attach.isEmpty()) {
            // For a warehouse count the existing product's document changes for its codes alone;
            // the quantity is corrected in the warehouse row below.
            ledger.update(produits.doc(id), docdb::Map{{ProduitKeys::codeBarres, docdb::FieldValue::arrayUnion(scanTexts(attach))}});
        }
        // The line is recorded even when both quantities are equal and no correction follows.
        docdb::Map ligne{{InventaireKeys::produit, docdb::Value(produitMap)},
                         {InventaireKeys::ancienStock, before},
                         {InventaireKeys::nouveauStock, counted},
                         {InventaireKeys::conditionnements, docdb::Map()}};
        if (l.isNew) ligne.insert(InventaireKeys::creeParScan, true);
        if (!attach.isEmpty()) ligne.insert(InventaireKeys::codesRattaches, scanTexts(attach));
        lignes.push_back(docdb::Value(ligne));
    }

    // The count is marked as applied from the start because its corrections are in the same batch.
    // The note is kept as typed, outer spaces included, while one made of spaces alone counts as
    // none.
    docdb::Map doc{{InventaireKeys::date, docdb::Value(now)},
                   {InventaireKeys::dateOnly, Inventaire::dayKey(now)},
                   {InventaireKeys::note, records::nullable(note && !note->trimmed().isEmpty() ? note : std::nullopt)},
                   {InventaireKeys::lignes, docdb::Value(lignes)},
                   {InventaireKeys::boutique, docdb::Value(InventaireService::embeddedShop(shop))},
                   {InventaireKeys::utilisateur, docdb::Value(user->toJson())},
                   {InventaireKeys::status, InventaireKeys::synced},
                   {InventaireKeys::stockApplied, true},
                   {InventaireKeys::stockAppliedAt, docdb::FieldValue::serverTimestamp()},
                   {InventaireKeys::origine, InventaireKeys::origineScan},
                   {InventaireKeys::emplacement, docdb::Value(emplacement.toJson())}};
    if (!rayon) {
        doc.insert(InventaireKeys::entrepotId, *emplacement.entrepotId);
        doc.insert(InventaireKeys::entrepot, docdb::Map{{InventaireKeys::id, *emplacement.entrepotId},
                                                        {InventaireKeys::entrepotNom, records::nullable(emplacement.entrepotNom)}});
    }
    InventaireLignes::queue(ledger, s_.db.collection(InventaireKeys::collection).doc(), doc, lignes, false);

    if (rayon) {
        if (!deltas.empty()) {
            auto queueing = ledger.addStock(std::move(deltas), s_.guard);
            co_await queueing;
        }
    } else {
        const QString entrepotId = *emplacement.entrepotId;
        for (const InventaireScanLine& l : lines) {
            // Tested before each line, so an overfull batch is refused without reading further
            // rows. A batch of exactly kMaxWrites passes.
            if (ledger.size() > docdb::WriteBatch::kMaxWrites) scanRefuse(InventaireErrors::scanTooLarge);
            const QString& id = l.produit.id;
            const qint64 before = previous.value(id, 0);
            const qint64 counted = std::max<qint64>(0, l.quantite);
            // An existing product counted as it stood needs no row write. A new one goes on,
            // because it may need its first row.
            if (!l.isNew && counted == before) continue;
            const docdb::DocumentReference ref = StockEmplacement::ref(shop.id, entrepotId, id, s_.db);
            const QString nom = l.isNew ? newProductData({}, {}, l.produit, 0).value(ProduitKeys::nom).toString() : l.produit.nom;
            docdb::Map row{{EmplacementStockKeys::produitId, id},
                           {EmplacementStockKeys::boutiqueId, shop.id},
                           {EmplacementStockKeys::entrepotId, entrepotId},
                           {EmplacementStockKeys::produitNom, nom},
                           {EmplacementStockKeys::entrepotNom, records::nullable(emplacement.entrepotNom)}};
            if (l.isNew) {
                // A new product counted at 0 gets its document but no warehouse row.
                if (counted < 1) continue;
                row.insert(EmplacementStockKeys::quantite, counted);
                if (!nom.isEmpty()) row.insert(SearchTerms::searchTermeKey, StockEmplacement::searchTerms(nom));
                row.insert(EmplacementStockKeys::updatedAt, docdb::FieldValue::serverTimestamp());
                ledger.set(ref, row);
                continue;
            }
            auto reading = getDocOfflineSafe(s_.guard, ref);
            const docdb::DocumentSnapshot stored = co_await reading;
            const qint64 current = stored.exists() ? StockWrite::parseQty(stored.data().value(EmplacementStockKeys::quantite)) : 0;
            // The difference found by the count is applied to the row as it is now. With 10 read
            // before, 7 counted and 12 in the row, target is 9. With 2 in the row the sum would be
            // −1 and is held at 0.
            const qint64 target = std::max<qint64>(0, counted + current - before);
            if (stored.exists()) {
                // This can be true although counted and before differ: with 10 before, 7 counted
                // and 0 in the row, target is 0 as well.
                if (target == current) continue;
                // increment adds to the stored quantity instead of replacing it, so a change made
                // between the read and the write is kept. For a target of 9 over a current 12 it
                // adds −3.
                docdb::Map update{{EmplacementStockKeys::quantite, docdb::FieldValue::increment(target - current)},
                                  {EmplacementStockKeys::produitNom, nom}};
                update.insert(SearchTerms::searchTermeKey, StockEmplacement::searchTerms(nom));
                update.insert(EmplacementStockKeys::updatedAt, docdb::FieldValue::serverTimestamp());
                ledger.update(ref, update);
            } else if (target > 0) {
                row.insert(EmplacementStockKeys::quantite, target);
                if (!nom.isEmpty()) row.insert(SearchTerms::searchTermeKey, StockEmplacement::searchTerms(nom));
                row.insert(EmplacementStockKeys::updatedAt, docdb::FieldValue::serverTimestamp());
                ledger.set(ref, row);
            }
        }
    }
    // The test inside the loop covers neither the last line's write nor a shop floor count, so the
    // size is tested once more before sending.
    if (ledger.size() > docdb::WriteBatch::kMaxWrites) scanRefuse(InventaireErrors::scanTooLarge);

    auto committing = ledger.commit(committer_);
    // A failed commit comes back as false and is thrown here, so the caller learns of it the same
    // way as of a refusal.
    if (!co_await committing) scanRefuse(InventaireErrors::batchFailed);
}
