/*
 * Converts stock places and warehouse stock rows to and from their stored maps, and reads
 * quantities back from the database. A row's document id is built from shop, product and
 * warehouse, so a known combination is fetched directly by id, while a warehouse's totals start
 * from a query on the row fields. The quantity reads for one or several products go through the
 * offline-safe reader; the totals use plain reads and then look up each product's purchase price.
 */
#include "stock/emplacement_stock.h"

#include "catalogue/produit_keys.h"
#include "catalogue/readings.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "stock/emplacement_stock_keys.h"

#include <QHash>
#include <QSet>

namespace {
// For the required fields: a value without a text form becomes an empty string. Optional fields
// call records::textForm directly, so that they stay unset instead.
QString textOf(const docdb::Map& map, const QString& key) { return records::textForm(map.value(key)).value_or(QString()); }
}  // namespace

EmplacementStock EmplacementStock::entrepot(const QString& id, const QString& nom) {
    return EmplacementStock{entrepotType, id, nom};
}

EmplacementStock EmplacementStock::fromJson(const docdb::Map& map) {
    EmplacementStock e;
    // A map without a readable type counts as the shop floor, the same default a new object has.
    e.type = records::textForm(map.value(EmplacementStockKeys::type)).value_or(rayonType);
    e.entrepotId = records::textForm(map.value(EmplacementStockKeys::entrepotId));
    e.entrepotNom = records::textForm(map.value(EmplacementStockKeys::entrepotNom));
    return e;
}

docdb::Map EmplacementStock::toJson() const {
    docdb::Map m{{EmplacementStockKeys::type, type}};
    if (entrepotId) m.insert(EmplacementStockKeys::entrepotId, *entrepotId);
    if (entrepotNom) m.insert(EmplacementStockKeys::entrepotNom, *entrepotNom);
    return m;
}

QString StockEmplacement::docId(const QString& boutiqueId, const QString& entrepotId, const QString& produitId) {
    // The parts are not in the order of the parameters: shop "b1", warehouse "e1" and product "p1"
    // give "b1_p1_e1". Stored rows are found by this exact form, so changing it would cut them
    // off.
    return boutiqueId + QLatin1Char('_') + produitId + QLatin1Char('_') + entrepotId;
}

docdb::DocumentReference StockEmplacement::ref(const QString& boutiqueId, const QString& entrepotId,
                                               const QString& produitId, docdb::Database db) {
    return db.collection(collection).doc(docId(boutiqueId, entrepotId, produitId));
}

StockEmplacement StockEmplacement::fromJson(const QString& id, const docdb::Map& map) {
    StockEmplacement s;
    s.id = id;
    s.produitId = textOf(map, EmplacementStockKeys::produitId);
    s.boutiqueId = textOf(map, EmplacementStockKeys::boutiqueId);
    s.entrepotId = textOf(map, EmplacementStockKeys::entrepotId);
    s.quantite = StockWrite::parseQty(map.value(EmplacementStockKeys::quantite));
    s.entrepotNom = records::textForm(map.value(EmplacementStockKeys::entrepotNom));
    s.produitNom = records::textForm(map.value(EmplacementStockKeys::produitNom));
    return s;
}

docdb::Map StockEmplacement::toJson() const {
    docdb::Map m{{EmplacementStockKeys::produitId, produitId}, {EmplacementStockKeys::boutiqueId, boutiqueId}, {EmplacementStockKeys::entrepotId, entrepotId}, {EmplacementStockKeys::quantite, quantite}};
    if (entrepotNom) m.insert(EmplacementStockKeys::entrepotNom, *entrepotNom);
    if (produitNom) m.insert(EmplacementStockKeys::produitNom, *produitNom);
    // The server fills in the time when the write is applied, and fromJson does not read it back.
    // The row's id is not in the map either, because it is the document's name.
    m.insert(EmplacementStockKeys::updatedAt, docdb::FieldValue::serverTimestamp());
    return m;
}

// The ids are taken by value because a coroutine outlives the call that starts it, and references
// to a caller's temporaries would dangle after the first wait. The guard is a reference and must
// live until the task ends.
QCoro::Task<qint64> StockEmplacement::readQty(QString boutiqueId, QString entrepotId, QString produitId,
                                              docdb::Database db, WriteGuardService& guard) {
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(guard, ref(boutiqueId, entrepotId, produitId, db));
    co_return snap.exists() ? StockWrite::parseQty(snap.data().value(EmplacementStockKeys::quantite)) : 0;
}

