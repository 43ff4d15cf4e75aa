/*
 * Checks who may edit an order or move it to the trash, and what each attempt gives back. Orders
 * are written to the commandes collection of a test world, read back as Commande objects and
 * handed to an OrderActions built on that world's till. In each test the same user is signed in
 * and given to the session source before the till is built. The two tests of rights also read the
 * order again after a trash attempt, so they judge the stored state as well as the returned
 * outcome.
 */
#include "order_management/order_actions.h"

#include "foundation/app_translations.h"
#include "roles/default_role_permissions.h"
#include "roles/role_permission_service.h"
#include "support/session_world.h"

#include "order_management_fixture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

class OrderActionsTest : public ::testing::Test {
protected:
    TestWorld world;
    // Both delay tests rest on this value: a sale one hour old falls inside a delay of 24, and one
    // two days old falls outside it.
    Boutique b = shop("B1", {}, {{"delais", 24}});
    void SetUp() override { declareApplicationIndexes(*world.local); }
    QString put(const QString& id, const Map& m) {
        await(world.db().collection("commandes").doc(id).set(m));
        return id;
    }
    // Reads the document again on each call, so a check made after an action sees what was written
    // and not the copy the action was given.
    Commande stored(const QString& id) {
        return Commande::fromJson(id, await(world.db().collection("commandes").doc(id).get()).data(), world.clock);
    }
};

// Every path asks the same rule: edit needs the right to change orders, the trash the right to
// cancel them, and both the delay, which an older sale passes only for who may cancel orders.
TEST_F(OrderActionsTest, EditAndTrashFollowTheRightsAndTheDelayOnEveryPath) {
    const QDateTime now = world.clock.now();
    struct Kind {
        const char* what;
        Map extra;
        QDateTime at;
    };
    // The position of a row here is the index into edit and trash below. A new kind needs a
    // further value in both arrays of each user, and larger arrays.
    const std::vector<Kind> kinds = {
        {"pro-forma a year old", {{"pro_format", true}}, now.addDays(-365)},
        {"sale within the delay", {}, now.addSecs(-3600)},
        {"sale past the delay", {}, now.addDays(-2)},
    };
    struct Who {
        const char* what;
        Utilisateur user;
        bool edit[3];   // per kind above
        bool trash[3];
    };
    // The first two users part at the third kind: both may change orders, but past the delay only
    // the one who may also cancel them still gets an edit.
    const std::vector<Who> users = {
        {"both rights", makeUser("U1", "Awa"), {true, true, true}, {true, true, true}},
        {"edit only", makeUser("U2", "Kadi", RoleNames::caissier), {true, true, false}, {false, false, false}},
        {"neither", makeUser("U3", "Sory", RoleNames::serveur), {false, false, false}, {false, false, false}},
    };
    const std::vector<std::pair<OrderActions::Path, const char*>> paths = {
        {OrderActions::Path::tableRow, "row"},
        {OrderActions::Path::card, "card"},
        {OrderActions::Path::detailSheet, "sheet"},
        {OrderActions::Path::editCommande, "editCommande"}};
    int n = 0;
    for (const Who& who : users) {
        signIn(who.user);
        const FixedSessionUserSource session(who.user);
        const OrderActions actions(worldTill(world, session));
        for (size_t k = 0; k < kinds.size(); ++k) {
            // The counter runs on across users, giving documents c1 to c9. An order trashed by one
            // user is therefore never the one the next user is tried on.
            const QString id = put(QStringLiteral("c%1").arg(++n), orderMap(b, QStringLiteral("N%1").arg(n), kinds[k].at, kinds[k].extra));
            const Commande order = stored(id);
            const std::string label = std::string(who.what) + ", " + kinds[k].what;
            for (const auto& [path, name] : paths) {
                // An empty result is the refusal; a filled one describes the edit to carry out.
                const auto edit = actions.edit(order, path, false);
                EXPECT_EQ(edit.has_value(), who.edit[k]) << label << ", " << name;
                // The path does not change who may edit, but it does change the result:
                // remboursement is set for the table row and for none of the other three paths.
                if (edit) EXPECT_EQ(edit->remboursement, path == OrderActions::Path::tableRow) << label << ", " << name;
            }
            EXPECT_EQ(actions.allows(OrderActions::Action::moveToTrash, order), who.trash[k]) << label;
            // The trash is tried even where allows has just said no, which shows that the action
            // applies the rule itself and does not count on its caller to ask first.
            const OrderActions::Outcome out = await(actions.moveToTrash(order));
            EXPECT_EQ(out.ok, who.trash[k]) << label;
            EXPECT_EQ(stored(id).trashed, who.trash[k]) << label << ": a refusal writes nothing";
            if (!who.trash[k]) EXPECT_EQ(out.message, AppTranslations::tr("access_denied")) << label;
            else EXPECT_EQ(out.message, AppTranslations::tr("order_moved_to_trash")) << label;
        }
    }
}

