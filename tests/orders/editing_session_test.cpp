/*
 * Tests the order being edited, which is kept in the key-value store under one key per user
 * together with its shop and a refund mark. Saving replaces that single entry, and loading returns
 * it only to the shop that saved it. The last test covers the comparison of customer ids used to
 * tell whether an order changed customer.
 */
#include "foundation/local_keys.h"
#include "orders/editing_commande_session.h"
#include "orders_fixture.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "support/session_world.h"

#include <gtest/gtest.h>

using namespace orders_fixture;

namespace {

class EditingSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        LocalSession::setSessionUser(world.kv(), Utilisateur::fromJson("u1", Map{{"nom", "Awa"}}));
    }
    Commande edited(const QString& id) {
        return Commande::fromJson(id, order({line("p1", 2, 1500, 1000)}, {{"date_commande", Value(world.clock.now())}}), world.clock);
    }
    // Declared before session and edits, which are initialised from it.
    TestWorld world;
    const LocalSessionUserSource& session = world.session();
    EditingCommandeSession edits{world.kv(), session, world.clock};
};

TEST_F(EditingSessionTest, BelongsToOneShopAndSurvivesARestart) {
    edits.save("A", edited("c1"), true);
    EXPECT_FALSE(edits.loadForBoutique("B"));
    EXPECT_FALSE(edits.isRemboursementForBoutique("B"));
    EXPECT_FALSE(edits.loadForBoutique(""));

    // The flush puts the session on disk before the store is closed and reopened on the same
    // folder.
    world.kv().flush();
    world.kv().close();
    world.kv().open(world.folder() + "/kv");
    const auto back = edits.loadForBoutique("A");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, "c1");
    // edited() stamps the order with the test clock, which has not moved, so building it again
    // gives an equal order.
    EXPECT_EQ(back->toJson(), edited("c1").toJson());
    EXPECT_TRUE(edits.isRemboursementForBoutique("A"));

    // An order without id changes nothing; an edit in another shop replaces the first.
    edits.save("B", edited(""), false);
    EXPECT_TRUE(edits.loadForBoutique("A"));
    edits.save("B", edited("c2"), false);
    EXPECT_FALSE(edits.loadForBoutique("A"));
    EXPECT_EQ(edits.loadForBoutique("B")->id, "c2");
    EXPECT_FALSE(edits.isRemboursementForBoutique("B"));
    edits.clear();
    EXPECT_FALSE(world.kv().hasData(LocalKeys::editingCommande("u1")));
}

TEST_F(EditingSessionTest, UnreadableSessionsAreNone) {
    const QString key = LocalKeys::editingCommande("u1");
    // In turn: no map at all, an order that is text, an order with an empty id, and an order whose
    // ordre is text. Each has to read as no session instead of raising an error.
    const Value cases[] = {
        Value("text"),
        Map{{"boutique_id", "A"}, {"commande", "x"}},
        Map{{"boutique_id", "A"}, {"commande", Map{{"id", ""}}}},
        Map{{"boutique_id", "A"}, {"commande", Map{{"id", "c1"}, {"ordre", "x"}}}},
    };
    for (const Value& stored : cases) {
        world.kv().write(key, stored);
        EXPECT_FALSE(edits.loadForBoutique("A")) << stored.debugString().toStdString();
    }
}

TEST(CommandeEditGuard, SameCustomerWhateverItsForm) {
    using CommandeEditGuard::isCommandeClientChanged;
    const std::optional<Map> c1 = Map{{"id", "c1"}};
    EXPECT_FALSE(isCommandeClientChanged(QString(" c1 "), c1));
    EXPECT_TRUE(isCommandeClientChanged(std::nullopt, c1));
    EXPECT_TRUE(isCommandeClientChanged(QString("c1"), std::nullopt));
    EXPECT_FALSE(isCommandeClientChanged(std::nullopt, std::nullopt));
    // Ids are trimmed first, so two blank ones both count as no customer and nothing has changed.
    EXPECT_FALSE(isCommandeClientChanged(QString("  "), Map{{"id", " "}}));
    EXPECT_FALSE(CommandeEditGuard::normalizeClientId(Value(12)));
}

}  // namespace
