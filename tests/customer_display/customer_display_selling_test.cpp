// The application's display services, the launcher over the real feed and the shop's remote
// session, as the selling screen and the cashier use them.
#include "selling/selling_world.h"

#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_service.h"
#include "customer_display/customer_display_session_service.h"
#include "customer_display/customer_display_snapshot_keys.h"
#include "customer_display/ui/customer_display_launcher.h"
#include "docdb/json.h"
#include "platform/http_client.h"
#include "session/session_user_source.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace selling_fixture;

namespace {

// The sale and the display share one clock, key-value store and shared folder, so an action on the
// controller can be followed through to the live file and the remote documents. Members are built
// in declaration order and the later ones take the earlier: live needs storage, remote needs
// cashier, and feed needs storage, live and remote. Keep that order when adding one.
class DisplayedSale : public ::testing::Test, public World {
protected:
    platform::DorvikSharedStorage storage{world.sharedFolder()};
    std::shared_ptr<CustomerDisplayLive> live = std::make_shared<CustomerDisplayLive>(storage, world.clock);
    FixedSessionUserSource cashier{Utilisateur::fromJson("u1", Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}})};
    std::shared_ptr<CustomerDisplaySessionService> remote = std::make_shared<CustomerDisplaySessionService>(
        world.db(), world.guard(), world.kv(), world.clock, cashier,
        CustomerDisplaySessionService::Backend{world.http(), []() -> QCoro::Task<QString> { co_return QString(); }});
    // The controller sees the launcher only as DisplayServices. Its seams stay at their defaults
    // here, since this feed is used for publishing and not for opening a window.
    std::shared_ptr<DisplayServices> feed = std::make_shared<CustomerDisplayWindowLauncher>(
        std::make_shared<CustomerDisplayService>(storage, live, world.kv(), world.clock, remote), CustomerDisplayWindowLauncher::Seams{},
        world.clock);
    const Produit savon = produit("savon", 1000, false, 0);
    const Produit riz = produit("riz", 500, false, 0);

    void SetUp() override {
        // The guard lets the sale through, so pressing order goes on to the checkout answer below.
        ports.guardSale = [](Boutique, bool) -> QCoro::Task<bool> { co_return true; };
        // The checkout empties the local cart before it answers, as the real one does.
        answerCheckout(nav, [this](CheckoutArgs a) -> QCoro::Task<std::optional<CheckoutResult>> {
            checkouts.push_back(a);
            co_await Panier::empty(TestWorld::kv());
            // Read when the checkout runs, not when SetUp does, so a test sets checkoutAnswer just
            // before it presses order.
            co_return checkoutAnswer;
        });
    }
    std::unique_ptr<SellingController> controllerWithFeed() {
        return std::make_unique<SellingController>(SellingArgs{shop}, nav, context(), SellingNeighbours{ports, printing, feed, sms},
                                                   hooks());
    }
    // Reads the file again on each call, so a test sees what was really written and not a state
    // held in memory.
    Map liveFile() { return storage.readJson(CustomerDisplaySnapshotKeys::file).object; }
    // The state a paired display would follow, from the code's and the session's documents alike.
    QString remoteMode() {
        const QString code = world.kv().read("customer_display_pairing_code_" + shop.id).toString();
        const QString session = world.kv().read("customer_display_session_id").toString();
        const Map byCode = await(world.db().doc("customer_display_codes/" + code).get()).data().value("state").toMap();
        const Map bySession = await(world.db().doc("customer_display_sessions/" + session).get()).data().value("state").toMap();
        // Comparing the written JSON covers every field of the two states. If both documents were
        // missing this would still pass with two empty maps, but the mode returned would then be
        // empty and fail the caller's own check.
        EXPECT_EQ(docdb::json::write(Value(byCode)), docdb::json::write(Value(bySession)));
        return byCode.value("mode").toString();
    }
};

}  // namespace