// No built-in role cancels without editing: an enterprise's own role holding only the
// cancel right trashes any sale, the older ones too, and edits none.
TEST_F(OrderActionsTest, TheCancelRightWithoutTheEditRightTrashesButNeverEdits) {
    useSession(world);
    // Registered before the roles are loaded, so the role service is also disposed of when an
    // assertion below ends the test early.
    world.atEnd([&r = world.roles()] { await(r.dispose()); });
    await(world.db().doc("roles/r-cancel").set(Map{{"nom", "Annulation"},
                                                   {"permissions", Array{"consulterLesVentes", "annulerCommande"}},
                                                   {"entreprise", Map{{"id", "E1"}}},
                                                   {"is_system", false}}));
    world.signUp();
    // The load is kept as a task instead of being awaited at once, so that waitUntil can watch it
    // together with the test clock. If it never becomes ready, the assertion ends the test before
    // the await is reached.
    auto loading = world.roles().initialize(Map{{"id", "E1"}});
    ASSERT_TRUE(waitUntil(world.clock, 200, [&] { return loading.isReady(); }, "the roles read"));
    await(std::move(loading));
    // The role is given by the name stored in its nom field, not by its document id r-cancel.
    const Utilisateur u = makeUser("U4", "Fanta", QStringLiteral("Annulation"));
    signIn(u);
    // The session gets the loaded role service here; the other tests use built-in roles and leave
    // this argument out.
    const FixedSessionUserSource session(u, &world.roles());
    const OrderActions actions(worldTill(world, session));
    const QDateTime now = world.clock.now();
    for (const auto& [what, at] : std::vector<std::pair<const char*, QDateTime>>{{"within the delay", now.addSecs(-3600)},
                                                                              {"past the delay", now.addDays(-2)}}) {
        // The label doubles as the document id, which keeps the two orders apart although both
        // carry the number N.
        const QString id = put(QString::fromLatin1(what), orderMap(b, "N", at));
        const Commande order = stored(id);
        EXPECT_FALSE(actions.edit(order, OrderActions::Path::tableRow, false)) << what;
        EXPECT_FALSE(actions.allows(OrderActions::Action::edit, order)) << what;
        const OrderActions::Outcome out = await(actions.moveToTrash(order));
        EXPECT_TRUE(out.ok) << what << ": " << out.message.toStdString();
        EXPECT_TRUE(stored(id).trashed) << what;
    }
}

TEST_F(OrderActionsTest, ARefusedTrashKeepsTheTrashsOwnMessage) {
    const Utilisateur admin = makeUser("U1", "Awa");
    signIn(admin);
    const FixedSessionUserSource session(admin);
    const OrderActions actions(worldTill(world, session));
    // The administrator has the right and the order is new, so the only ground left for a refusal
    // is that it is already in the trash. The message must say that and not access_denied.
    const QString id = put("c1", orderMap(b, "N1", world.clock.now(), {{"trashed", true}}));
    const OrderActions::Outcome out = await(actions.moveToTrash(stored(id)));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, AppTranslations::tr("order_already_in_trash"));
}

TEST_F(OrderActionsTest, TheEditsWordingAndAFreeFormOrdersEditor) {
    const Utilisateur admin = makeUser("U1", "Awa");
    signIn(admin);
    const FixedSessionUserSource session(admin);
    const OrderActions actions(worldTill(world, session));
    // Builds the order in memory and stores nothing: the wording of an edit comes from the order
    // passed in, the path and the last argument.
    const auto of = [&](Map extra) { return Commande::fromJson("x", orderMap(b, "N", world.clock.now(), std::move(extra)), world.clock); };
    const auto proforma = actions.edit(of({{"pro_format", true}}), OrderActions::Path::card, false);
    ASSERT_TRUE(proforma);
    EXPECT_EQ(proforma->titleKey, "modify_proforma_invoice");
    EXPECT_EQ(proforma->textKey, "proforma_will_be_deleted");
    // The same pro-forma as above, but with the last argument true: it then gets the wording of an
    // ordinary order.
    const auto restaurant = actions.edit(of({{"pro_format", true}}), OrderActions::Path::card, true);
    EXPECT_EQ(restaurant->titleKey, "modify_order");
    EXPECT_EQ(restaurant->textKey, "order_will_be_deleted");
    const auto sale = actions.edit(of({}), OrderActions::Path::detailSheet, false);
    EXPECT_EQ(sale->titleKey, "modify_order");
    EXPECT_FALSE(sale->freeInvoice);
    EXPECT_TRUE(actions.edit(of({{"free_form", true}}), OrderActions::Path::tableRow, false)->freeInvoice);
}

}  // namespace
