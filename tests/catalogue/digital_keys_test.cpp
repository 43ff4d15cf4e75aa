/*
 * Runs the splitting, import and counting of digital keys against a fault-injecting test world,
 * then reads the keys and the product back from the database. The fixture stores product p1 with a
 * stock of 7, a number none of these imports produces, so a changed stock proves that the import
 * wrote it. Imports go through drive, because a commit may wait on the fake clock and a plain
 * await would not move it. The cases cover repeated and blank keys, batch limits, an unreachable
 * server, a refused batch and a user without the right.
 */
#include "catalogue/digital_produit_service.h"
#include "catalogue/storefront_produit_sync.h"

#include "digital_fixture.h"
#include "catalogue/catalogue_rights.h"
#include "errors/error.h"
#include "roles/default_role_permissions.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace F = DigitalKeyFields;
namespace S = DigitalProduitService;
using docdb::Map;
using docdb::Value;

namespace {
class DigitalKeys : public ::testing::Test {
protected:
    // The faulty option puts a client in front of the database that counts commits, refuses them
    // or plays offline; the tests below steer it through world.faulty.
    TestWorld world{TestWorld::Options{.faulty = true}};
    void SetUp() override {
        // The rights check reads the local session, so a user has to be signed in before an
        // import; the cashier test signs in another one over this one.
        signInAs(world, QString(), std::nullopt);  // no personal code: every right
        putProduit(world, QStringLiteral("p1"));
    }
    Map produit() {
        const docdb::DocumentSnapshot snap = await(world.db().collection(K::collection).doc("p1").get());
        return snap.data();
    }
    // Returns the stored key texts with repeats kept, sorted so that a comparison does not depend
    // on the order of the documents. On the way it checks that imported keys are available and
    // carry a creation time.
    std::vector<QString> storedKeys() {
        std::vector<QString> out;
        const docdb::QuerySnapshot snap = await(S::keysCollection(world.db(), "p1").get());
        for (const auto& d : snap.docs()) {
            out.push_back(d.get(F::valeur).toString());
            // "OLD" is seeded by hand with another status and no creation time, so it is returned
            // but skips the two checks.
            if (out.back() == "OLD") continue;
            EXPECT_EQ(d.get(F::statut), Value(F::disponible));
            EXPECT_TRUE(d.get(F::createdAt).isTimestamp());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};
}  // namespace

TEST(DigitalKeysSplit, PastedTexts) {
    // Commas, semicolons and line breaks all separate keys. Spaces around a key are trimmed and
    // blank pieces dropped, while a repeated key stays twice.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"K1,K2;K3\nK4", {"K1", "K2", "K3", "K4"}},
        {" , ,;\n\n , ", {}},
        {"  A  \n\n,,B;", {"A", "B"}},
        {"X\nX", {"X", "X"}},
    };
    for (const auto& [text, keys] : cases) EXPECT_EQ(S::splitKeys(text), keys) << text.toStdString();
}

TEST_F(DigitalKeys, ImportStoresEveryKeyAndTheStockFollowsTheAvailableOnes) {
    // A key sold earlier is not available; the stock had been changed by hand.
    await(S::keysCollection(world.db(), "p1").doc("sold").set(Map{{F::valeur, "OLD"}, {F::statut, "vendue"}}));
    EXPECT_EQ(drive(world.clock, S::importKeys(world.session(), world.guard(), world.db(), "p1", S::splitKeys("K1,K2;K3\nK4"))), 4);
    // The result counts the keys stored by this call, not the total: the blank one is dropped by
    // the import itself, which leaves 1.
    EXPECT_EQ(drive(world.clock, S::importKeys(world.session(), world.guard(), world.db(), "p1", {"K1", "  "})), 1);  // the same key twice: two
    world.clock.advance(0);
    auto keys = storedKeys();
    // The find has to succeed, since erasing end() is undefined; the key was seeded at the top of
    // the test.
    keys.erase(std::find(keys.begin(), keys.end(), "OLD"));
    EXPECT_EQ(keys, (std::vector<QString>{"K1", "K1", "K2", "K3", "K4"}));
    EXPECT_EQ(drive(world.clock, S::countAvailableKeys(world.guard(), world.db(), "p1")), 5);
    const Map p = produit();
    // 4 + 1 imported keys are available. The sold one would make 6, and adding to the old stock of
    // 7 would make 12.
    EXPECT_EQ(p.value(K::stock), Value(5));
    EXPECT_EQ(p.value(K::suivreStock), Value(true));
    EXPECT_TRUE(p.value(F::updatedAt).isTimestamp());
    // Unpublished: no storefront copy is made.
    EXPECT_FALSE(await(StorefrontProduitSync::publicCopy(world.db(), "p1").get()).exists());
}

TEST_F(DigitalKeys, StorefrontCopyGetsTheCountWhenItExists) {
    await(StorefrontProduitSync::publicCopy(world.db(), "p1").set(Map{{"nom", "Licence"}, {"stock", 99}}));
    drive(world.clock, S::importKeys(world.session(), world.guard(), world.db(), "p1", {"A", "B"}));
    world.clock.advance(0);
    const docdb::DocumentSnapshot snap = await(StorefrontProduitSync::publicCopy(world.db(), "p1").get());
    const Map v = snap.data();
    // The stock of 99 is replaced by the count, and the name survives, so the copy is updated and
    // not rewritten whole.
    EXPECT_EQ(v.value("stock"), Value(2));
    EXPECT_EQ(v.value("nom"), Value("Licence"));
}

TEST_F(DigitalKeys, FourHundredFiftyOneKeysGoInTwoBatches) {
    QStringList keys;
    for (int i = 0; i < 451; ++i) keys << QStringLiteral("K%1").arg(i);
    // Clears the count so that writes made while the fixture was set up do not add to the three
    // expected commits.
    world.faulty->resetCalls();
    EXPECT_EQ(drive(world.clock, S::importKeys(world.session(), world.guard(), world.db(), "p1", keys)), 451);
    world.clock.advance(0);
    // Two key batches, then the product's stock.
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::Commit), 3);
    EXPECT_EQ(produit().value(K::stock), Value(451));
}

