// The social hub's state without its widgets: what each section loads and when, the loads kept
// once per reload, the silent failures, the export and the shop share.
#include "social/presence_en_ligne_page_state.h"
#include "social/social_hub_section.h"
#include "social_hub_fake_data.h"
#include "support/wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The least a hub needs: an id, a name and a company id. Passing an empty id gives the shop
// without analytics.
Boutique hubShop(const QString& id = QStringLiteral("B1")) {
    return Boutique::fromJson(id, docdb::Map{{"nom", "Boutique Kaloum"}, {"entreprise", docdb::Map{{"id", "E1"}}}});
}

// The tests run on fake data that counts its calls, so they can tell what was loaded as well as
// what is shown. A test changes data between two loads to make the second answer differ from the
// first.
class PresenceEnLigneStateTest : public ::testing::Test {
protected:
    // A state started at a section and waited for until its loads settle.
    std::unique_ptr<PresenceEnLignePageState> started(std::optional<SocialHubSection> section, const QString& shopId = "B1") {
        auto state = std::make_unique<PresenceEnLignePageState>(data, hubShop(shopId), section);
        state->start();
        settle(*state);
        return state;
    }
    // Waits for both flags: loading() covers the status part and sectionLoading() the lists of the
    // section. Waiting for one alone would let a test read its counters while the other load is
    // still running.
    static void settle(const PresenceEnLignePageState& state) {
        EXPECT_TRUE(waitUntil([&] { return !state.loading() && !state.sectionLoading(); }, "the hub's loads"));
    }
    SocialHubFakeData data;
};

// The order is part of the contract, so the names are compared as one list. Route texts are
// trimmed and read whatever their case; an empty or unknown text falls back on the overview, so a
// wrong route still opens the hub.
TEST(SocialHubSectionTest, RouteTextsReadIntoTheEightSectionsInOrder) {
    using S = SocialHubSection;
    const auto& all = SocialHubSections::all();
    ASSERT_EQ(all.size(), 8u);
    QStringList names;
    for (S s : all) names << SocialHubSections::name(s);
    EXPECT_EQ(names, (QStringList{"overview", "share", "promotions", "meta", "campaigns", "referral", "calendar", "analytics"}));
    EXPECT_EQ(SocialHubSections::labelKey(S::calendar), "social_hub_menu_calendar");
    struct Case {
        QString text;
        S expected;
    };
    for (const Case& c : std::vector<Case>{{"meta", S::meta}, {" Meta ", S::meta}, {"analytics", S::analytics}, {"", S::overview},
                                           {"facebook", S::overview}})
        EXPECT_EQ(SocialHubSections::fromName(c.text), c.expected) << c.text.toStdString();
}

TEST_F(PresenceEnLigneStateTest, OpenedAtMetaLoadsTheStatusWithoutProductsOrPromotions) {
    data.unshared = SocialHubFakeData::products(2);
    auto state = started(SocialHubSection::meta);
    EXPECT_EQ(state->section(), SocialHubSection::meta);
    ASSERT_TRUE(state->status());
    // The count follows the two unshared products given above.
    EXPECT_EQ(state->status()->unsharedCount, 2);
    EXPECT_EQ(data.statusCalls, 1);
    EXPECT_EQ(data.unsharedCalls, 1);
    // The meta section shows neither list, so opening the hub there must not pay for them.
    EXPECT_EQ(data.publishedCalls, 0);
    EXPECT_EQ(data.promotionsCalls, 0);
    EXPECT_FALSE(state->productsLoaded());
    EXPECT_FALSE(state->promotionsLoaded());
}

TEST_F(PresenceEnLigneStateTest, StatusAndUnsharedProductsLoadTogetherAndSetTheCount) {
    // The delay keeps the status unanswered long enough to see whether the other load has begun in
    // the meantime.
    data.delayMs = 20;
    // 3 of the first 8 published products not shared from this device.
    data.unshared = SocialHubFakeData::products(3, "U");
    auto state = std::make_unique<PresenceEnLignePageState>(data, hubShop());
    // True before start() is called, so a page built first and started later never shows an empty
    // hub as if it were loaded.
    EXPECT_TRUE(state->loading()) << "loading from the start";
    state->start();
    settle(*state);
    // The fake notes how many unshared loads had begun when the status answered. Run one after the
    // other, the two loads would leave 0 here.
    EXPECT_EQ(data.unsharedStartedAtStatus, 1) << "the unshared load started before the status answered";
    ASSERT_TRUE(state->status());
    EXPECT_EQ(state->status()->unsharedCount, 3);
    EXPECT_EQ(state->unsharedProducts().size(), 3u);
    EXPECT_EQ(state->section(), SocialHubSection::overview);
}