// Follows one sale through its three states. Two savon at 1000 and one riz at 500 make 2500, which
// must appear in the file, in the remote state and again as the amount paid.
TEST_F(DisplayedSale, TheCartThenTheThankYouThenIdleReachTheLiveFile) {
    auto c = controllerWithFeed();
    await(c->addOrRemoveItemInCart(savon, savon.primaryConditionnement(), SellingController::CartChange{true, 2, false, false}));
    await(c->addOrRemoveItemInCart(riz, riz.primaryConditionnement(), SellingController::CartChange{true, 1, false, false}));
    Map file = liveFile();
    EXPECT_EQ(file.value("mode").toString(), "cart");
    EXPECT_EQ(file.value("boutique_nom").toString(), "Chez Vuz");
    const Array items = file.value("items").toArray();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].toMap().value("total_ligne").toInt(), 2000);
    EXPECT_EQ(file.value("total").toInt(), 2500);
    EXPECT_EQ(remoteMode(), "cart");
    EXPECT_EQ(await(world.db().doc("customer_display_codes/" + world.kv().read("customer_display_pairing_code_" + shop.id).toString()).get())
                  .data().value("state").toMap().value("total").toInt(),
              2500);

    // The thank-you takes its order number and amount from this answer, because the local cart is
    // already empty when the answer arrives.
    checkoutAnswer = CheckoutResult{{"number", "N-7"},
                                    {"commande", Map{{"id", "C7"}, {"numero_commande", "N-7"}, {"montant_total", 2500}}}};
    await(c->onOrderPress());
    ASSERT_TRUE(errors.empty());
    EXPECT_TRUE(c->panier().isEmpty());
    file = liveFile();
    EXPECT_EQ(file.value("mode").toString(), "thank_you") << "the emptied cart does not replace it";
    EXPECT_EQ(file.value("numero_commande").toString(), "N-7");
    EXPECT_EQ(file.value("montant_total").toInt(), 2500);
    EXPECT_EQ(remoteMode(), "thank_you");

    // No settings file is written in this test, so the default thank-you of 12 s applies: 11999 ms
    // still shows it and one more millisecond ends it.
    world.clock.advance(11999);
    EXPECT_EQ(liveFile().value("mode").toString(), "thank_you");
    world.clock.advance(1);
    EXPECT_EQ(liveFile().value("mode").toString(), "idle");
    EXPECT_EQ(remoteMode(), "idle");
}

TEST_F(DisplayedSale, ADisplayOpenedBeforeTheFirstSaleShowsTheShopsWelcome) {
    // The welcome has to be stored before the display opens, as opening is what puts it in the
    // snapshot.
    storage.writeSync("customer_display_settings", Value(R"({"welcomeMessage":"Bienvenue chez nous"})"));
    CustomerDisplayWindowLauncher::Seams seams;
    seams.screens = [] {
        return CustomerDisplayTargets{{"HDMI-1", 1, true, std::nullopt, 1280, 800}, {"DP-2", 2, false, std::nullopt, 1920, 1080}};
    };
    // Stands in for the cashier's choice and answers the last target, DP-2.
    seams.pick = [](CustomerDisplayTargets t) -> QCoro::Task<std::optional<CustomerDisplayTarget>> { co_return t.back(); };
    // Reports a successful start without launching a process, so open can go on to its opened
    // result.
    seams.startProcess = [](QStringList) { return true; };
    // This launcher shares storage and live with the fixture, so liveFile() reads what it writes.
    // Its session is the one without a remote side, which keeps the test to the local file.
    CustomerDisplayWindowLauncher launcher(
        std::make_shared<CustomerDisplayService>(storage, live, world.kv(), world.clock, std::make_shared<NoCustomerDisplaySession>()),
        seams, world.clock);
    ASSERT_EQ(await(launcher.open(shop)), CustomerDisplayOpenResult::opened);
    const Map file = liveFile();
    EXPECT_EQ(file.value("mode").toString(), "idle");
    EXPECT_EQ(file.value("boutique_nom").toString(), "Chez Vuz");
    EXPECT_EQ(file.value("welcome_message").toString(), "Bienvenue chez nous");
}
