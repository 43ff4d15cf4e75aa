/*
 * Checks how the offline list of a shop's products is saved, read back and replaced, using a
 * key-value store, a document database with switchable faults and a manually advanced clock. A
 * save keeps what can still be sold and records its time; a load gives back the whole list or
 * nothing. Fetching goes through the guard and the database, and its result replaces the saved
 * list only when the server itself answered. Tests therefore choose their connection state first:
 * they start offline and call goOnline() before expecting a server read.
 */
#include "catalogue/offline_produit_cache.h"

#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "platform/reachability.h"
#include "support/faulty_client.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Map;
using docdb::Value;

namespace {
const QString kCacheShop = QStringLiteral("b1");

Map produitDoc(const QString& nom, bool suivreStock, qint64 stock) {
    return Map{{K::nom, nom},
               {K::suivreStock, suivreStock},
               {K::stock, stock},
               {K::categorie, Map{{QStringLiteral("id"), "c1"}, {QStringLiteral("boutique"), Map{{QStringLiteral("id"), kCacheShop}}}}}};
}

// Goes through the real decoding with a stock of 0, then overwrites the field, so a test can hold
// a product whose stock is -2.
Produit produit(const QString& id, bool suivreStock, qint64 stock) {
    Produit p = Produit::fromJson(id, produitDoc(id, suivreStock, 0));
    p.stock = stock;  // the reading clamps a stored negative stock; the record may still hold one
    return p;
}

QStringList ids(const std::vector<Produit>& produits) {
    QStringList out;
    for (const Produit& p : produits) out << p.id;
    return out;
}

class OfflineCache : public ::testing::Test {
protected:
    TestWorld world{TestWorld::Options{.faulty = true}};

    void TearDown() override { world.guard().reset(); }
    // The order matters: the guard is initialised from the reachability source, so that must
    // already say reachable. A failed ASSERT here leaves only this helper, not the calling test.
    void goOnline() {
        world.reach->setReachable(true);
        await(world.guard().init(world.reach));
        ASSERT_TRUE(world.guard().isOnline());
    }
    // Writes straight to the database and does not touch the saved list, so the two can differ
    // until a fetch.
    void put(const QString& id, bool suivreStock, qint64 stock) {
        await(world.db().collection(K::collection).doc(id).set(produitDoc(id, suivreStock, stock)));
    }
    void storeTexts(docdb::Array texts) { world.kv().write(LocalKeys::offlineProducts(kCacheShop), Value(std::move(texts))); }
};
}  // namespace

TEST_F(OfflineCache, OnlySellableProductsAreKeptAndTheSaveIsDated) {
    // Stock counts only when it is tracked: tracked0 and trackedNeg are dropped, tracked3 stays,
    // and free0 stays with a stock of 0 because nobody counts it. The remaining order is that of
    // the input.
    OfflineProduitCache::save(TestWorld::kv(), world.clock, kCacheShop, {produit("tracked0", true, 0), produit("trackedNeg", true, -2),
                                      produit("tracked3", true, 3), produit("free0", false, 0)});
    EXPECT_EQ(ids(OfflineProduitCache::load(TestWorld::kv(), kCacheShop)), (QStringList{"tracked3", "free0"}));
    EXPECT_EQ(world.kv().read(LocalKeys::offlineProductsAt(kCacheShop)).toString(),
              world.clock.now().toString(Qt::ISODateWithMs));
    EXPECT_TRUE(OfflineProduitCache::load(TestWorld::kv(), QStringLiteral("other")).empty());
}