TEST_F(PresenceEnLigneStateTest, EachSectionLoadsOnlyWhatItShows) {
    using S = SocialHubSection;
    struct Case {
        S section;
        int published, promotions, names;
    };
    // Share and calendar need both lists, campaigns only the promotions, analytics only the
    // product names. The other four ask for none of these three.
    for (const Case& c : std::vector<Case>{{S::overview, 0, 0, 0},
                                           {S::share, 1, 1, 0},
                                           {S::promotions, 0, 0, 0},
                                           {S::meta, 0, 0, 0},
                                           {S::campaigns, 0, 1, 0},
                                           {S::referral, 0, 0, 0},
                                           {S::calendar, 1, 1, 0},
                                           {S::analytics, 0, 0, 1}}) {
        // New data for each row, so that the counters start from zero. It is declared before the
        // state and therefore outlives it, as the state works on it until the end of the row.
        SocialHubFakeData fresh;
        fresh.names = {{"P1", "Riz"}};
        PresenceEnLignePageState state(fresh, hubShop(), c.section);
        state.start();
        settle(state);
        const std::string name = SocialHubSections::name(c.section).toStdString();
        EXPECT_EQ(fresh.publishedCalls, c.published) << name;
        EXPECT_EQ(fresh.promotionsCalls, c.promotions) << name;
        EXPECT_EQ(fresh.namesCalls, c.names) << name;
    }
}

TEST_F(PresenceEnLigneStateTest, TheShareSectionLoadsItsListsOncePerReload) {
    data.published = SocialHubFakeData::products(5);
    data.promotionList = {SocialPromotion{}};
    auto state = started(std::nullopt);
    state->selectSection(SocialHubSection::share);
    settle(*state);
    ASSERT_TRUE(state->productsLoaded());
    ASSERT_TRUE(state->promotionsLoaded());
    EXPECT_EQ(state->publishedProducts().size(), 5u);
    // Leaves the share section, comes back, then goes to the calendar, which needs the same two
    // lists. Both counters must stay at 1, since what is loaded counts for the whole hub and not
    // for one section.
    state->selectSection(SocialHubSection::overview);
    state->selectSection(SocialHubSection::share);
    state->selectSection(SocialHubSection::calendar);
    settle(*state);
    EXPECT_EQ(data.publishedCalls, 1);
    EXPECT_EQ(data.promotionsCalls, 1);

    // Six products in place of five, to tell a real reload from the list kept in memory.
    data.published = SocialHubFakeData::products(6);
    auto refreshing = state->refreshAll();
    // This wait only means something if refreshAll() has raised a loading flag by the time it
    // returns; otherwise settle() would find nothing to wait for.
    settle(*state);
    EXPECT_EQ(data.statusCalls, 2);
    EXPECT_EQ(data.publishedCalls, 2) << "a reload loads the current section's lists again";
    EXPECT_EQ(data.promotionsCalls, 2);
    EXPECT_EQ(state->publishedProducts().size(), 6u);
}

TEST_F(PresenceEnLigneStateTest, ChoosingTheShownSectionAgainDoesNothing) {
    auto state = started(SocialHubSection::share);
    QSignalSpy spy(state.get(), &PresenceEnLignePageState::sectionChanged);
    state->selectSection(SocialHubSection::share);
    // The shown section gives no signal and no new load, so a second tap on the same menu entry
    // costs nothing.
    EXPECT_EQ(spy.count(), 0);
    state->selectSection(SocialHubSection::referral);
    EXPECT_EQ(spy.count(), 1);
    // Read without waiting: the section changes inside selectSection(), and its lists follow
    // later.
    EXPECT_EQ(state->section(), SocialHubSection::referral) << "shown at once";
}

