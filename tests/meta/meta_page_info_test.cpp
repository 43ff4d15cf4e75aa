// The page information of the shop's Facebook page: asked of the back end, which resolves the
// page token and reads the Graph stand-in, and read on the device by its rules (counts, posts,
// refusal texts, the stored page name, the links it may open).
#include "meta/meta_facebook_page_info_state.h"
#include "meta/meta_facebook_page_service.h"
#include "meta_fixture.h"
#include "session/api_service.h"
#include "support/fake_share_seams.h"

#include <QJsonArray>
#include <QTimeZone>

using docdb::Map;
using docdb::Value;

namespace {

class MetaPageInfoTest : public MetaFixture {
protected:
    void SetUp() override {
        // The base set-up comes first: the next line dereferences `caller` and `settings`, which
        // must exist by then.
        MetaFixture::SetUp();
        service = std::make_unique<MetaFacebookPageService>(*caller, *settings);
    }
    // Blocks until the coroutine is done, so a test can script an answer, fetch and check in
    // straight order.
    MetaFacebookPageInfoResult fetch() { return await(service->fetchPageInfo(shop())); }
    // The page's answer to the information request, beside its id and name.
    void details(QJsonObject o) { graph.pages.front().details = std::move(o); }
    // Takes the body as raw bytes, so that a test can also send something that is not JSON.
    static MetaStandIn::Answer refused(int status, const QByteArray& body) { return {status, body}; }
    // The page information asked of the page, answered by the next scripted answer.
    void scriptPage(MetaStandIn::Answer a) { graph.scripted["GET page-1"].push_back(std::move(a)); }
    // Expected texts go through the same translation table as the sheet's, so the checks do not
    // depend on the active locale.
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
    // Reads the settings document itself, not a fetch result, to show what was really written.
    QString storedName() { return stored("social_commerce/sa").value("facebook_page_name").toString(); }

