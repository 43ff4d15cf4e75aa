/*
 * Runs the promotion service against the local store of a TestWorld. The writes save, remove and
 * incrementUsage are started without being awaited, so a spin() has to come between them and the
 * read that checks them, while reads are awaited directly. The fixture's data(), exists() and
 * put() go to the shop's collection without passing through the service, which lets a test seed
 * documents of its own shape and look at the raw fields a save leaves behind.
 */
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "sale/social_promotion_service.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace Svc = SocialPromotionService;
using docdb::Map;
using docdb::Value;

namespace {
// A device whose database checks every query against the application's declarations.
struct StoreTest : ::testing::Test {
    TestWorld world;
    void SetUp() override { declareApplicationIndexes(*world.local); }
    // A default argument is evaluated where the call is written, so settlePosted receives the
    // position of the test that called spin(), not of this helper.
    static void spin(std::source_location at = std::source_location::current()) { settlePosted(at); }
    Map data(const QString& id) { return await(Svc::collection("b1", world.db()).doc(id).get()).data(); }
    bool exists(const QString& id) { return await(Svc::collection("b1", world.db()).doc(id).get()).exists(); }
    void put(const QString& id, Map m) { await(Svc::collection("b1", world.db()).doc(id).set(m)); }
    static SocialPromotion promo(const QString& code) {
        SocialPromotion p;
        p.titre = QStringLiteral("Promo été");
        p.code = code;
        p.valeur = 10;
        return p;
    }
};
}  // namespace

TEST_F(StoreTest, AnEmptyShopIdNeverReachesTheDatabase) {
    std::vector<std::vector<SocialPromotion>> lists;
    Svc::watchPromotions(QString(), [&](std::vector<SocialPromotion> l) { lists.push_back(std::move(l)); }, {}, world.db());
    spin();
    // A watcher without a shop is still answered, once and with an empty list, rather than left
    // waiting.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(lists[0].empty());
    EXPECT_TRUE(await(Svc::getPromotions(QString(), world.db(), world.guard())).empty());
    EXPECT_FALSE(await(Svc::findByCode(QString(), "PROMO10", world.db(), world.guard())));
    // With no shop there is no promotion that could hold the code, so it counts as free.
    EXPECT_TRUE(await(Svc::isCodeAvailable(QString(), "PROMO10", std::nullopt, world.db(), world.guard())));
    SocialPromotion p = promo("PROMO10");
    Svc::save(QString(), p, world.db(), world.guard());
    p.id = "x1";
    Svc::remove(QString(), "x1", world.db(), world.guard());
    Svc::incrementUsage(QString(), "x1", world.db(), world.guard());
    spin();
    // A collection group read spans the collections of this id under any parent, so it would also
    // find a document written below an empty shop id.
    EXPECT_TRUE(await(world.db().collectionGroup(Svc::collectionId).get()).docs().empty());
}

TEST_F(StoreTest, ListsLastUpdatedFirstAndFindsCodesWhateverTheirCase) {
    // The fixed date has to be earlier than the time the save below receives, or the order checked
    // further down would turn round.
    put("old", Map{{"code", "ANCIEN"}, {"updated_at", Value(docdb::Timestamp::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(9, 0))))}});
    Svc::save("b1", promo(" promo10 "), world.db(), world.guard());
    spin();
    const auto list = await(Svc::getPromotions("b1", world.db(), world.guard()));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].code, "PROMO10");
    EXPECT_EQ(list[1].id, "old");
    const QString id = list[0].id;
    EXPECT_FALSE(await(Svc::isCodeAvailable("b1", " promo10 ", std::nullopt, world.db(), world.guard())));
    // Passing the promotion's own id leaves it out of the search, so a promotion being edited does
    // not collide with its own code.
    EXPECT_TRUE(await(Svc::isCodeAvailable("b1", " promo10 ", id, world.db(), world.guard())));
    EXPECT_TRUE(await(Svc::isCodeAvailable("b1", "AUTRE", std::nullopt, world.db(), world.guard())));
    EXPECT_EQ(await(Svc::findByCode("b1", "Promo10", world.db(), world.guard()))->id, id);

    // The live list follows the writes.
    std::vector<std::size_t> sizes;
    // The callback holds a reference to the local sizes, so the registration is removed before the
    // test ends.
    auto reg = Svc::watchPromotions("b1", [&](std::vector<SocialPromotion> l) { sizes.push_back(l.size()); }, {}, world.db());
    spin();
    Svc::remove("b1", "old", world.db(), world.guard());
    spin();
    reg.remove();
    // In-between snapshots are allowed, so only the first size, 2 before the removal, and the
    // last, 1 after it, are fixed.
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_EQ(sizes.front(), 2u);
    EXPECT_EQ(sizes.back(), 1u);

    // A date that is no timestamp fails the whole read.
    put("bad", Map{{"code", "X"}, {"date_fin", "2026-12-31"}, {"updated_at", Value(docdb::Timestamp::fromDateTime(world.clock.now()))}});
    // The string in date_fin makes the await throw, and the valid PROMO10 stored beside it is not
    // returned either.
    EXPECT_THROW(await(Svc::getPromotions("b1", world.db(), world.guard())), std::exception);
}

