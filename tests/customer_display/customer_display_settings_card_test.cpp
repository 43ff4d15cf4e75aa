/*
 * Checks the state behind the display's settings card, whose edits go to files in shared storage
 * and whose code actions go through the session service. Each change is checked twice, once in
 * what the card reports and once in what the file or the service holds. The back end is a scripted
 * client, so a test queues its answer just before the action that sends the request.
 */
#include "customer_display/customer_display_settings_card_state.h"

#include "customer_display/customer_display_screen_files.h"
#include "customer_display/customer_display_session_service.h"
#include "customer_display/customer_display_settings.h"
#include "session/api_service.h"
#include "session/session_user_source.h"
#include "support/fake_http_client.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

class DisplayCard : public ::testing::Test {
protected:
    // The back end's calls go to the scripted client under this address.
    void SetUp() override { ApiService::setBaseUrl(QStringLiteral("http://127.0.0.1:9/api/")); }
    // The base address is set on the class and not on an object, so it is cleared to keep it from
    // carrying over into later tests.
    void TearDown() override { ApiService::setBaseUrl({}); }
    TestWorld world;
    platform::DorvikSharedStorage storage{world.sharedFolder()};
    FakeHttpClient http;
    FixedSessionUserSource user{Utilisateur::fromJson("u1", Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}})};
    std::shared_ptr<CustomerDisplaySessionService> pairing = std::make_shared<CustomerDisplaySessionService>(
        world.db(), world.guard(), world.kv(), world.clock, user,
        CustomerDisplaySessionService::Backend{http, []() -> QCoro::Task<QString> { co_return QStringLiteral("token"); }});
    Boutique shop = Boutique::fromJson("A", Map{{"nom", "Boutique A"}, {"entreprise", Map{{"id", "E1"}}}});

    Map settingsFile() { return storage.readJson("customer_display_settings").object; }
};

TEST_F(DisplayCard, TheWelcomeAndTheSwitchesLandInTheirFilesKeepingTheOtherKeys) {
    // Starts with a key that the card has no part in below, to show that saving rewrites only the
    // edited entries.
    storage.writeSync("customer_display_settings", Value(QStringLiteral(R"({"thankYouDurationSeconds":20,"showPrices":true})")));
    CustomerDisplaySettingsCardState card(storage, pairing, shop);
    EXPECT_TRUE(card.autoOpen()) << "no launch file: on";
    // The text is trimmed before it is stored, and the card then reports the trimmed form.
    EXPECT_TRUE(card.setWelcome("  Bienvenue chez Awa "));
    EXPECT_TRUE(card.setShowPrices(false));
    const Map m = settingsFile();
    EXPECT_EQ(m.value("welcomeMessage").toString(), "Bienvenue chez Awa");
    EXPECT_EQ(m.value("showPrices"), Value(false));
    EXPECT_EQ(m.value("thankYouDurationSeconds"), Value(20)) << "kept as read";
    EXPECT_EQ(CustomerDisplaySettings::load(storage).thankYouDurationSeconds, 20);
    EXPECT_EQ(card.welcome(), "Bienvenue chez Awa");
    EXPECT_FALSE(card.showPrices());

    EXPECT_TRUE(card.setAutoOpen(false));
    // The startup switch has a file of its own holding plain text. A missing file counts as on, so
    // turning it off has to write "false" and cannot just delete the file.
    EXPECT_EQ(storage.read("customer_display_launch_on_startup").text, "false");
    EXPECT_FALSE(CustomerDisplayScreenFiles::launchOnStartup(storage));
    EXPECT_TRUE(card.setAutoOpen(true));
    EXPECT_EQ(storage.read("customer_display_launch_on_startup").text, "true");
    // A second card has only the storage to read from, so this proves the choice was saved and not
    // just remembered.
    EXPECT_FALSE(CustomerDisplaySettingsCardState(storage, pairing, shop).showPrices()) << "read back as stored";
}

TEST_F(DisplayCard, ShowsThePublishedCodeAndANewCodeReplacesIt) {
    const QString published = await(pairing->ensureSession(shop));
    CustomerDisplaySettingsCardState card(storage, pairing, shop);
    await(card.refreshCode());
    EXPECT_EQ(card.code(), published);

    http.script(200, R"({"ok":true})");
    EXPECT_TRUE(await(card.disconnectRemote()));
    EXPECT_EQ(card.code(), published) << "disconnecting keeps the code";
    // A single request so far means that ensuring the session and refreshing the code made no call
    // to the back end, and that only disconnecting did.
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_TRUE(http.requests[0].url.toString().endsWith("customer-display/revoke"));

    http.script(200, R"({"ok":true})");
    EXPECT_TRUE(await(card.newCode()));
    ASSERT_TRUE(card.code().has_value());
    EXPECT_NE(*card.code(), published) << "another code is shown";
    // The service must hold the new code too, or the card would show one that no longer matches
    // the till's.
    EXPECT_EQ(await(pairing->currentPairingCode(shop.id)), card.code());

    // The code changes only once the back end has accepted the renewal. After an error answer the
    // card reports failure and goes on showing the code it had.
    http.script(500, R"({"error":"internal"})");
    const auto before = card.code();
    EXPECT_FALSE(await(card.newCode())) << "a refused renewal";
    EXPECT_EQ(card.code(), before) << "keeps the code";
}

}  // namespace