    std::unique_ptr<MetaFacebookPageService> service;
};

// One answer followed over its whole way: the request sent, the fields read from the reply, then
// the texts the sheet makes of them. The answer leaves out the followers count and mixes two
// usable posts with two unusable ones, so the rules for missing data are met along the way.
TEST_P(MetaPageInfoTest, ThePageIsReadWithElevenFieldsAndTheBearerHeaderOnly) {
    connect(true, false);
    details({{"about", "Mode et accessoires"},
             {"category", "Boutique de vêtements"},
             {"link", "https://facebook.test/boutique.awa"},
             {"website", "https://awa.test"},
             {"username", "boutique.awa"},
             {"fan_count", 1200},
             {"picture", QJsonObject{{"data", QJsonObject{{"url", "https://img.test/awa.png"}}}}},
             {"posts", QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "p1"}, {"message", "Arrivage"}, {"created_time", "2026-12-01T10:30:00+0000"},
                                                                   {"permalink_url", "https://facebook.test/p1"}, {"full_picture", "https://img.test/p1.png"}},
                                                       QJsonObject{{"message", "sans id"}}, "not a map",
                                                       QJsonObject{{"id", "p2"}, {"message", "   "}, {"created_time", "hier"}}}}}}});
    // The first flag of `connect` stored a page token, so this fetch can go straight to the page.
    const MetaFacebookPageInfoResult r = fetch();
    ASSERT_TRUE(r.ok) << r.messageKey.toStdString();
    EXPECT_EQ(r.messageKey, "meta_facebook_page_info_ok");
    ASSERT_EQ(graph.paths(), QStringList{"GET page-1"}) << "the cached page token asks nothing more";
    const MetaStandIn::Seen& asked = graph.seen.back();
    EXPECT_EQ(asked.authorization, "Bearer page-token-1");
    // The query is compared fully decoded, since commas, braces and parentheses may travel
    // percent-encoded.
    EXPECT_EQ(QUrlQuery(asked.query).queryItemValue("fields", QUrl::FullyDecoded),
              "id,name,about,category,link,website,username,fan_count,followers_count,picture.type(large),"
              "posts.limit(5){id,message,created_time,permalink_url,full_picture}");
    EXPECT_EQ(graph.tokenLeaks, 0);

    // `info` is optional; the assertion on `r.ok` above has to pass before it is dereferenced.
    const MetaFacebookPageInfo& info = *r.info;
    EXPECT_EQ(info.id, "page-1");
    EXPECT_EQ(info.name, "Boutique Awa");
    EXPECT_EQ(info.category, "Boutique de vêtements");
    EXPECT_EQ(info.pictureUrl, "https://img.test/awa.png");
    EXPECT_EQ(info.fanCount, 1200);
    // A count that was not answered stays empty instead of becoming 0, which lets the sheet tell
    // "unknown" from "none".
    EXPECT_EQ(info.followersCount, std::nullopt);
    ASSERT_EQ(info.posts.size(), 2u) << "a post without id, or not a map, is not listed";
    EXPECT_EQ(info.posts[0].createdTime, QDateTime(QDate(2026, 12, 1), QTime(10, 30), Qt::UTC));
    EXPECT_EQ(info.posts[1].createdTime, std::nullopt) << "an unparsable date gives none";
    EXPECT_EQ(MetaFacebookPageInfoState::postText(info.posts[1]), "Publication sans texte");
    EXPECT_EQ(MetaFacebookPageInfoState::postDateText(info.posts[1], "fr_FR"), "");
    const QString shownFr = MetaFacebookPageInfoState::postDateText(info.posts[0], "fr_FR");
    // The hour is worked out from the machine's time zone, because 10:30 UTC reads differently
    // from one zone to another.
    const QString local = info.posts[0].createdTime->toLocalTime().toString("HH:mm");
    EXPECT_TRUE(shownFr.startsWith("1 déc. 2026 ") && shownFr.endsWith(local)) << shownFr.toStdString();
    EXPECT_TRUE(MetaFacebookPageInfoState::postDateText(info.posts[0], "en_US").startsWith("Dec 1, 2026 "));

    // Followers missing: the likes stand in for them.
    RecordingBrowserLauncher browser;
    MetaFacebookPageInfoState state(*service, browser, shop());
    EXPECT_TRUE(state.loading()) << "the first frame shows the spinner";
    state.refresh();
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }, "the page read"));
    // 1200 / 1000 gives 1.2, hence "1.2k"; the followers line shows the value of `fan_count`.
    EXPECT_EQ(state.followersText(), "1.2k");
    EXPECT_EQ(state.likesText(), "1.2k");
    EXPECT_EQ(state.recentText(), "2");
    std::vector<QString> rows;
    // Flattens each row to one string, so that a single comparison pins the order, the labels, the
    // values and which rows can be opened. The "about" text and the page link were answered too,
    // yet they are not among these rows.
    for (const auto& row : state.detailRows()) rows.push_back(row.labelKey + "=" + row.value + (row.opens ? " (opens)" : ""));
    EXPECT_EQ(rows, (std::vector<QString>{"meta_facebook_page_info_id=page-1", "meta_facebook_page_info_category=Boutique de vêtements",
                                          "meta_facebook_page_info_username=@boutique.awa",
                                          "meta_facebook_page_info_website=https://awa.test (opens)"}));
}

TEST_P(MetaPageInfoTest, CountsAndIntegersFollowTheirRules) {
    // Below 1000 the number is shown as it is; above, it is divided and rounded to one decimal, so
    // 1250 gives 1.25 and then "1.3k". The unit is chosen before rounding: 999999 is still under a
    // million, so it is divided by 1000, and 999.999 rounds to "1000.0k".
    const std::vector<std::pair<qint64, QString>> counts = {{0, "0"},           {999, "999"},         {1000, "1.0k"}, {1250, "1.3k"},
                                                            {999999, "1000.0k"}, {1000000, "1.0M"}, {2500000, "2.5M"}};
    for (const auto& [n, text] : counts) EXPECT_EQ(MetaFacebookPageInfoState::formatCount(n), text) << n;
    // An unknown count shows a dash, where a known zero shows "0".
    EXPECT_EQ(MetaFacebookPageInfoState::countText(std::nullopt), "—");
    EXPECT_EQ(MetaFacebookPageService::asInt(Value(qint64(42))), 42);
    EXPECT_EQ(MetaFacebookPageService::asInt(Value("1200")), 1200) << "a text of digits counts";
    // A fraction is refused, not cut down to 12; likewise the text below is refused as a whole
    // although it starts with digits.
    EXPECT_EQ(MetaFacebookPageService::asInt(Value(12.5)), std::nullopt);
    EXPECT_EQ(MetaFacebookPageService::asInt(Value("12 abonnés")), std::nullopt);
    EXPECT_EQ(MetaFacebookPageService::asInt(Value()), std::nullopt);

    // Through the whole path: a text "fan_count" and a followers count of its own.
    connect(true, false);
    // The likes come as text and the followers as a number; both must reach the result as
    // integers, and 999 must not be replaced by the likes.
    details({{"fan_count", "1000000"}, {"followers_count", 999}});
    const MetaFacebookPageInfoResult r = fetch();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info->fanCount, 1000000);
    EXPECT_EQ(r.info->followersCount, 999);
}

