/*
 * Moves product stock by increments in the caller's batch and works out from stored orders what
 * they took. The sold quantities count what was taken as positive, while a delta is signed the
 * other way, an exit being negative; saleStockDeltas makes the turn. queueIncrements then merges
 * the deltas, reads each product, floors the result at 0 and repeats the real change on the
 * storefront's copy. Each floor relies on stock read outside the batch.
 */
#include "ledger/stock_write.h"

#include "catalogue/produit_keys.h"
#include "catalogue/produit_vitrine_keys.h"
#include "foundation/offline_safe.h"
#include "orders/commande_keys.h"
#include "orders/panier.h"
#include "ledger/stock_applied_keys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Floors at 0; the stock before is what was read outside the batch.
qint64 floored(qint64 before, qint64 change) { return std::max<qint64>(0, before + change); }
}  // namespace

namespace StockWrite {

// Reads a stored quantity of whatever type and falls back to 0 instead of throwing. "12" gives 12,
// 2.7 gives 2, -2.7 gives -2, and the text "2.7" gives 0 because only whole numbers parse.
qint64 parseQty(const docdb::Value& value) {
    if (value.isInt()) return value.toInt();
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d)) return 0;
        const double t = std::trunc(d);
        // Stops just short of the 64-bit limit, about 9.22e18, because converting a double beyond
        // it is undefined.
        if (t >= 9.2e18 || t <= -9.2e18) return 0;
        return qint64(t);
    }
    if (value.isNull()) return 0;
    QString text;
    if (value.isString()) text = value.toString();
    else if (value.isBool()) text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else return 0;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? n : 0;
}

// Only a stored boolean true counts; a missing mark or the text "true" means not applied.
bool alreadyApplied(const std::optional<docdb::Map>& data) {
    if (!data) return false;
    const docdb::Value v = data->value(StockAppliedKeys::applied);
    return v.isBool() && v.toBool();
}

// Keeps one entry per product, in order of first appearance. An amount of 0 still adds the
// product, which saleStockDeltas uses to list ids.
void addQuantite(QuantiteMap& map, const QString& produitId, qint64 amount) {
    for (auto& [key, value] : map) {
        if (key == produitId) {
            value += amount;
            return;
        }
    }
    map.emplace_back(produitId, amount);
}

// An absent product reads as 0, so a product on only one side of an edit needs no special case.
qint64 quantiteOf(const QuantiteMap& map, const QString& produitId) {
    for (const auto& [key, value] : map)
        if (key == produitId) return value;
    return 0;
}

QuantiteMap soldQtysFromLignes(const docdb::Array& lignes) {
    QuantiteMap out;
    for (const docdb::Value& line : lignes) {
        if (!line.isMap()) continue;
        const docdb::Map& ligne = line.toMap();
        const docdb::Value produit = ligne.value(CommandeKeys::produit);
        if (!produit.isMap()) continue;
        const docdb::Value suivre = produit.toMap().value(ProduitKeys::suivreStock);
        // Only an explicit false leaves the line out; a product stored without the flag counts as
        // tracked.
        if (suivre.isBool() && !suivre.toBool()) continue;
        const docdb::Value idValue = produit.toMap().value(ProduitKeys::id);
        // An id stored as a number becomes its text, 42 giving "42", so it matches the text ids
        // used as keys elsewhere.
        const QString id = idValue.isString() ? idValue.toString()
                           : idValue.isInt()  ? QString::number(idValue.toInt())
                           : idValue.isNull() ? QString()
                                              : idValue.debugString();
        if (id.isEmpty()) continue;
        const qint64 quantite = parseQty(ligne.value(CommandeKeys::quantite));
        if (quantite == 0) continue;
        const docdb::Value cond = ligne.value(CommandeKeys::conditionnement);
        // Quantities are turned into base units: 3 packs of 12 count as 36, and a line without
        // packaging counts one unit each.
        const qint64 unites = cond.isMap() ? Panier::unitesParConditionnement(cond.toMap()) : 1;
        addQuantite(out, id, quantite * unites);
    }
    return out;
}

QuantiteMap soldQtysFromCommandeData(const docdb::Map& commande) {
    const docdb::Value applied = commande.value(StockAppliedKeys::qtys);
    // The recorded quantities win, even when the map is empty, since they say what was really
    // taken. Only an order without them is worked out again from its lines.
    if (applied.isMap()) {
        QuantiteMap out;
        for (const auto& [key, value] : applied.toMap()) out.emplace_back(key, parseQty(value));
        return out;
    }
    const docdb::Value affecter = commande.value(QStringLiteral("affecter_stock"));
    const docdb::Value pro = commande.value(QStringLiteral("pro_format"));
    // An order marked as not moving stock, or as a pro format, took nothing, so there is nothing
    // to give back.
    if ((affecter.isBool() && !affecter.toBool()) || (pro.isBool() && pro.toBool())) return {};
    const docdb::Value lignes = commande.value(QStringLiteral("lignes"));
    return lignes.isArray() ? soldQtysFromLignes(lignes.toArray()) : QuantiteMap{};
}

