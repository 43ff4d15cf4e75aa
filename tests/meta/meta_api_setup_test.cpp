// The Meta set-up sheet's and status card's states against the Graph stand-in behind the back
// end: the status read from the settings' markers, the two-step connection, closing mid-flow,
// the disconnection and a status that cannot be loaded.
#include "meta/meta_api_setup_service.h"
#include "meta/meta_api_setup_sheet_state.h"
#include "meta/meta_api_status_card_state.h"
#include "meta_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

using Pages = QList<MetaFacebookOAuthPageOption>;

// Runs `before` at the moment the chooser is asked, which lets a test act in the middle of the
// connection, then answers with the given page id or with nothing for a cancelled choice. As a
// free coroutine it keeps its parameters in its own frame; a coroutine lambda would depend on its
// closure staying alive.
QCoro::Task<std::optional<QString>> masPick(std::optional<QString> pick, std::function<void()> before) {
    if (before) before();
    co_return pick;
}
QCoro::Task<bool> masAnswer(bool yes) { co_return yes; }
// Plays a set-up sheet that reports one change and then closes. The count goes through a pointer,
// so the caller's variable must outlive the task.
QCoro::Task<void> masSheet(std::function<void()> changed, int* opened) {
    ++*opened;
    changed();
    co_return;
}

// A back end that cannot be reached.
class UnreachableCallable : public CallableFunctions {
public:
    QCoro::Task<docdb::Map> call(QString, docdb::Map) override {
        throw std::runtime_error("back end unreachable");
        // Never reached, but needed: co_return makes this function a coroutine, so the exception
        // is kept in the task and comes out where the caller awaits it instead of at the call
        // itself.
        co_return docdb::Map{};
    }
};

// Adds the browser, sign-in and set-up services to the shared Meta fixture, and counts what the
// sheet reports back. `changes` goes up with each change callback, and `confirm` is the answer
// given to the disconnection question.
class MetaApiSetupTest : public MetaFixture {
protected:
    void SetUp() override {
        // The base must run first, because the services below are built from the objects it
        // provides. After that the order follows the references: the launcher goes into the
        // sign-in service, and that one into the set-up service.
        MetaFixture::SetUp();
        launcher = std::make_unique<MetaOAuthLauncher>(browser);
        oauth = std::make_unique<MetaFacebookOAuthService>(*caller, docdb::Database(db), *launcher, foreground, world.clock);
        setup = std::make_unique<MetaApiSetupService>(docdb::Database(db), &world.guard(), *settings, *carousel, *instagram, *oauth);
        feedback = std::make_shared<RecordingMetaFeedback>();
    }
    // Builds a sheet whose chooser answers `pick`. Passing nullopt stands for a cancelled chooser,
    // and `beforePick` runs just before the answer is given.
    std::unique_ptr<MetaApiSetupSheetState> sheet(Boutique s = shop(), std::optional<QString> pick = QStringLiteral("page-1"),
                                                  std::function<void()> beforePick = {}) {
        // The chooser captures its values by copy, since it is called long after this function has
        // returned. It needs no `this`, because `offeredCount` is static. The confirmation reads
        // `confirm` only when asked, so a test can change the answer on a sheet that already
        // exists.
        MetaApiSetupSheetState::Ports ports{[pick, beforePick](Pages pages) {
                                                 offeredCount += int(pages.size());
                                                 return masPick(pick, beforePick);
                                             },
                                             [this] { return masAnswer(confirm); }};
        return std::make_unique<MetaApiSetupSheetState>(MetaApiSetupSheetState::Services{*setup, *oauth, *instagram, feedback},
                                                        std::move(s), [this] { ++changes; }, std::move(ports));
    }
    int graphCalls() const { return int(graph.seen.size()); }

    // Members are destroyed in reverse order, so the services go before the browser and the
    // foreground object they refer to. Keep these two declared above the services.
    FollowingBrowser browser{world.http()};
    FakeForeground foreground;
    std::unique_ptr<MetaOAuthLauncher> launcher;
    std::unique_ptr<MetaFacebookOAuthService> oauth;
    std::unique_ptr<MetaApiSetupService> setup;
    std::shared_ptr<RecordingMetaFeedback> feedback;
    int changes = 0;
    bool confirm = true;
    static inline int offeredCount = 0;
};