// The failure key stays the same whatever the page answers; what varies is whether its message is
// fit to show as detail. A message is kept if it is short, readable and free of the word
// "exception".
TEST_P(MetaPageInfoTest, ARefusalShowsFacebooksShortMessageOnly) {
    connect(true, false);
    // Sits exactly on the length limit. With one more letter the message is dropped whole, not
    // shortened to 180.
    const QString at180(180, QChar('a'));
    struct Case {
        const char* name;
        QByteArray body;
        // Empty means that no detail is expected, which differs from an empty text.
        std::optional<QString> detail;
    };
    // The exception case is well under the length limit and written in mixed case, so it is the
    // word that hides it, whatever its case.
    const std::vector<Case> cases = {
        {"180 characters", QByteArray(R"({"error":{"message":")") + at180.toUtf8() + R"(","code":100}})", at180},
        {"181 characters", QByteArray(R"({"error":{"message":")") + at180.toUtf8() + R"(b","code":100}})", std::nullopt},
        {"an exception", R"({"error":{"message":"(#100) GraphMethodEXCEPTION raised","code":100}})", std::nullopt},
        {"trimmed", R"({"error":{"message":"  Page introuvable  ","code":803}})", QString("Page introuvable")},
        {"not JSON", "<html>Bad gateway</html>", std::nullopt},
        {"no message", R"({"error":{"code":1}})", std::nullopt},
    };
    for (const Case& c : cases) {
        // One answer is queued for one fetch; a second request to the page in the same round would
        // find no scripted answer and break the pairing with the case.
        scriptPage(refused(400, c.body));
        const MetaFacebookPageInfoResult r = fetch();
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.messageKey, "meta_facebook_page_info_failed") << c.name;
        EXPECT_EQ(r.detail, c.detail) << c.name;
    }
    // A success whose body is not a JSON object is a failure without detail.
    scriptPage({200, "[1,2]"});
    const MetaFacebookPageInfoResult notAnObject = fetch();
    EXPECT_EQ(notAnObject.messageKey, "meta_facebook_page_info_failed");
    EXPECT_EQ(notAnObject.detail, std::nullopt);

    // The sheet's text: the message, then the detail on its own line.
    scriptPage(refused(400, R"({"error":{"message":"Page introuvable","code":803}})"));
    RecordingBrowserLauncher browser;
    MetaFacebookPageInfoState state(*service, browser, shop());
    state.refresh();
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }, "the refusal"));
    // After a failure the state holds an error and no page information.
    EXPECT_FALSE(state.info());
    EXPECT_EQ(state.error(), tr("meta_facebook_page_info_failed") + "\nPage introuvable");
}

// The name is settled in this order: the answered one, trimmed and not blank; else the stored one;
// else the page id. The steps below share one settings document, so each of them starts from what
// the previous one left.
TEST_P(MetaPageInfoTest, ThePageNameIsStoredTrimmedAndOnlyWhenItChanged) {
    // No name answered and none stored: the page is named by its id, and that id is kept.
    connect(true, false, Map{{"facebook_page_name", Value()}});
    // With the stored name null as well, the id is the one name left.
    graph.pages.front().name.clear();
    MetaFacebookPageInfoResult r = fetch();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info->name, "page-1");
    // The save may land after the fetch has returned, so the store is polled instead of read once.
    EXPECT_TRUE(waitUntil([&] { return storedName() == "page-1"; }, "the id kept as the page name"));

    // Blanks around the same name: nothing written.
    connect(true, false);
    graph.pages.front().name = "  Boutique Awa ";
    seed("social_commerce/sa", stored("social_commerce/sa"));
    // The whole document is kept for comparison, so a write that touched some other field would
    // show as well.
    const Map before = stored("social_commerce/sa");
    r = fetch();
    ASSERT_TRUE(r.ok);
    // A write that must not happen gives nothing to wait for; posted work is run first, so that a
    // late save would be caught.
    settlePosted();
    EXPECT_EQ(stored("social_commerce/sa"), before) << "a name differing only by blanks is not saved again";

    // A new name: stored trimmed. No name answered but one stored: the stored one shows.
    graph.pages.front().name = " Awa Mode ";
    r = fetch();
    EXPECT_TRUE(waitUntil([&] { return storedName() == "Awa Mode"; }, "the new name stored"));
    graph.pages.front().name.clear();
    r = fetch();
    // " Awa Mode " was stored without its blanks, and that stored form is what comes back here.
    EXPECT_EQ(r.info->name, "Awa Mode");
    details({{"name", "   "}});
    r = fetch();
    EXPECT_EQ(r.info->name, "Awa Mode") << "a blank name reads as none";
}