// Example: {A: 5, B: 2} before and {A: 8, C: 1} now give A -3, B +2 and C -1. A product whose
// quantity did not change is left out.
QuantiteMap saleStockDeltas(const QuantiteMap& soldNow, const QuantiteMap& appliedBefore) {
    QuantiteMap ids;
    for (const auto& [key, value] : appliedBefore) addQuantite(ids, key, 0);
    for (const auto& [key, value] : soldNow) addQuantite(ids, key, 0);
    QuantiteMap out;
    for (const auto& [key, unused] : ids) {
        const qint64 change = quantiteOf(appliedBefore, key) - quantiteOf(soldNow, key);
        if (change != 0) out.emplace_back(key, change);
    }
    return out;
}

QCoro::Task<void> queueIncrements(docdb::WriteBatch& batch, std::vector<StockDelta> deltas, docdb::Database db,
                                  WriteGuardService& guard) {
    // One delta per product, because each is floored against the same stock read. With 5 in stock,
    // two separate exits of 3 would each pass the floor and queue -6; merged, they queue -5.
    std::vector<StockDelta> merged;
    for (StockDelta& d : deltas) {
        if (d.produitId.isEmpty()) continue;
        auto it = std::find_if(merged.begin(), merged.end(),
                               [&](const StockDelta& m) { return m.produitId == d.produitId; });
        if (it == merged.end()) {
            merged.push_back(std::move(d));
            continue;
        }
        it->quantite += d.quantite;
        if (d.extraFields) {
            docdb::Map fields = it->extraFields.value_or(docdb::Map());
            for (const auto& [key, value] : *d.extraFields) fields.insert(key, value);
            it->extraFields = std::move(fields);
        }
        // One delta asking for the storefront's copy is enough for the merged one to move it.
        it->syncVitrine = it->syncVitrine || d.syncVitrine;
    }
    if (merged.empty()) co_return;

    // Started together (tasks run until their first wait), then collected in order.
    std::vector<QCoro::Task<docdb::DocumentSnapshot>> reads;
    reads.reserve(merged.size());
    for (const StockDelta& d : merged) reads.push_back(getDocOfflineSafe(guard, db.collection(ProduitKeys::collection).doc(d.produitId)));
    std::vector<docdb::DocumentSnapshot> snaps;
    snaps.reserve(reads.size());
    // Collected in the order of merged, so that snaps[i] is always the product of merged[i].
    for (auto& r : reads) snaps.push_back(co_await std::move(r));

    QuantiteMap mirror;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const StockDelta& d = merged[i];
        // A product that no longer exists gets no write, and its storefront copy is left alone
        // too.
        if (!snaps[i].exists()) continue;
        const qint64 before = parseQty(snaps[i].data().value(ProduitKeys::stock));
        const qint64 after = floored(before, d.quantite);
        docdb::Map update = d.extraFields.value_or(docdb::Map());
        // Queues the change that was possible, not the one asked for: 3 in stock with an exit of 5
        // gives an increment of -3. Being an increment, it adds to what other devices write
        // meanwhile instead of replacing it.
        if (before != after) update.insert(ProduitKeys::stock, docdb::FieldValue::increment(after - before));
        // A stock carried as a plain number among the extra fields is floored at 0 as well.
        if (docdb::Value* s = update.find(ProduitKeys::stock); s && s->isNumber())
            *s = std::max<qint64>(0, s->toInt());
        // Extra fields, such as the next expiry, are written even when the stock itself does not
        // move.
        if (!update.isEmpty()) batch.update(db.collection(ProduitKeys::collection).doc(d.produitId), update);
        if (d.syncVitrine && before != after) mirror.emplace_back(d.produitId, after - before);
    }
    if (mirror.empty()) co_return;

    // The public copy's stock moves in the same batch as the product's, by its stored names only:
    // building and publishing the copy is the storefront sync's, which the ledger never calls.

    std::vector<QCoro::Task<docdb::DocumentSnapshot>> copies;
    for (const auto& [id, change] : mirror) copies.push_back(getDocOfflineSafe(guard, db.collection(ProduitVitrineKeys::collection).doc(id)));
    for (std::size_t i = 0; i < mirror.size(); ++i) {
        const docdb::DocumentSnapshot copy = co_await std::move(copies[i]);
        if (!copy.exists()) continue;
        const qint64 before = parseQty(copy.data().value(ProduitVitrineKeys::stock));
        // The copy has its own floor since its stock may differ: a change of -3 on a copy holding
        // 2 becomes -2.
        const qint64 after = floored(before, mirror[i].second);
        if (before == after) continue;
        // Merged, so the copy's other fields stay as they were published.
        batch.set(db.collection(ProduitVitrineKeys::collection).doc(mirror[i].first),
                  docdb::Map{{ProduitVitrineKeys::stock, docdb::FieldValue::increment(after - before)},
                             {ProduitVitrineKeys::updatedAt, docdb::FieldValue::serverTimestamp()}},
                  docdb::SetOptions{true, std::nullopt});
    }
}

QCoro::Task<void> queueMap(docdb::WriteBatch& batch, QuantiteMap quantites, docdb::Database db, WriteGuardService& guard) {
    std::vector<StockDelta> deltas;
    deltas.reserve(quantites.size());
    for (auto& [id, q] : quantites) deltas.push_back(StockDelta{id, q, std::nullopt, true});
    co_await queueIncrements(batch, std::move(deltas), db, guard);
}

}  // namespace StockWrite

// Gives the shape soldQtysFromCommandeData reads back: product id to base units.
docdb::Map quantitesToMap(const QuantiteMap& quantites) {
    docdb::Map m;
    for (const auto& [id, n] : quantites) m.insert(id, n);
    return m;
}