TEST_P(MetaApiSetupTest, TheStatusReadsTheMarkersAndTestsOnlyWhatHasATokenOrAnAccount) {
    // A page id with neither marker: connected by its stored name, nothing asked of Facebook.
    connect(false, false);
    // Cleared after the arrangement, so that the later count covers only the requests made by
    // loading the status.
    graph.seen.clear();
    auto s = sheet();
    await(s->loadStatus());
    ASSERT_TRUE(s->status());
    EXPECT_EQ(*s->status(), (MetaApiSetupStatus{true, false, QString("Boutique Awa"), std::nullopt}));
    EXPECT_EQ(graphCalls(), 0);
    // With Facebook connected, Instagram becomes the step to do next, and its card is open.
    EXPECT_EQ(s->instagramChip(), MetaApiSetupSheetState::Chip::current);
    EXPECT_FALSE(s->instagramLocked());
    EXPECT_FALSE(s->loading());

    // A failing page test locks the Instagram card while the stored account is still tested.
    connect(true, false, Map{{"instagram_business_account_id", "ig-1"}, {"instagram_username", "ancien"}});
    // Queues one refusal for the page test, so the stored page counts as not connected although
    // its id and token are there.
    graph.scripted["GET page-1"].push_back({400, R"({"error":{"message":"Bad token","code":190}})"});
    graph.seen.clear();
    await(s->loadStatus());
    EXPECT_FALSE(s->facebookConnected());
    EXPECT_TRUE(s->instagramConnected()) << "the Instagram test ran anyway";
    EXPECT_EQ(s->facebookChip(), MetaApiSetupSheetState::Chip::current);
    EXPECT_EQ(s->instagramChip(), MetaApiSetupSheetState::Chip::done);
    // The lock follows Facebook alone: the Instagram card is locked even though its own chip says
    // done. The sheet is ready only when both are connected.
    EXPECT_TRUE(s->instagramLocked());
    EXPECT_FALSE(s->ready()) << "no all-ready box";
    EXPECT_FALSE(s->canConnectInstagram());

    // An empty shop id: the default status, read from nothing, and the connection does nothing.
    auto blank = sheet(Boutique::fromJson(QString(), Map{{"nom", "Sans id"}, {"entreprise", Map{{"id", "A"}}}}));
    graph.seen.clear();
    await(blank->loadStatus());
    EXPECT_EQ(*blank->status(), MetaApiSetupStatus{});
    // With no shop id the connection ends before the browser is opened, and without any message to
    // the user.
    await(blank->connectFacebook());
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_EQ(graphCalls(), 0);
    EXPECT_TRUE(feedback->shown.isEmpty());
}

TEST_P(MetaApiSetupTest, AConnectionLinksThePagesInstagramAccountWithoutAFurtherTap) {
    auto s = sheet();
    await(s->loadStatus());
    await(s->connectFacebook());
    // The order matters: the waiting notice is shown and closed before the first success. The
    // second success comes from the Instagram account found on the page, linked without another
    // question.
    EXPECT_EQ(feedback->shown, (QStringList{"wait", "closed", "success: " + T("meta_facebook_oauth_success"),
                                            "success: " + trParams("meta_setup_all_ok", {{"page", "Boutique Awa"}, {"instagram", "boutique.awa"}})}));
    // One change for the page and one for the Instagram account linked after it.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(s->ready());
    EXPECT_FALSE(s->busy());
    EXPECT_EQ(stored("social_commerce/sa").value("instagram_business_account_id"), Value("ig-1"));
}

TEST_P(MetaApiSetupTest, APageWithoutAnInstagramAccountGetsOneToastAndAnUnlockedCard) {
    // The page is still offered and connected, but the automatic link finds no account. That is no
    // error: there is no second message and no second change, and the card stays open for a manual
    // try.
    graph.pages[0].instagramId.clear();
    auto s = sheet();
    await(s->loadStatus());
    await(s->connectFacebook());
    EXPECT_EQ(feedback->shown, (QStringList{"wait", "closed", "success: " + T("meta_facebook_oauth_success")}));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(s->facebookConnected());
    EXPECT_FALSE(s->instagramConnected());
    EXPECT_FALSE(s->instagramLocked());
    EXPECT_TRUE(s->canConnectInstagram());
}

TEST_P(MetaApiSetupTest, ClosingTheSheetDuringTheFlowTouchesNothingAndCallsNothingBack) {
    // Declared before it is assigned because the callback captures it by reference. The callback
    // runs only during connectFacebook, when the pointer is already set.
    std::unique_ptr<MetaApiSetupSheetState> s;
    s = sheet(shop(), QStringLiteral("page-1"), [&s] { s->close(); });
    await(s->loadStatus());
    // Kept for comparison, since a connection that finishes after the sheet was closed must not
    // alter the status it last held.
    const std::optional<MetaApiSetupStatus> before = s->status();
    await(s->connectFacebook());
    EXPECT_EQ(feedback->last(), "success: " + T("meta_facebook_oauth_success")) << "the flow still finishes and says so";
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(s->status(), before);
    EXPECT_TRUE(s->connectingFacebook()) << "the closed sheet's state is left as it was";
    EXPECT_FALSE(stored("social_commerce/sa").contains("instagram_business_account_id")) << "no silent link followed";

    // A chooser cancelled ends the connection silently.
    feedback->shown.clear();
    // No page is picked here. Unlike the closed sheet above, this one is still open, so it must
    // drop its busy state when the flow ends.
    auto cancelled = sheet(shop(), std::nullopt);
    await(cancelled->loadStatus());
    await(cancelled->connectFacebook());
    EXPECT_TRUE(feedback->shown.isEmpty()) << "a cancelled choice says nothing";
    EXPECT_FALSE(cancelled->busy());
    EXPECT_EQ(changes, 0);
}