// Checks the conditions that stop a fetch early, from the missing shop to the missing token. The
// count of requests is read after the first four, so it covers them together.
TEST_P(MetaPageInfoTest, WhatCannotBeAskedIsSaidWithoutARequest) {
    Boutique noId = shop();
    noId.id.clear();
    EXPECT_EQ(await(service->fetchPageInfo(noId)).messageKey, "meta_setup_boutique_missing");
    EXPECT_EQ(fetch().messageKey, "meta_facebook_page_info_connect_required") << "no settings at all";
    seed("social_commerce/sa", Map{{"facebook_page_id", "page-1"}});
    EXPECT_EQ(fetch().messageKey, "meta_facebook_page_info_connect_required") << "a page id with neither token";
    // A token is present this time, so it is the blank page id that stops the fetch: blanks count
    // as no id.
    seed("social_commerce/sa", Map{{"facebook_page_id", "  "}, {"facebook_page_access_token", "page-token-1"}});
    EXPECT_EQ(fetch().messageKey, "meta_facebook_page_info_connect_required");
    EXPECT_TRUE(graph.seen.empty());

    // The user token refused everywhere and no cached page token: the page token fails.
    connect(false, true);
    graph.refuseUserToken = true;
    // Without a cached page token the service must first obtain one through the user token, and
    // that step fails here.
    const MetaFacebookPageInfoResult noToken = fetch();
    EXPECT_EQ(noToken.messageKey, "social_facebook_carousel_page_token_failed");
    // The information request would be another GET on the same page; a count of two shows that it
    // was not sent.
    EXPECT_EQ(graph.count("GET", "page-1"), 2) << "only the token look-ups";
    EXPECT_EQ(graph.tokenLeaks, 0);
}

// Breaks the path in two places, first between device and back end, then between back end and
// Facebook, and expects the same key for both. A back end that answers with a refusal has been
// reached, so it must give the other key.
TEST_P(MetaPageInfoTest, AnUnreachableBackEndOrFacebookIsANetworkError) {
    connect(true, false);
    // The base address is static and thus shared with later tests; it is put back before the
    // result is checked.
    const QString kept = server->apiBaseUrl();
    ApiService::setBaseUrl("http://127.0.0.1:9/api/");
    const MetaFacebookPageInfoResult away = fetch();
    ApiService::setBaseUrl(kept);
    EXPECT_EQ(away.messageKey, "meta_facebook_page_info_network");
    // Facebook out of the back end's reach.
    world.setSetting(platform::Setting::metaGraphApiHost, "http://127.0.0.1:9");
    EXPECT_EQ(fetch().messageKey, "meta_facebook_page_info_network");
    // A refusal of the back end itself is no network error.
    world.setSetting(platform::Setting::metaGraphApiHost, graph.host());
    ApiCallableFunctions asReader(world.http(), [this]() -> QCoro::Task<QString> { co_return tokenFor(reader); });
    MetaFunctionsCaller readerCaller(asReader);
    MetaFacebookPageService readers(readerCaller, *settings);
    EXPECT_EQ(await(readers.fetchPageInfo(shop())).messageKey, "meta_facebook_page_info_failed");

    // The code is "internal" in all four, so the text alone decides; "TIMED OUT" shows that case
    // is ignored.
    const std::vector<std::pair<QString, bool>> texts = {{"SocketException: Connection refused", true}, {"Operation TIMED OUT", true},
                                                         {"Failed host lookup: graph", true},         {"permission-denied", false}};
    for (const auto& [text, network] : texts)
        EXPECT_EQ(MetaFacebookPageService::isNetworkError(CallableError("internal", text)), network) << text.toStdString();
    // A transport error counts by its type: "no reply" holds none of the phrases above.
    EXPECT_TRUE(MetaFacebookPageService::isNetworkError(CallableTransportError("no reply")));
}