// The export cannot count on the share section having been opened. It loads the published products
// itself when they are not there yet, and leaves them loaded for whoever needs them next.
TEST_F(PresenceEnLigneStateTest, ExportBeforeTheShareSectionLoadsTheProductsFirst) {
    data.published = SocialHubFakeData::products(4);
    auto state = started(std::nullopt);
    ASSERT_EQ(data.publishedCalls, 0);
    QSignalSpy failed(state.get(), &PresenceEnLignePageState::failed);
    auto exporting = state->exportCatalog();
    // The products have to be read before the catalogue can be handed over, so the checks below
    // come after this call and not straight after exportCatalog().
    ASSERT_TRUE(waitUntil([&] { return data.catalogCalls == 1; }, "the catalogue handed over"));
    EXPECT_EQ(data.publishedCalls, 1);
    EXPECT_EQ(data.exported.size(), 4u);
    EXPECT_EQ(failed.count(), 0);
    // Loaded now: a second export reads nothing more.
    auto again = state->exportCatalog();
    ASSERT_TRUE(waitUntil([&] { return data.catalogCalls == 2; }, "the second export"));
    EXPECT_EQ(data.publishedCalls, 1);
}

TEST_F(PresenceEnLigneStateTest, ExportWithoutPublishedProductsShowsTheEmptyCatalogueError) {
    auto state = started(std::nullopt);
    QSignalSpy failed(state.get(), &PresenceEnLignePageState::failed);
    auto exporting = state->exportCatalog();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, "the error toast"));
    // The signal carries the kind of message first and its translation key second. An empty list
    // stops the export here, before the catalogue is asked for.
    EXPECT_EQ(failed.at(0).at(0).toString(), "error");
    EXPECT_EQ(failed.at(0).at(1).toString(), "social_catalog_empty");
    EXPECT_EQ(data.catalogCalls, 0);
}

// A failed reload must leave on screen what was there and yet not count as loaded. The three
// counted product loads are the first visit, the failed reload and the new try at the end.
TEST_F(PresenceEnLigneStateTest, FailedLoadsAreSilentAndKeepWhatWasShown) {
    data.unshared = SocialHubFakeData::products(2, "U");
    data.published = SocialHubFakeData::products(3);
    auto state = started(SocialHubSection::share);
    ASSERT_TRUE(state->status());
    // A copy, because the reload may replace the status held by the state.
    const SocialPresenceStatus before = *state->status();
    QSignalSpy failed(state.get(), &PresenceEnLignePageState::failed);

    data.failStatus = true;
    data.failProducts = true;
    // Emptied so that an answer taken by mistake would show: the list would fall from 2 to 0.
    data.unshared.clear();
    auto refreshing = state->refreshAll();
    settle(*state);
    ASSERT_TRUE(state->status());
    EXPECT_EQ(state->status()->unsharedCount, before.unsharedCount);
    EXPECT_EQ(state->unsharedProducts().size(), 2u) << "the previous list kept";
    EXPECT_EQ(state->publishedProducts().size(), 3u) << "the previous list kept";
    // The flag says whether a load is still owed, not whether there is something to show: it is
    // false here while three products stay visible.
    EXPECT_FALSE(state->productsLoaded()) << "tried again on the next visit";
    EXPECT_TRUE(state->promotionsLoaded()) << "the promotions' own load stands";
    EXPECT_EQ(failed.count(), 0) << "no message";

    data.failProducts = false;
    // The detour through the overview is needed, as choosing the section already shown does
    // nothing and would not start the new try.
    state->selectSection(SocialHubSection::overview);
    state->selectSection(SocialHubSection::share);
    settle(*state);
    EXPECT_TRUE(state->productsLoaded());
    EXPECT_EQ(data.publishedCalls, 3);
}

TEST_F(PresenceEnLigneStateTest, AFirstFailedStatusLeavesNoStatusButStillLoadsTheSection) {
    data.failStatus = true;
    data.published = SocialHubFakeData::products(2);
    auto state = started(SocialHubSection::share);
    // With no earlier status to keep, status() stays empty, so readers must test it before use.
    // The loading flag still has to fall, or the page would wait for ever.
    EXPECT_FALSE(state->status());
    EXPECT_FALSE(state->loading());
    EXPECT_TRUE(state->productsLoaded()) << "offline the count fails; the lists still read";
}

TEST_F(PresenceEnLigneStateTest, AShopWithoutIdHasNoAnalytics) {
    data.names = {{"P1", "Riz"}};
    // Analytics is asked for by the route but the shop has no id: the section is not shown and the
    // product names are not requested. The second state differs only by its id and gets both.
    auto state = started(SocialHubSection::analytics, QString());
    EXPECT_FALSE(state->showsAnalytics());
    EXPECT_EQ(data.namesCalls, 0);
    auto named = started(SocialHubSection::analytics);
    EXPECT_TRUE(named->showsAnalytics());
    EXPECT_EQ(named->productNames().value("P1"), "Riz");
}