TEST_F(StoreTest, SavesMergeKeepingCountersAndUsesAndNewOnesHoldNoMarkers) {
    Svc::save("b1", promo("NEUF"), world.db(), world.guard());
    spin();
    const auto created = await(Svc::getPromotions("b1", world.db(), world.guard()));
    ASSERT_EQ(created.size(), 1u);
    const QString id = created[0].id;
    // toFirestore() gives cleared fields a removal marker. On a document that does not exist yet
    // there is nothing to remove, so the keys must simply be absent.
    for (const char* key : {"message", "date_debut", "date_fin", "influenceur_nom"}) EXPECT_FALSE(data(id).contains(key)) << key;
    EXPECT_TRUE(data(id).contains("created_at"));

    // The influencer's promotion as it stands, with counters kept by others.
    await(Svc::collection("b1", world.db()).doc(id).update(Map{{"influenceur_nom", "Awa"}, {"date_fin", Value(docdb::Timestamp::fromDateTime(QDateTime(QDate(2026, 6, 30), QTime(0, 0))))},
                                                   {"commandes_attribuees", 4}, {"ca_attribue", 120000}, {"reductions_accordees", 12000}}));
    // A snapshot taken before the sale below, so it still holds zero uses; saving it must not put
    // that zero back over the counted one.
    SocialPromotion form = *SocialPromotion::fromFirestore(id, data(id));
    const Value firstCreated = data(id).value("created_at");
    // A sale counted while the form was open.
    Svc::incrementUsage("b1", id, world.db(), world.guard());
    spin();
    world.clock.advance(60'000);
    form.influenceurNom.clear();
    form.dateFin.reset();
    // The form carries the stored id, so this save merges into the same document: the cleared name
    // and end date are removed, and the attributed counters stay because the written map does not
    // hold them.
    Svc::save("b1", form, world.db(), world.guard());
    spin();
    const Map after = data(id);
    EXPECT_FALSE(after.contains("influenceur_nom"));
    EXPECT_FALSE(after.contains("date_fin"));
    EXPECT_EQ(after.value("commandes_attribuees"), Value(4));
    EXPECT_EQ(after.value("ca_attribue"), Value(120000));
    EXPECT_EQ(after.value("reductions_accordees"), Value(12000));
    EXPECT_EQ(after.value("utilisations"), Value(1));
    EXPECT_NE(after.value("created_at"), firstCreated);
}

TEST_F(StoreTest, UsesCountedOnTwoClientsAtOnceAndNeverOnADeletedPromotion) {
    put("p1", Map{{"code", "PROMO10"}, {"utilisations", 3}});
    docdb::Database other(world.local);
    Svc::incrementUsage("b1", "p1", world.db(), world.guard());
    Svc::incrementUsage("b1", "p1", other, world.guard());
    spin();
    EXPECT_EQ(data("p1").value("utilisations"), Value(5));
    EXPECT_EQ(data("p1").value("code"), Value("PROMO10"));

    Svc::remove("b1", "p1", world.db(), world.guard());
    spin();
    // An increment that created missing documents would bring the promotion back holding nothing
    // but its counter.
    Svc::incrementUsage("b1", "p1", world.db(), world.guard());
    spin();
    EXPECT_FALSE(exists("p1"));
}