// One bad element discards the whole list. Several cases put a valid product first, so a loader
// that merely skipped the bad element would return p1 and fail.
TEST_F(OfflineCache, AnythingUndecodableLoadsEmpty) {
    const QString good = QStringLiteral("{\"id\":\"p1\",\"nom\":\"Riz\"}");
    struct Case {
        const char* name;
        Value stored;
    };
    const std::vector<Case> cases = {
        {"not a list", Value(good)},
        {"an element that is JSON but no map", Value(docdb::Array{Value(good), Value(QStringLiteral("[1,2]"))})},
        {"an element that is no JSON", Value(docdb::Array{Value(good), Value(QStringLiteral("{oops"))})},
        {"an element that is no text", Value(docdb::Array{Value(good), Value(5)})},
        {"a product without a name", Value(docdb::Array{Value(QStringLiteral("{\"id\":\"p2\"}"))})},
    };
    for (const Case& c : cases) {
        world.kv().write(LocalKeys::offlineProducts(kCacheShop), c.stored);
        EXPECT_TRUE(OfflineProduitCache::load(TestWorld::kv(), kCacheShop).empty()) << c.name;
    }
    // The same valid text alone does load, which shows that the empty results above came from the
    // bad neighbours or the wrong shape.
    storeTexts({Value(good)});
    EXPECT_EQ(ids(OfflineProduitCache::load(TestWorld::kv(), kCacheShop)), QStringList{"p1"});
}

TEST_F(OfflineCache, ServerReadReplacesTheListEvenWithNothingSellable) {
    goOnline();
    // This earlier entry is not in the database, so its absence after the fetch proves replacement
    // rather than merging.
    OfflineProduitCache::save(TestWorld::kv(), world.clock, kCacheShop, {produit("old", false, 0)});
    put(QStringLiteral("a"), true, 4);
    put(QStringLiteral("b"), true, 0);
    EXPECT_EQ(ids(await(OfflineProduitCache::loadOrFetch(world.guard(), world.db(), TestWorld::kv(), world.clock, kCacheShop))), QStringList{"a"});
    EXPECT_EQ(ids(OfflineProduitCache::load(TestWorld::kv(), kCacheShop)), QStringList{"a"});

    // With its stock at 0, a joins b as unsellable. An empty result from the server is still an
    // answer, so it must overwrite the saved list; otherwise a would stay on offer offline.
    await(world.db().collection(K::collection).doc("a").update(Map{{K::stock, 0}}));
    EXPECT_TRUE(await(OfflineProduitCache::loadOrFetch(world.guard(), world.db(), TestWorld::kv(), world.clock, kCacheShop)).empty());
    EXPECT_TRUE(OfflineProduitCache::load(TestWorld::kv(), kCacheShop).empty());
}

// No product is put in the database here, so taking any of these three reads for a server answer
// would wipe the saved entry.
TEST_F(OfflineCache, LocalCopyOrFailedReadKeepsTheList) {
    OfflineProduitCache::save(TestWorld::kv(), world.clock, kCacheShop, {produit("kept", false, 0)});
    const QString savedAt = world.kv().read(LocalKeys::offlineProductsAt(kCacheShop)).toString();
    // Moving the clock by 60000 ms makes a new save visible: it would write a different time, and
    // the last comparison with savedAt would fail.
    world.clock.advance(60000);

    // The guard has not said online: the read is served by the local copy, which is empty.
    EXPECT_EQ(ids(await(OfflineProduitCache::loadOrFetch(world.guard(), world.db(), TestWorld::kv(), world.clock, kCacheShop))), QStringList{"kept"});

    goOnline();
    world.faulty->setReachable(false);  // the cloud client answers from its cache, marked so
    EXPECT_EQ(ids(await(OfflineProduitCache::loadOrFetch(world.guard(), world.db(), TestWorld::kv(), world.clock, kCacheShop))), QStringList{"kept"});

    world.faulty->setReachable(true);
    // Here the query itself raises an error instead of returning a cached result. The caller still
    // gets the saved list and sees no exception.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(QStringLiteral("internal"), "boom"));
    EXPECT_EQ(ids(await(OfflineProduitCache::loadOrFetch(world.guard(), world.db(), TestWorld::kv(), world.clock, kCacheShop))), QStringList{"kept"});
    EXPECT_EQ(world.kv().read(LocalKeys::offlineProductsAt(kCacheShop)).toString(), savedAt);
}