TEST_F(PresenceEnLigneStateTest, SharingTheShopReloadsTheStatus) {
    auto state = started(std::nullopt);
    // Set after the first load, so the three completed steps can only come from the reload that
    // follows the share.
    data.status = SocialHubFakeData::statusOf({true, true, false, true, false});
    auto sharing = state->shareShop(QStringLiteral("copy"));
    // The second call alone would not do: it is counted before its answer has necessarily reached
    // the state, hence the wait for loading() as well.
    ASSERT_TRUE(waitUntil([&] { return data.statusCalls == 2 && !state->loading(); }, "the status reloaded"));
    EXPECT_EQ(data.shareSources, QStringList{"copy"});
    EXPECT_EQ(state->status()->completedSteps(), 3);
}

TEST_F(PresenceEnLigneStateTest, AStateGoneWhileLoadingStopsQuietly) {
    // Long enough for the state to be destroyed while its first loads are still pending.
    data.delayMs = 30;
    auto state = std::make_unique<PresenceEnLignePageState>(data, hubShop(), SocialHubSection::share);
    state->start();
    state.reset();
    // The value is below zero until the status has answered, so this waits for the answer to come
    // back to a state that no longer exists.
    ASSERT_TRUE(waitUntil([&] { return data.unsharedStartedAtStatus >= 0; }, "the status answered after the state went"));
    test_wait::turn();
    // The share section would have gone on to load the published products. A zero shows that the
    // pending work saw the state was gone and did not continue.
    EXPECT_EQ(data.publishedCalls, 0) << "nothing more was started";
}

// Three of the four first actions need the shop's public address. Without one, only publishing
// products is offered.
TEST_F(PresenceEnLigneStateTest, WithoutAPublicAddressNoQuickActionSharesCopiesOrShowsIt) {
    using A = PresenceEnLignePageState::QuickAction;
    const auto actions = [](const PresenceEnLignePageState& state) {
        std::vector<A> out;
        for (const auto& t : state.offeredFirstQuickActions()) out.push_back(t.action);
        return out;
    };
    auto withAddress = started(std::nullopt);
    EXPECT_TRUE(withAddress->hasAddress());
    EXPECT_EQ(actions(*withAddress), (std::vector<A>{A::shareInstagram, A::copyLink, A::showQr, A::publishProducts}));
    // Changes the shared data for the second state only; the first one has already been loaded and
    // checked.
    data.status.shopUrl.clear();
    auto without = started(std::nullopt);
    EXPECT_FALSE(without->hasAddress());
    EXPECT_EQ(actions(*without), std::vector<A>{A::publishProducts});
}

TEST(PresenceEnLigneStateStatics, LabelsProgressAndGrids) {
    EXPECT_EQ(PresenceEnLignePageState::checklistLabelKey("instagram_ready"), "social_checklist_instagram_ready");
    // A step without a known label comes back as it is, so it is still shown under its own key.
    EXPECT_EQ(PresenceEnLignePageState::checklistLabelKey("custom_step"), "custom_step");
    // A status without any completed step must give 0 and not an undefined fraction. With three
    // steps done out of five it gives 3 / 5 = 0.6.
    EXPECT_DOUBLE_EQ(PresenceEnLignePageState::progressOf(SocialPresenceStatus{}), 0.0);
    EXPECT_DOUBLE_EQ(PresenceEnLignePageState::progressOf(SocialHubFakeData::statusOf({true, true, true, false, false})), 0.6);
    // The grid turns to two columns at exactly 520: 519 still gives one. The aspect changes with
    // it, from 4.5 for one wide column to 3.2 for two.
    EXPECT_EQ(PresenceEnLignePageState::quickActionColumns(519), 1);
    EXPECT_EQ(PresenceEnLignePageState::quickActionColumns(520), 2);
    EXPECT_DOUBLE_EQ(PresenceEnLignePageState::quickActionAspect(2), 3.2);
    EXPECT_DOUBLE_EQ(PresenceEnLignePageState::quickActionAspect(1), 4.5);
    EXPECT_EQ(PresenceEnLignePageState::firstQuickActions().size(), 4u);
    EXPECT_EQ(PresenceEnLignePageState::secondQuickActions().size(), 3u);
}

}  // namespace