QCoro::Task<QuantiteMap> StockEmplacement::readQtysForProduits(QString boutiqueId, QString entrepotId,
                                                               QStringList produitIds, docdb::Database db,
                                                               WriteGuardService& guard) {
    // Keeps the first appearance of each id: "a", "", "b", "a" becomes "a", "b", so two reads are
    // started. If only "a" has a row, the result holds one entry; callers can thus tell a missing
    // row from one whose quantity is 0.
    QStringList ids;
    QSet<QString> seen;
    for (const QString& id : produitIds)
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    // Started together (a task runs until its first wait), then collected in order.
    std::vector<QCoro::Task<docdb::DocumentSnapshot>> reads;
    reads.reserve(size_t(ids.size()));
    for (const QString& id : ids) reads.push_back(getDocOfflineSafe(guard, ref(boutiqueId, entrepotId, id, db)));
    QuantiteMap out;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Waiting in the order of ids keeps each answer paired with its product, whichever read
        // finishes first. A task is moved out and awaited once.
        const docdb::DocumentSnapshot snap = co_await std::move(reads[size_t(i)]);
        if (snap.exists()) out.emplace_back(ids[i], StockWrite::parseQty(snap.data().value(EmplacementStockKeys::quantite)));
    }
    co_return out;
}

docdb::Query StockEmplacement::forEntrepot(const QString& boutiqueId, const QString& entrepotId, docdb::Database db) {
    // A row at 0 does not match, so a product that has run out does not enter the product count of
    // computeStats.
    return db.collection(collection)
        .whereEqualTo(EmplacementStockKeys::boutiqueId, boutiqueId)
        .whereEqualTo(EmplacementStockKeys::entrepotId, entrepotId)
        .whereGreaterThan(EmplacementStockKeys::quantite, 0);
}

docdb::Array StockEmplacement::searchTerms(const QString& nom) {
    docdb::Array out;
    for (const QString& t : SearchTerms::setSearchParam(nom)) out.emplace_back(t);
    return out;
}

std::vector<QStringList> StockEmplacement::idGroups(const QStringList& ids, int size) {
    std::vector<QStringList> groups;
    // With the default size, 23 ids give groups of 10, 10 and 3, as mid() stops at the end of the
    // list; no ids give no groups. The size must be above 0, since the loop advances by it.
    for (qsizetype i = 0; i < ids.size(); i += size) groups.push_back(ids.mid(i, size));
    return groups;
}

// Rows of 4 and 2 for "p1", 5 for "p2" and 3 without a product id give 14 units and 2 products.
// With "p1" priced at 100 and "p2" deleted, the purchase value is 6 x 100 = 600.
QCoro::Task<EntrepotSummary> StockEmplacement::computeStats(QString boutiqueId, QString entrepotId, docdb::Database db) {
    const docdb::QuerySnapshot rows = co_await forEntrepot(boutiqueId, entrepotId, db).get();
    EntrepotSummary out;
    QHash<QString, qint64> perProduct;
    QStringList ids;
    for (const docdb::DocumentSnapshot& doc : rows.docs()) {
        const StockEmplacement row = fromJson(doc.id(), doc.data());
        out.totalUnits += row.quantite;
        if (row.produitId.isEmpty()) continue;
        // Tested before the sum below creates the entry, so that a product lands in the id list
        // once however many rows it has.
        if (!perProduct.contains(row.produitId)) ids << row.produitId;
        perProduct[row.produitId] += row.quantite;
    }
    out.skuCount = qint64(ids.size());
    // Each product is read by its id, a group at a time: a query over the id would walk the
    // whole catalogue here.
    auto produits = db.collection(ProduitKeys::collection);
    for (const QStringList& group : idGroups(ids)) {
        // The reads of a group run together and are all awaited before the next group starts,
        // which bounds how many are open at once.
        std::vector<QCoro::Task<docdb::DocumentSnapshot>> reads;
        for (const QString& id : group) reads.push_back(produits.doc(id).get());
        for (qsizetype i = 0; i < group.size(); ++i) {
            const docdb::DocumentSnapshot snap = co_await std::move(reads[size_t(i)]);
            if (!snap.exists()) continue;
            const qint64 prix = readings::wholeByTextOr(snap.data().value(ProduitKeys::prixAchat), 0);
            out.purchaseValue += perProduct.value(group[i]) * prix;
        }
    }
    co_return out;
}
