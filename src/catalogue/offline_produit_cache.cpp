/*
 * Stores a shop's sellable products as an array of JSON texts under one key and the save time
 * under another. loadOrFetch loads that list as its fallback, queries the database, then replaces
 * the list or returns it unchanged. The same sellable test runs on loading, saving and fetching.
 */
#include "catalogue/offline_produit_cache.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "platform/key_value_store.h"

#include <QLoggingCategory>

namespace OfflineProduitCache {

namespace {
Q_LOGGING_CATEGORY(lcCache, "dorvik.catalogue.offline_cache")

std::vector<Produit> sellable(std::vector<Produit> produits) {
    std::erase_if(produits, [](const Produit& p) { return !isSellable(p); });
    return produits;
}
}  // namespace

bool isSellable(const Produit& produit) { return !produit.suivreStock || produit.stock > 0; }

std::vector<Produit> load(const platform::KeyValueStore& store, const QString& boutiqueId) {
    const docdb::Value stored = store.read(LocalKeys::offlineProducts(boutiqueId));
    if (!stored.isArray()) return {};
    std::vector<Produit> out;
    try {
        for (const docdb::Value& element : stored.toArray()) {
            // One bad element discards the whole list, so a partial catalogue is never returned.
            if (!element.isString()) return {};
            const docdb::Value decoded = docdb::json::read(element.toString().toUtf8());
            if (!decoded.isMap()) return {};
            const docdb::Map map = decoded.toMap();
            const docdb::Value id = map.value(ProduitKeys::id);
            // The id is read from the JSON, where toJson wrote it, because fromJson takes it as a
            // separate argument.
            out.push_back(Produit::fromJson(id.isString() ? id.toString() : QString(), map));
        }
    } catch (const std::exception& e) {
        qCWarning(lcCache) << "stored products of" << boutiqueId << "unreadable:" << e.what();
        return {};
    }
    return sellable(std::move(out));
}

void save(platform::KeyValueStore& store, const platform::Clock& clock, const QString& boutiqueId,
          const std::vector<Produit>& produits) {
    docdb::Array texts;
    for (const Produit& p : produits) {
        if (!isSellable(p)) continue;
        texts.emplace_back(QString::fromUtf8(docdb::json::write(docdb::Value(p.toJson()))));
    }
    store.write(LocalKeys::offlineProducts(boutiqueId), texts);
    store.write(LocalKeys::offlineProductsAt(boutiqueId), clock.now().toString(Qt::ISODateWithMs));
}

QCoro::Task<std::vector<Produit>> loadOrFetch(const WriteGuardService& guard, docdb::Database db, platform::KeyValueStore& store,
                                              const platform::Clock& clock, QString boutiqueId) {
    // store and clock are used again after the co_await, so both must outlive the task; boutiqueId
    // is held by value.
    std::vector<Produit> cached = load(store, boutiqueId);
    std::vector<Produit> fresh;
    bool fromServer = false;
    try {
        const docdb::Source source = firestoreReadOptions(guard);
        const docdb::QuerySnapshot snap = co_await Produit::getByBoutique(db, boutiqueId).get(source);
        // Both tests count: a read that was not limited to the local copy may still be answered
        // from it, and the snapshot's metadata tells.
        fromServer = source != docdb::Source::Cache && !snap.metadata().fromCache;
        fresh = sellable(Produit::fromSnapshot(snap));
    } catch (const std::exception& e) {
        qCInfo(lcCache) << "products of" << boutiqueId << "not read, the stored ones stay:" << e.what();
        co_return cached;
    }
    // If the last tracked product sells out, the server's empty answer is saved as an empty list.
    if (fresh.empty() && !fromServer) co_return cached;
    save(store, clock, boutiqueId, fresh);
    co_return fresh;
}

}  // namespace OfflineProduitCache
