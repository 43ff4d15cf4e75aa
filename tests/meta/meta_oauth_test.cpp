// The Facebook connection: started, followed and finished through the back end against the
// Graph stand-in, and the flow's every outcome with the session written by hand.
#include "docdb/json.h"
#include "foundation/app_translations.h"
#include "meta/meta_client_error.h"
#include "meta/meta_oauth_session_keys.h"
#include "meta/wait_until_app_resumed.h"
#include "meta_fixture.h"
#include "session/api_service.h"
#include "support/fake_http_client.h"

#include <QWindow>

using docdb::Map;
using docdb::Value;

namespace {

using Pages = QList<MetaFacebookOAuthPageOption>;

// A coroutine outside any lambda, with its list and pick taken by value, so they live in its own
// frame and not in a closure that may be gone. The offered list is kept even when the pick is
// none; seen must outlive the call.
QCoro::Task<std::optional<QString>> metaChoose(Pages pages, Pages* seen, std::optional<QString> pick) {
    *seen = pages;
    co_return pick;
}

class MetaOAuthTest : public MetaFixture {
protected:
    void SetUp() override {
        // Comes first because the services below need the caller and the database it creates.
        MetaFixture::SetUp();
        launcher = std::make_unique<MetaOAuthLauncher>(browser);
        oauth = std::make_unique<MetaFacebookOAuthService>(*caller, docdb::Database(db), *launcher, foreground, world.clock);
        scriptedCaller = std::make_unique<MetaFunctionsCaller>(scripted);
        scriptedOAuth = std::make_unique<MetaFacebookOAuthService>(*scriptedCaller, docdb::Database(db), *launcher, foreground, world.clock);
    }
    // Picks page-1 unless told otherwise; no value plays a user who closes the chooser. What was
    // offered ends up in the offered member.
    MetaFacebookOAuthService::Chooser chooser(std::optional<QString> pick = QStringLiteral("page-1")) {
        return [this, pick](Pages pages) { return metaChoose(pages, &offered, pick); };
    }
    // The flow over scripted callables: the start answers state "s1", and opening the browser
    // writes each of the session's snapshots in turn.
    bool runWithSession(const std::vector<Map>& snapshots) {
        // The state names the session document, here always s1. A test that runs this more than
        // once must remove the document in between, or the flow could meet the status left by the
        // previous run.
        scripted.answers[QStringLiteral("startMetaFacebookOAuth")] = [](const Map&) {
            return Map{{"state", "s1"}, {"authUrl", "https://login.test/dialog?state=s1"}};
        };
        browser.onOpen = [this, snapshots](const QUrl&) {
            // Each write is awaited before the next, so the snapshots are stored in the order
            // given.
            for (const Map& s : snapshots) await(docdb::Database(db).doc("meta_facebook_oauth_sessions/s1").set(s));
        };
        return await(scriptedOAuth->connectWithFacebook("sa", chooser(), feedback));
    }

