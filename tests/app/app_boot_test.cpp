/*
 * Runs the application's start-up against a test world: which reads a stored session costs, which
 * route boot ends on, which locale the store gives, when a connectivity change raises a toast, and
 * whether the wiring's selling entry opens a cash session. SetUp points the session at the world
 * and wires the routes over it before each test. The world's key-value store is the shared state:
 * tests seed it through kv() and then call the code that reads it.
 */
#include "app/app_routes.h"
#include "app/app_test_context.h"
#include "app/dorvik_pos.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "platform/auth_service.h"
#include "platform/key_value_store.h"
#include "platform/local_auth_service.h"
#include "platform/reachability.h"
#include "session/boot_flow.h"
#include "session/local_session.h"
#include "session/boutique.h"
#include "shell/selling_entry.h"
#include "support/faulty_client.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "ui/toast_layer.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <optional>

#include <gtest/gtest.h>
#include <sodium.h>

using docdb::Map;
using docdb::Value;
using Kind = docdb::FaultyClient::Kind;

namespace {

// A device with an account, an empty database behind a counting client, and a local store.
class AppBootTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        wire();
    }
    // The routes over fresh parts: what holds the account service is made again after it is.
    void wire() {
        // Users go before what they use: the entry, then the wiring, and only then does emplace
        // destroy the old parts. Emplacing first would leave the wiring with references to
        // destroyed parts. On the first call, from SetUp, there is nothing to release yet.
        selling.reset();
        wiring.reset();
        parts.emplace(deviceOf(world));
        wiring = registerAppRoutes(appContextForTests(*parts, *world.reach));
        selling = wiring->selling;
    }
    // The locale is set through a static call and outlives the fixture, so a test that ends in
    // English would otherwise hand it to the next one.
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }

    QString signUp() { return world.signUp(); }

    platform::KeyValueStore& kv() { return world.kv(); }

    // Real time: the boot's bounded waits run on the system clock.
    TestWorld world{{.installClock = false, .faulty = true}};
    // Declaration order matters from here down: members are destroyed in reverse, so the entry
    // goes before the wiring, the wiring before the parts, and the world last.
    std::optional<AppTestParts> parts;
    std::unique_ptr<AppWiring> wiring;  // what the routes use, over the parts
    std::shared_ptr<docdb::FaultyClient>& faulty = world.faulty;
    std::shared_ptr<SellingEntry> selling;  // what the wiring hands the root window
};

}  // namespace

TEST_F(AppBootTest, StoredSessionBootsWithoutReadingTheDatabase) {
    const QString uid = signUp();
    kv().write(LocalKeys::connected, Value(true));
    // The user is stored as JSON text inside a string value, not as a map.
    kv().write(LocalKeys::user, Value(QString::fromUtf8(docdb::json::write(Value(Map{
                                    {"id", Value(uid)}, {"nom", Value("Awa")}, {"status", Value(true)}})))));
    // Clears what signing up may have counted, so the zeros below speak for the boot alone.
    faulty->resetCalls();
    EXPECT_TRUE(await(BootFlow::performBoot(world.sessionServices())));
    EXPECT_EQ(faulty->calls(Kind::DocumentRead), 0);
    EXPECT_EQ(faulty->calls(Kind::QueryRead), 0);
}

TEST_F(AppBootTest, BootRoutesToDashboardOrSignIn) {
    struct Case {
        bool account;
        bool storedSession;
        QString route;
    };
    // The order counts. The first case needs a store with no session in it, since its branch only
    // signs out and removes no key itself; the third reuses the account if it is still signed in.
    const std::vector<Case> cases = {
        {false, false, "login"},
        {true, true, "dashboard"},
        // A signed-in account whose user document is missing: sign-in page.
        {true, false, "login"},
    };
    for (const auto& c : cases) {
        world.resetAuth();
        wire();
        if (c.account) {
            const auto existing = world.auth().currentUser();
            const QString uid = existing ? existing->uid : signUp();
            if (c.storedSession) {
                kv().write(LocalKeys::connected, Value(true));
                kv().write(LocalKeys::user, Value(QString::fromUtf8(docdb::json::write(Value(Map{
                                                {"id", Value(uid)}, {"nom", Value("Awa")}, {"status", Value(true)}})))));
            } else {
                // Removed explicitly, so that the session stored by the second case cannot decide
                // the third.
                kv().remove(LocalKeys::connected);
                kv().remove(LocalKeys::user);
            }
        } else {
            await(world.auth().signOut());
        }
        platform::FakeReachability reach;
        DorvikPos pos(world.kv(), world.guard(), world.sessionServices(), parts->toasts, &reach);
        QSignalSpy finished(&pos, &DorvikPos::bootFinished);
        pos.startBoot();
        // The signal may already have fired inside startBoot, and QSignalSpy::wait only reports a
        // new emission, so the spy's list is looked at first. Without that check a fast boot would
        // wait the full ten seconds and fail.
        ASSERT_TRUE(!finished.isEmpty() || finished.wait(10000)) << c.route.toStdString();
        // Compares the whole stack, so a page left underneath the expected one fails too.
        EXPECT_EQ(pos.routeStack(), QStringList({c.route}));
    }
}