TEST_P(MetaApiSetupTest, AConfirmedDisconnectionClearsTheConnectionOnTheBackEnd) {
    // The catalogue id is planted beside the connection's fields to show later that the
    // disconnection leaves unrelated settings alone.
    connect(true, true, Map{{"instagram_business_account_id", "ig-1"}, {"instagram_username", "boutique.awa"}, {"meta_catalog_id", "cat-1"}});
    auto s = sheet();
    confirm = false;
    await(s->loadStatus());
    ASSERT_TRUE(s->ready());
    await(s->disconnectFacebook());
    EXPECT_TRUE(stored("social_commerce/sa").contains("facebook_page_id")) << "a refused confirmation changes nothing";
    confirm = true;
    // The same sheet is asked again with the answer changed to yes, so only this second call may
    // alter the stored settings.
    await(s->disconnectFacebook());
    // Read back from the store rather than from the sheet, so the check covers the back end's
    // work: the tokens, names, ids and marker are gone while the catalogue id remains.
    const Map left = stored("social_commerce/sa");
    for (const char* gone : {"facebook_page_id", "facebook_page_name", "facebook_page_access_token", "meta_facebook_user_access_token",
                             "instagram_business_account_id", "instagram_username", "facebook_page_access_token_set"})
        EXPECT_FALSE(left.contains(gone)) << gone;
    EXPECT_EQ(left.value("meta_catalog_id"), Value("cat-1"));
    EXPECT_EQ(feedback->last(), "success: " + T("meta_facebook_disconnect_success"));
    // Only the confirmed disconnection reports a change; the refused one reported none.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(s->facebookConnected());
    EXPECT_FALSE(s->instagramConnected());
}

TEST_P(MetaApiSetupTest, AStatusThatCannotBeLoadedEndsTheSpinnerWithItsText) {
    // The page token is needed here. A page without either marker is taken as connected from its
    // stored name, and then the unreachable back end would never be called.
    connect(true, false);
    UnreachableCallable unreachable;
    MetaFunctionsCaller deadCaller(unreachable);
    // Only this service goes through the dead caller. The settings, Instagram and sign-in services
    // are the working ones, so the failure can come only from the page test.
    FacebookCarouselService deadCarousel(deadCaller, docdb::Database(db), *settings, *presence, *analytics, world.clock);
    MetaApiSetupService dead(docdb::Database(db), &world.guard(), *settings, deadCarousel, *instagram, *oauth);
    MetaApiSetupSheetState s({dead, *oauth, *instagram, feedback}, shop(), {}, {});
    await(s.loadStatus());
    EXPECT_FALSE(s.loading());
    ASSERT_TRUE(s.loadError());
    EXPECT_EQ(*s.loadError(), "back end unreachable") << "the failure's own words, no raw prefix";
    EXPECT_TRUE(s.canConnectFacebook()) << "the sheet stays usable";

    // The card gets the same failing service, and must likewise leave its loading state and enable
    // its buttons again.
    MetaApiStatusCardState card(dead, shop(), {}, {});
    EXPECT_TRUE(card.loading()) << "the first frame shows the card loading";
    await(card.load());
    EXPECT_FALSE(card.loading());
    EXPECT_TRUE(card.loadError());
    EXPECT_TRUE(card.buttonsEnabled());
    EXPECT_EQ(card.badgeText(), T("meta_setup_badge_unavailable")) << "the badge never waits for ever";
}

TEST_P(MetaApiSetupTest, AnInstallationWithoutMetaSaysSoOnTheCard) {
    // A page stored, but the installation has no Graph host: the back end's refusal is marked.
    world.setSetting(platform::Setting::metaGraphApiHost, QString());
    connect(true, false);
    MetaApiStatusCardState card(*setup, shop(), {}, {});
    await(card.load());
    ASSERT_TRUE(card.loadError());
    EXPECT_EQ(*card.loadError(), T("meta_facebook_oauth_not_configured"));
    // Tells this case apart from an ordinary failure: the badge reads "not configured" here, where
    // an unreachable back end gives "unavailable".
    EXPECT_TRUE(card.notConfigured());
    EXPECT_EQ(card.badgeText(), T("meta_setup_badge_not_configured"));
}