// An unusable address and a desktop that refuses both return false, but the signal is sent for the
// second alone. No page is loaded here, since opening an address does not depend on one.
TEST_P(MetaPageInfoTest, OnlyWebAddressesAreHandedToTheBrowser) {
    RecordingBrowserLauncher browser;
    MetaFacebookPageInfoState state(*service, browser, shop());
    int refusals = 0;
    QObject::connect(&state, &MetaFacebookPageInfoState::openFailed, [&] { ++refusals; });
    // In turn: no address, blanks, two schemes that are not web ones, a host without a scheme, and
    // a scheme without a host.
    for (const std::optional<QString> url : {std::optional<QString>(), std::optional<QString>("   "), std::optional<QString>("file:///etc/passwd"),
                                             std::optional<QString>("javascript:alert(1)"), std::optional<QString>("awa.test"),
                                             std::optional<QString>("https://")})
        EXPECT_FALSE(state.openUrl(url)) << url.value_or("none").toStdString();
    EXPECT_TRUE(browser.opened.empty()) << "a header without link, or a website on this machine, opens nothing";
    EXPECT_EQ(refusals, 0);
    // Blanks around an address are removed before it is opened, as the first recorded URL shows
    // below.
    EXPECT_TRUE(state.openUrl(QString(" https://facebook.test/boutique.awa ")));
    EXPECT_TRUE(state.openUrl(QString("http://awa.test")));
    ASSERT_EQ(browser.opened.size(), 2u);
    EXPECT_EQ(browser.opened[0], QUrl("https://facebook.test/boutique.awa"));
    // The desktop refused: the sheet is told, to show its toast.
    browser.answer = false;
    // An address of a kind accepted above; what changed is the browser's answer, and the refusal
    // count goes from 0 to 1.
    EXPECT_FALSE(state.openUrl(QString("https://facebook.test/p1")));
    EXPECT_EQ(refusals, 1);
}

// The settings are read before anything is asked of the page, so a failure there must still reach
// the sheet. Otherwise `loading()` would stay true and the spinner would turn on.
TEST_P(MetaPageInfoTest, AFailedSettingsReadEndsTheSpinnerWithTheFailure) {
    // A stored date of the wrong kind: the settings cannot be read.
    seed("social_commerce/sa", Map{{"facebook_page_id", "page-1"}, {"facebook_page_access_token", "page-token-1"}, {"last_meta_sync_at", "not a date"}});
    RecordingBrowserLauncher browser;
    MetaFacebookPageInfoState state(*service, browser, shop());
    state.refresh();
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }, "the failed read"));
    ASSERT_TRUE(state.error());
    // Only the start is compared, because a detail may follow the message.
    EXPECT_TRUE(state.error()->startsWith(tr("meta_facebook_page_info_failed")));
    EXPECT_TRUE(graph.seen.empty());
}

TEST_P(MetaPageInfoTest, AnAnswerAfterTheSheetClosedTouchesNothing) {
    connect(true, false);
    RecordingBrowserLauncher browser;
    // Held by pointer so that it can be destroyed in the middle of a read.
    auto state = std::make_unique<MetaFacebookPageInfoState>(*service, browser, shop());
    int changes = 0;
    QObject::connect(state.get(), &MetaFacebookPageInfoState::changed, [&] { ++changes; });
    state->refresh();
    // The first call announces the start of the read once; the second finds it running and
    // announces nothing.
    state->refresh();
    EXPECT_EQ(changes, 1) << "a refresh while a read runs starts none";
    state.reset();
    // Proves that the read went on without the sheet, so there really is an answer to come back.
    ASSERT_TRUE(waitUntil([&] { return graph.count("GET", "page-1") == 1; }, "the page asked"));
    // Leaves time for that answer to arrive; a callback into the destroyed state would show up
    // here.
    settleFor(200);
    EXPECT_EQ(changes, 1);
}

// Repeats the tests above for each engine that `testEngines()` returns.
INSTANTIATE_TEST_SUITE_P(Engines, MetaPageInfoTest, ::testing::ValuesIn(testEngines()), engineName);

}  // namespace