TEST_F(AppBootTest, LocaleComesFromTheStore) {
    // A null value stands for an absent key. Absent and unsupported locales both give French:
    // "de_DE" is stored but "fr_FR" comes back.
    const std::vector<std::pair<Value, QString>> cases = {
        {Value("en_US"), "en_US"}, {Value("fr_FR"), "fr_FR"}, {Value(), "fr_FR"}, {Value("de_DE"), "fr_FR"}};
    for (const auto& [stored, expected] : cases) {
        if (stored.isNull()) kv().remove(LocalKeys::locale);
        else kv().write(LocalKeys::locale, stored);
        EXPECT_EQ(DorvikPos::localeFromStore(kv()), expected);
    }
    // The loop's last case left "de_DE" in the store, so the French text here is reached through
    // the fallback.
    AppTranslations::setLocale(DorvikPos::localeFromStore(kv()));
    EXPECT_EQ(AppTranslations::tr("login_button"), "CONNEXION");
    kv().write(LocalKeys::locale, Value("en_US"));
    AppTranslations::setLocale(DorvikPos::localeFromStore(kv()));
    EXPECT_EQ(AppTranslations::tr("login_button"), "LOGIN");
}

TEST_F(AppBootTest, ConnectivityToastsOnlyForAStoredSessionAndOncePerChange) {
    platform::FakeReachability reach;
    DorvikPos pos(world.kv(), world.guard(), world.sessionServices(), parts->toasts, &reach);
    pos.replaceAll("login");
    auto& toasts = parts->toasts;
    // Starts from an empty list, so that a toast raised earlier is not counted.
    toasts.clear();
    reach.emitDisconnected();
    EXPECT_TRUE(toasts.visible().isEmpty()) << "no stored session, no toast";

    kv().write(LocalKeys::connected, Value(true));
    reach.emitConnected();
    reach.emitDisconnected();
    // Repeats the state already reported. Three signals are sent after the session is stored, but
    // only the first two are changes, hence two toasts.
    reach.emitDisconnected();
    const auto shown = toasts.visible();
    // Fatal on a mismatch, because the lines below index both entries.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, "Mode Connexion");
    EXPECT_EQ(shown[0].message, AppTranslations::tr("online_writes_restored"));
    EXPECT_EQ(shown[1].title, "Mode Offline");
    EXPECT_EQ(shown[1].message, AppTranslations::tr("offline_sync_pending"));
    toasts.clear();
}

// The shop picker's cash questions are served by the real cash sessions of the wiring's entry.
TEST_F(AppBootTest, ShellCashSeamOpensARealSession) {
    kv().write(LocalKeys::user, Value(QString::fromUtf8(docdb::json::write(Value(Map{{"id", "u1"}, {"nom", "Awa"}})))));
    const Boutique shop = Boutique::fromJson("b1", Map{{"nom", "B"}, {"entreprise", Map{{"id", "e1"}}}});
    ASSERT_TRUE(selling);
    CashSessionSeam& seam = *selling;
    // Checked before opening, so that the wait below can only succeed through the session opened
    // here.
    EXPECT_FALSE(seam.haveOpenCashRegister("b1"));
    seam.openDailyCashRegister(shop, 0);
    // Polled rather than read once, as the session need not be visible by the time the opening
    // call returns.
    EXPECT_TRUE(waitUntil([&] { return seam.haveOpenCashRegister("b1"); }, "the opened session"));
}