TEST_P(MetaApiSetupTest, TheStatusCardSaysWhatIsConnectedInEachState) {
    // One state of the card: `arrange` prepares the settings and the scripted answers, and the
    // rest is what the card must show. The two rows are compared only when `rows` is true, so
    // their values in the first case are placeholders.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
        bool rows;
        MetaApiStatusCardState::Row facebook;
        MetaApiStatusCardState::Row instagram;
        bool pageInfo;
        QString badge;
        QString main;
    };
    // When the page test fails, the row keeps the stored page name but is not connected, and the
    // page information is hidden. When the page has no stored name, the row falls back to
    // "Facebook" and still counts as connected.
    const std::vector<Case> cases{
        {"nothing connected", [] {}, "meta_setup_card_facebook_pending", false, {false, "Facebook"}, {false, "Instagram"}, false,
         T("meta_setup_badge_facebook_missing"),
         "meta_setup_card_connect_facebook"},
        {"only Instagram",
         [this] {
             connect(true, false, Map{{"instagram_business_account_id", "ig-1"}});
             graph.scripted["GET page-1"].push_back({400, R"({"error":{"message":"Bad token","code":190}})"});
         },
         "meta_setup_card_facebook_pending", true, {false, "Boutique Awa"}, {true, "@boutique.awa"}, false, T("meta_setup_badge_facebook_missing"),
         "meta_setup_card_connect_facebook"},
        {"Facebook with an empty page name", [this] { seed("social_commerce/sa", Map{{"facebook_page_id", "page-1"}}); },
         "meta_setup_card_instagram_pending", true, {true, "Facebook"}, {false, "Instagram"}, true, T("meta_setup_badge_instagram_missing"),
         "meta_setup_card_continue"},
        {"everything ready",
         [this] { connect(true, false, Map{{"instagram_business_account_id", "ig-1"}}); },
         "meta_setup_card_ready", true, {true, "Boutique Awa"}, {true, "@boutique.awa"}, true, "OK", "meta_setup_card_edit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the settings are emptied first; otherwise a page or an
        // account from the case before would remain.
        seed("social_commerce/sa", Map{});
        c.arrange();
        int opened = 0, cardChanges = 0;
        MetaApiStatusCardState card(*setup, shop(), [&cardChanges] { ++cardChanges; },
                                    [&opened](std::function<void()> changed) { return masSheet(std::move(changed), &opened); });
        // Before the first load the card offers the connection as its main action, but keeps its
        // buttons disabled.
        EXPECT_EQ(card.mainLabelKey(), "meta_setup_card_connect_facebook");
        EXPECT_FALSE(card.buttonsEnabled());
        await(card.load());
        EXPECT_EQ(card.messageKey(), c.message);
        EXPECT_EQ(card.showsAccountRows(), c.rows);
        if (c.rows) {
            EXPECT_EQ(card.facebookRow().connected, c.facebook.connected);
            EXPECT_EQ(card.facebookRow().text, c.facebook.text);
            EXPECT_EQ(card.instagramRow().connected, c.instagram.connected);
            EXPECT_EQ(card.instagramRow().text, c.instagram.text);
        }
        EXPECT_EQ(card.showsPageInfo(), c.pageInfo);
        EXPECT_EQ(card.badgeText(), c.badge);
        EXPECT_EQ(card.mainLabelKey(), c.main);
        EXPECT_TRUE(card.buttonsEnabled());

        // A reload that asks the back end hides the rows but keeps the page's information
        // button, disabled.
        if (c.badge == "OK") {
            // Started but not awaited, so the lines below see the card in the middle of its
            // reload. The task is awaited at the end, before the card is used again.
            auto reloading = card.load();
            EXPECT_TRUE(card.loading());
            EXPECT_FALSE(card.showsAccountRows());
            EXPECT_TRUE(card.showsPageInfo());
            EXPECT_FALSE(card.buttonsEnabled());
            await(std::move(reloading));
        }

        // The sheet's change reloads and tells the embedder; its closing reloads once more.
        await(card.openSetup());
        EXPECT_EQ(opened, 1);
        // The sheet's reported change reaches the embedder once; the reload that follows its
        // closing is not reported as another.
        EXPECT_EQ(cardChanges, 1);
        // The card is local to the loop, so its remaining reloads must end before it is destroyed.
        ASSERT_TRUE(waitUntil([&] { return !card.loading(); }, "the card's reloads"));
    }
}

}  // namespace

// Runs each of these tests once for every engine in testEngines(), and engineName supplies the
// suffix that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, MetaApiSetupTest, ::testing::ValuesIn(testEngines()), engineName);