    // Declared before the launchers and services that use it, so it is destroyed after them.
    FollowingBrowser browser{world.http()};
    FakeForeground foreground;
    std::unique_ptr<MetaOAuthLauncher> launcher;
    std::unique_ptr<MetaFacebookOAuthService> oauth;
    ScriptedCallable scripted;
    std::unique_ptr<MetaFunctionsCaller> scriptedCaller;
    std::unique_ptr<MetaFacebookOAuthService> scriptedOAuth;
    RecordingMetaFeedback feedback;
    // Stays empty as long as the chooser has not run, which is how tests see that no page was
    // offered.
    Pages offered;
};

TEST_P(MetaOAuthTest, AShopConnectsItsPageThroughTheBackEndAndNoTokenReachesTheDevice) {
    // Runs the whole path: the start answers the login address, the browser follows it to the back
    // end's callback, the session offers the page, the chooser picks page-1 and the finalize
    // stores it.
    const bool connected = await(oauth->connectWithFacebook("sa", chooser(), feedback));
    ASSERT_TRUE(connected) << feedback.shown.join(" | ").toStdString();
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(offered, (Pages{{"page-1", "Boutique Awa"}}));
    // The wait belongs to the finalize and is closed before the success is shown. It does not open
    // earlier: the test of a cancelled choice expects no feedback at all.
    EXPECT_EQ(feedback.shown, (QStringList{"wait", "closed", "success: " + T("meta_facebook_oauth_success")}));

    const Map kept = stored("social_commerce/sa");
    EXPECT_EQ(kept.value("facebook_page_id"), Value("page-1"));
    EXPECT_EQ(kept.value("facebook_page_name"), Value("Boutique Awa"));
    EXPECT_EQ(kept.value("facebook_page_access_token"), Value("page-token-1"));
    EXPECT_EQ(kept.value("meta_facebook_user_access_token"), Value("user-token-1"));
    EXPECT_TRUE(kept.value("facebook_oauth_connected_at").isTimestamp());
    const SocialCommerceSettings device = await(settings->get("sa"));
    EXPECT_EQ(device.facebookPageId, QString("page-1"));
    EXPECT_EQ(device.facebookPageName, QString("Boutique Awa"));
    // The device reads the tokens as flags, while the stored document above holds their values.
    EXPECT_TRUE(device.facebookPageAccessTokenSet);
    EXPECT_TRUE(device.metaFacebookUserAccessTokenSet);

    // The session never held a token, and the user token's waiting room is emptied.
    const docdb::QuerySnapshot sessions = await(docdb::Database(db).collection("meta_facebook_oauth_sessions").get());
    ASSERT_EQ(sessions.docs().size(), 1u);
    // The whole session is searched as text. "token-1" ends both "page-token-1" and
    // "user-token-1", so one check covers both tokens in whatever field they might appear.
    const QByteArray session = docdb::json::write(Value(sessions.docs().front().data()));
    EXPECT_FALSE(session.contains("token-1")) << session.toStdString();
    EXPECT_TRUE(await(docdb::Database(db).collection("meta_facebook_user_tokens").get()).docs().empty());
    EXPECT_EQ(graph.tokenLeaks, 0);

    // The disconnection drops the page and both tokens; what is not the connection stays.
    await(docdb::Database(db).doc("social_commerce/sa").set(Map{{"meta_catalog_id", "cat-1"}}, docdb::SetOptions{true, std::nullopt}));
    await(settings->clearFacebookConnection("sa"));
    const Map cleared = stored("social_commerce/sa");
    for (const char* gone : {"facebook_page_id", "facebook_page_name", "facebook_page_access_token", "meta_facebook_user_access_token",
                             "facebook_page_access_token_set"})
        EXPECT_FALSE(cleared.contains(gone)) << gone;
    EXPECT_EQ(cleared.value("meta_catalog_id"), Value("cat-1"));
}

TEST_P(MetaOAuthTest, TheBackEndOffersBusinessPagesAndRefusesAFinalizeOfAnotherUserOrAnExpiredSession) {
    // The user has no page of their own, so the only one on offer comes from a business. Its name
    // is empty, which makes its id the label.
    graph.pages.clear();
    graph.businesses.push_back({"biz-1", "Awa SARL", {{"page-2", "", "page-token-2", "", ""}}});
    // The user stops at the chooser: nothing is finalized and the session waits.
    EXPECT_FALSE(await(oauth->connectWithFacebook("sa", chooser(std::nullopt), feedback)));
    EXPECT_EQ(offered, (Pages{{"page-2", "page-2"}})) << "a page without name shows its id";
    EXPECT_TRUE(feedback.shown.isEmpty()) << "a cancelled choice says nothing";
    const docdb::QuerySnapshot sessions = await(docdb::Database(db).collection("meta_facebook_oauth_sessions").get());
    ASSERT_EQ(sessions.docs().size(), 1u);
    // The document's id is the state that the finalize call asks for.
    const QString state = sessions.docs().front().id();
    EXPECT_EQ(sessions.docs().front().data().value("status"), Value("select_business"));

    // The order of the three tries matters: the first two need a session that is still valid, so
    // that the refusal is about the user or the page, and the clock moves after them.
    const Map finalize{{"state", state}, {"pageId", "page-2"}};
    EXPECT_TRUE(refusal(colleague, "finalizeMetaFacebookOAuth", finalize).startsWith("permission-denied"));
    EXPECT_TRUE(refusal(manager, "finalizeMetaFacebookOAuth", Map{{"state", state}, {"pageId", "page-9"}}).startsWith("invalid-argument"))
        << "a page the login did not offer";
    // Sixteen minutes, or 960000 ms, take the session past its lifetime. The manager and the page
    // are now the right ones, so age is the one reason left to refuse.
    fake.advance(16 * 60 * 1000);
    EXPECT_TRUE(refusal(manager, "finalizeMetaFacebookOAuth", finalize).startsWith("failed-precondition"));
    // The refused finalize removes the session itself; no cleanup is run in between.
    EXPECT_FALSE(await(docdb::Database(db).doc("meta_facebook_oauth_sessions/" + state).get()).exists()) << "an expired session is removed";
    EXPECT_FALSE(stored("social_commerce/sa").contains("facebook_page_id"));
}

TEST_P(MetaOAuthTest, ADeploymentWithoutALoginOffersNoAddressAndTheFlowStopsBeforeAnyListener) {
    world.setSetting(platform::Setting::metaAppSecret, QString());
    EXPECT_FALSE(await(oauth->connectWithFacebook("sa", chooser(), feedback)));
    EXPECT_EQ(feedback.last(), "error: " + T("meta_facebook_oauth_not_configured"));
    // The user gets a translated text, not the name of an exception.
    EXPECT_FALSE(feedback.last().contains("Exception"));
    EXPECT_TRUE(browser.opened.empty());

    // A state without an address, from the callable itself.
    scripted.answers[QStringLiteral("startMetaFacebookOAuth")] = [](const Map&) { return Map{{"state", "s1"}}; };
    // A wait for the session would leave a timer pending on the fake clock. The count is compared
    // with the one before, as other timers may be pending already.
    const int timers = fake.pendingTimers();
    EXPECT_FALSE(await(scriptedOAuth->connectWithFacebook("sa", chooser(), feedback)));
    EXPECT_EQ(feedback.last(), "error: " + T("meta_facebook_oauth_start_failed"));
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_EQ(fake.pendingTimers(), timers) << "no session wait was started";
}

TEST_P(MetaOAuthTest, EachSessionOutcomeEndsTheFlowWithItsMessage) {
    // The snapshots are written in turn when the browser opens; shown is the last feedback
    // expected, and name tells which case failed.
    struct Case {
        const char* name;
        std::vector<Map> snapshots;
        QString shown;
    };
    const Map pending{{"status", "pending"}};
    // A success that arrives before this device has chosen a page counts as a failure. A known
    // error code becomes a translated text, an empty one the general failure, and an unknown one
    // is shown as it is. Pages with a blank or absent id are dropped, so a list holding nothing
    // else ends as "no pages". A pending status keeps the wait going.
    const std::vector<Case> cases = {
        {"success before a choice", {Map{{"status", "success"}}}, "error: " + T("meta_facebook_oauth_failed")},
        {"no pages found", {Map{{"status", "error"}, {"error", "no_pages_found"}}}, "error: " + T("meta_facebook_oauth_no_pages")},
        {"an empty error", {Map{{"status", "error"}, {"error", ""}}}, "error: " + T("meta_facebook_oauth_failed")},
        {"another error", {Map{{"status", "error"}, {"error", "Quota dépassé"}}}, "error: Quota dépassé"},
        {"only empty page ids", {Map{{"status", "select_page"}, {"pages", docdb::Array{Value(Map{{"id", ""}}), Value(Map{{"name", "x"}})}}}},
         "error: " + T("meta_facebook_oauth_no_pages")},
        {"pending, then success", {pending, Map{{"status", "success"}}}, "error: " + T("meta_facebook_oauth_failed")},
    };
    for (const Case& c : cases) {
        feedback.shown.clear();
        // The cases share the document s1; a status left by the one before could end the next flow
        // too early.
        await(docdb::Database(db).doc("meta_facebook_oauth_sessions/s1").remove());
        EXPECT_FALSE(runWithSession(c.snapshots)) << c.name;
        EXPECT_EQ(feedback.last(), c.shown) << c.name;
    }
    // The calls add up over the loop, so a single zero speaks for each case.
    EXPECT_EQ(scripted.count("finalizeMetaFacebookOAuth"), 0) << "nothing is finalized";

    // The first terminal snapshot wins: a later page offer finds the wait over.
    feedback.shown.clear();
    await(docdb::Database(db).doc("meta_facebook_oauth_sessions/s1").remove());
    EXPECT_FALSE(runWithSession({Map{{"status", "error"}, {"error", "x"}}}));
    await(docdb::Database(db).doc("meta_facebook_oauth_sessions/s1").set(
        Map{{"status", "select_page"}, {"pages", docdb::Array{Value(Map{{"id", "p1"}})}}}));
    // Gives a late snapshot the chance to be delivered; without it the checks below could pass
    // just because nothing had arrived yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(feedback.shown, QStringList{"error: x"});
    EXPECT_TRUE(offered.isEmpty());
}

TEST_P(MetaOAuthTest, TheSessionWaitEndsAfter480SecondsAndALaterStatusIsNotSeen) {
    scripted.answers[QStringLiteral("startMetaFacebookOAuth")] = [](const Map&) { return Map{{"state", "s2"}, {"authUrl", "https://login.test/d"}}; };
    // The browser reports success and nothing else happens, as when a user never finishes the
    // login.
    browser.onOpen = [](const QUrl&) {};
    // Not awaited yet: the flow runs from the call on and must be waiting for its session before
    // the clock moves.
    auto flow = scriptedOAuth->connectWithFacebook("sa", chooser(), feedback);
    // One second short of the limit nothing may be shown; the next advance makes 479 + 1 = 480
    // seconds and ends the wait.
    fake.advance(479 * 1000);
    EXPECT_TRUE(feedback.shown.isEmpty());
    fake.advance(1000);
    // The flow goes on through the event loop after its timer has fired, so the message may come a
    // little later than the advance.
    EXPECT_TRUE(waitUntil([&] { return !feedback.shown.isEmpty(); }, "the time-out"));
    // Written once the time-out has been shown. An offer that still got through would open the
    // chooser and lead to a finalize, which the count below rules out.
    await(docdb::Database(db).doc("meta_facebook_oauth_sessions/s2").set(Map{{"status", "select_page"}, {"pages", docdb::Array{Value(Map{{"id", "p1"}})}}}));
    EXPECT_FALSE(await(std::move(flow)));
    EXPECT_EQ(feedback.shown, QStringList{"error: " + T("meta_facebook_oauth_timeout")});
    EXPECT_EQ(scripted.count("finalizeMetaFacebookOAuth"), 0);
}

TEST_P(MetaOAuthTest, TheFlowWaitsForTheForegroundAndShowsCallableAndBrowserFailures) {
    // Away from the foreground: the offer waits for the return.
    foreground.resumedNow = false;
    scripted.answers[QStringLiteral("startMetaFacebookOAuth")] = [](const Map&) { return Map{{"state", "s3"}, {"authUrl", "https://login.test/d"}}; };
    // The offer is stored while the application is away, with the same page in it twice.
    browser.onOpen = [this](const QUrl&) {
        await(docdb::Database(db).doc("meta_facebook_oauth_sessions/s3").set(
            Map{{"status", "select_page"}, {"pages", docdb::Array{Value(Map{{"id", "p1"}, {"name", "P"}}), Value(Map{{"id", "p1"}, {"name", "P"}})}}}));
    };
    auto flow = scriptedOAuth->connectWithFacebook("sa", chooser("p1"), feedback);
    // Lets the session's snapshot arrive, so that an empty offer means the flow is holding back
    // and not that it has heard nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(offered.isEmpty()) << "no chooser before the return";
    foreground.comeBack();
    // The finalize has no scripted answer and so gets an empty map; the flow counts as connected
    // all the same, since the call did not throw.
    EXPECT_TRUE(await(std::move(flow)));
    EXPECT_EQ(offered.size(), 2) << "the same page twice in the list is offered twice";
    // Stops the test here when the count is wrong, because the next line reads the last recorded
    // call.
    ASSERT_EQ(scripted.count("finalizeMetaFacebookOAuth"), 1);
    EXPECT_EQ(scripted.calls.back().second, (Map{{"state", "s3"}, {"pageId", "p1"}}));

    // A callable error without a message; the browser that does not open.
    scripted.answers[QStringLiteral("startMetaFacebookOAuth")] = [](const Map&) -> Map { throw CallableError("internal", ""); };
    // The foreground still reports being away, yet a failure at the start is shown at once, with
    // the general text in place of the empty message.
    EXPECT_FALSE(await(scriptedOAuth->connectWithFacebook("sa", chooser(), feedback)));
    EXPECT_EQ(feedback.last(), "error: " + T("meta_facebook_oauth_failed"));
    RefusingBrowser refusing;
    MetaOAuthLauncher closed(refusing);
    // Gets a usable state and address and differs from the other service in its browser alone, so
    // the message is due to the browser that refused.
    MetaFacebookOAuthService noBrowser(*scriptedCaller, docdb::Database(db), closed, foreground, world.clock);
    scripted.answers[QStringLiteral("startMetaFacebookOAuth")] = [](const Map&) { return Map{{"state", "s4"}, {"authUrl", "https://login.test/d"}}; };
    EXPECT_FALSE(await(noBrowser.connectWithFacebook("sa", chooser(), feedback)));
    EXPECT_EQ(feedback.last(), "error: " + T("meta_facebook_oauth_launch_failed"));
}

TEST_P(MetaOAuthTest, TheForegroundWaitHasItsOwnLimit) {
    foreground.resumedNow = false;
    auto waiting = waitUntilAppResumed(foreground, world.clock);
    // No return is signalled, so the clock alone can end the wait. Reaching the limit is reported
    // as an exception, not as a normal end.
    fake.advance(MetaOAuthWaits::kLimitMs);
    EXPECT_THROW(await(std::move(waiting)), MetaClientError);
}

TEST(MetaFunctionsCallerTest, AnAnswerThatIsNoMapIsAnEmptyMap) {
    TestWorld world;
    // The base address is shared by the whole process, so it is put back at the end for the tests
    // that follow. Nothing is contacted there, as the fake client gives the answers.
    ApiService::setBaseUrl(QStringLiteral("http://127.0.0.1:9/api/"));
    world.atEnd([] { ApiService::setBaseUrl({}); });
    FakeHttpClient http;
    ApiCallableFunctions callable(http, []() -> QCoro::Task<QString> { co_return QStringLiteral("t"); });
    MetaFunctionsCaller caller(callable);
    // A list, a null and a map as the result. Just the third body contains "a", so it is the one
    // expected to give a map that is not empty.
    for (const QByteArray& body : {QByteArray(R"({"result":[1,2]})"), QByteArray(R"({"result":null})"), QByteArray(R"({"result":{"a":1}})")}) {
        http.script(200, body);
        const Map got = await(caller.call("startProductAiAssist", Map{}));
        EXPECT_EQ(got.isEmpty(), !body.contains("\"a\"")) << body.toStdString();
    }
}

TEST(MetaOAuthPagesTest, PagesComeFromEitherListOnceByIdUnderBusinesses) {
    const auto page = [](const char* id, const char* name = nullptr) {
        Map m{{"id", id}};
        // Without a name the key is left out, which is not the same as an empty name.
        if (name) m.insert("name", name);
        return Value(m);
    };
    // With "pages" not being a list, the businesses are read. The entry "x" is no map and is
    // skipped, the second p1 is dropped so that the name "Un" stays, the blank id is dropped, and
    // p2 takes its id as its name: two pages remain out of four.
    const Map businessesOnly{{"status", "select_page"},
                             {"pages", "not a list"},
                             {"businesses", docdb::Array{Value(Map{{"pages", docdb::Array{page("p1", "Un"), page("p2")}}}), Value("x"),
                                                         Value(Map{{"pages", docdb::Array{page("p1", "Autre"), page("")}}})}}};
    EXPECT_EQ(MetaFacebookOAuthService::pagesFromSession(businessesOnly), (Pages{{"p1", "Un"}, {"p2", "p2"}}));
    // In the direct list a repeated id is kept, unlike under businesses, so this gives 2.
    const Map twice{{"pages", docdb::Array{page("p1", "Un"), page("p1", "Un")}}};
    EXPECT_EQ(MetaFacebookOAuthService::pagesFromSession(twice).size(), 2);
    EXPECT_TRUE(MetaFacebookOAuthService::pagesFromSession(Map{{"pages", docdb::Array{page("")}}}).isEmpty());
}

// Covers the tests of MetaOAuthTest; the plain tests above need no engine and run once.
INSTANTIATE_TEST_SUITE_P(Engines, MetaOAuthTest, ::testing::ValuesIn(testEngines()), engineName);

}  // namespace

namespace {

// Uses the real class and not the fake, to check that showing a watched window emits the signal
// the flow waits for.
TEST(AppForegroundTest, AWatchedWindowBeingShownCountsAsComingBack) {
    AppForeground foreground(nullptr);
    QWindow window;
    foreground.watchWindow(&window);
    int resumed = 0;
    QObject::connect(&foreground, &AppForeground::resumed, [&resumed] { ++resumed; });
    window.show();
    // Asks for at least one signal, not exactly one, and runs the event loop until then, since the
    // show event may come after show() has returned.
    EXPECT_TRUE(waitUntil([&] { return resumed > 0; }, "the show event"));
}

}  // namespace