TEST_F(DigitalKeys, OfflineTheCountComesFromTheLocalCopy) {
    world.faulty->setReachable(false);
    // The call still ends and reports three keys although no commit has reached the server; drive
    // moves the clock past the bounded wait.
    EXPECT_EQ(drive(world.clock, S::importKeys(world.session(), world.guard(), world.db(), "p1", {"A", "B", "C"})), 3);  // left to the queue
    EXPECT_GE(world.faulty->pendingCommits(), 1);
    EXPECT_EQ(drive(world.clock, S::countAvailableKeys(world.guard(), world.db(), "p1")), 3);
    EXPECT_EQ(produit().value(K::stock), Value(3));
}

TEST_F(DigitalKeys, RefusedBatchFailsTheImportAfterSettingTheStock) {
    drive(world.clock, S::importKeys(world.session(), world.guard(), world.db(), "p1", {"K1", "K2"}));
    // The next batch is refused at once; the stock still follows what is stored.
    world.faulty->failWith(docdb::FaultyClient::Kind::Commit,
                           docdb::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), QStringLiteral("refused")),
                           false, 1);
    // A failure inside the coroutine is kept in the task and thrown again when drive awaits it, so
    // the task can be created outside the try block.
    auto task = S::importKeys(world.session(), world.guard(), world.db(), "p1", {"K3", "K4"});
    try {
        drive(world.clock, std::move(task));
        FAIL() << "a refused batch must fail the import";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), "digital_keys_import_failed");
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains("K4"));  // no key in the text
    }
    world.clock.advance(0);
    // Still the two keys of the first import; counting the refused ones as well would give 4.
    EXPECT_EQ(produit().value(K::stock), Value(2));
    EXPECT_EQ(storedKeys(), (std::vector<QString>{"K1", "K2"}));
}

TEST_F(DigitalKeys, ImportNeedsTheProductRight) {
    signInAs(world, QStringLiteral("1234"), RoleNames::caissier);
    try {
        drive(world.clock, S::importKeys(world.session(), world.guard(), world.db(), "p1", {"A"}));
        FAIL() << "a cashier may not import keys";
    } catch (const dorvik::Error& e) {
        EXPECT_TRUE(dorvik::hasCode(e, dorvik::Code::PermissionDenied));
        EXPECT_EQ(e.translationKey(), CatalogueRights::refusedKey);
    }
    // The refusal comes before any write: no key is stored and the stock keeps the fixture's 7.
    EXPECT_TRUE(await(S::keysCollection(world.db(), "p1").get()).empty());
    EXPECT_EQ(produit().value(K::stock), Value(7));
}
