// The social hub page offscreen: the hosted Meta card, the reminder and the share lists, the
// analytics without a shop id, the product tiles' pictures, the quick-action grids, the phone's
// bar and sheet, the route and its rights, and renders of every section in both languages.
#include "../coupon_fixture.h"
#include "../social_hub_fake_data.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "meta/meta_services.h"
#include "meta/ui/meta_api_status_card.h"
#include "meta/ui/social_product_share_sheet.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "social/social_bulk_sms_service.h"
#include "social/social_campaign_service.h"
#include "social/social_client_segment_service.h"
#include "social/ui/presence_en_ligne_page.h"
#include "social/ui/social_analytics_enriched_card.h"
#include "social/ui/social_hub_compact_status_bar.h"
#include "social/ui/social_hub_mobile_section_bar.h"
#include "social/ui/social_hub_product_delegate.h"
#include "social/ui/social_hub_quick_actions_grid.h"
#include "social/ui/social_hub_section_nav_panel.h"
#include "social/ui/social_hub_section_row.h"
#include "social/ui/social_hub_share_section.h"
#include "social/ui/social_services.h"
#include "support/fake_http_client.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/bottom_sheet.h"
#include "ui/icons.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QBuffer>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// Stands in for the application's navigator: it builds no page, it only records what the hub asks
// for. Each push leaves a bare QObject as the top page, so a test can destroy that object to act
// as the user closing the page.
struct HubNavigator : Navigator {
    QStringList pushed;
    // One entry per push. replaceAll adds to pushed but not here, so the two lists share their
    // indexes only while nothing calls replaceAll.
    std::vector<docdb::Map> args;
    // The page a push opened, which the test closes.
    std::unique_ptr<QObject> top;
    void push(const QString& route, const docdb::Map& a = {}) override {
        pushed << route;
        args.push_back(a);
        // A second push destroys the object of the first, so top stands for the last page pushed.
        top = std::make_unique<QObject>();
    }
    QObject* topPage() const override { return top.get(); }
    void replaceAll(const QString& route, const docdb::Map& = {}) override { pushed << route; }
    void back() override {}
};

// Wires the hub page to real services over the fixture's test world, with the hub's own loads
// answered by SocialHubFakeData, which also counts them. A test changes data first, then calls
// open, since open runs the first loads and waits for them.
class PresenceHubTest : public CouponFixture {
protected:
    PresenceHubTest() {
        testui::installTheme();
        data.unshared = SocialHubFakeData::products(3, "U");
        data.published = SocialHubFakeData::products(8);
        // The first product gets a known title and price, which the share list and the render
        // checks look for. The other seven stay as generated.
        data.published[0] = SocialHubFakeData::product("P1", "Riz parfumé 25 kg", 325000);
        // Two of the five flags are set, which is why the render test expects the checklist
        // progress with done 2 and total 5.
        data.status = SocialHubFakeData::statusOf({true, true, false, false, false}, "https://shops.test/b/kaloum");
        data.names = {{"P1", "Riz parfumé 25 kg"}};
    }
    ~PresenceHubTest() override {
        // Overlays are closed one by one until none is left, then the window goes, and with it the
        // page, while the services the page uses still exist.
        while (ModalOverlay::closeTop()) {}
        window.reset();
        // The locale is shared by the whole process, so a test that ended in English must not
        // leave it to the next one.
        AppTranslations::setLocale("fr_FR");
    }
    // The callbacks set below capture this fixture, so nothing built from these sources may
    // outlive it.
    SocialUiSources ui() {
        SocialUiSources s{world.db(), world.clock, session, world.guard(), TestWorld::kv(), world.settings(), toastCenter, social,
                          world.http(), [] { return idToken(); }, images};
        // As the application's wiring hands them in.
        s.metaCard = [this](const Boutique& shop, std::function<void()> reload) -> QWidget* {
            return new MetaApiStatusCard(metaUi, shop, std::move(reload), false);
        };
        s.shareProduct = [this](QWidget* host, const Boutique& shop, const Produit& product, std::vector<Produit> published,
                                std::function<void()> onShared) {
            showSocialProductShareSheet(host, metaUi, social.share(), social.cards(), shop, product, std::move(published), std::move(onShared));
        };
        return s;
    }
    static QCoro::Task<QString> idToken() { co_return QString(); }
    // Gathers what the page needs: the shared UI sources, the coupon and campaign parts, and the
    // fake loads. Changes made to data after open still reach the page: the reload test swaps the
    // published list and then sees the new one.
    PresenceEnLigneSources sources() {
        return PresenceEnLigneSources{
            ui(), CouponUiContext{coupons, world.clock, world.settings(), clipboard, toastCenter, share},
            SocialCampaignSources{segments, campaigns, presence, world.db(), world.guard(), toastCenter}, data};
    }
    // The page in a window of that size, its loads settled.
    PresenceEnLignePage* open(QSize size, std::optional<SocialHubSection> section = std::nullopt, Boutique b = shop()) {
        // Opening again destroys the previous window and its page, so a test can call open once
        // per size, shop or language and shown() will search the newest page only. The call
        // counters in data are not reset by this and keep adding up.
        window = std::make_unique<QWidget>();
        window->resize(size);
        // The window is the page's parent and owns it, so the page pointer is good only until the
        // window is replaced or reset.
        page = new PresenceEnLignePage(sources(), std::move(b), section, nav, window.get());
        // The window has no layout, so the page does not follow its size and has to be given it by
        // hand.
        page->resize(size);
        window->show();
        settle();
        return page;
    }
    // Waits for both the page's own loads and those of the current section, then lets posted
    // events run so that layouts and rebuilt widgets are in place before a test measures or grabs
    // them. A timeout is recorded as a failure but does not stop the test.
    void settle() {
        EXPECT_TRUE(waitUntil([&] { return !page->state().loading() && !page->state().sectionLoading(); }, "the hub's loads"));
        QCoreApplication::processEvents();
        test_wait::turn();
    }
    void select(SocialHubSection s) {
        // Goes through the state rather than a click, so it works the same on a desktop and on a
        // phone, where the navigation panel is hidden.
        page->state().selectSection(s);
        settle();
    }
    template <class W>
    W* shown(const char* name = nullptr) const {
        // Without a name the string is null, which Qt takes as matching every object name. The
        // visibility is asked relative to the window, so a widget inside a hidden parent does not
        // count, and the result is null when nothing matches.
        for (W* w : page->findChildren<W*>(name ? QString::fromUtf8(name) : QString()))
            if (w->isVisibleTo(window.get())) return w;
        return nullptr;
    }
    static QString T(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
    void save(const QString& name) {
        // The picture is written before the check, so a failing layout still leaves an image to
        // look at.
        window->grab().save(renders::renderDir("social") + "/hub_" + name + ".png");
        EXPECT_EQ(renders::controlsOutsideOf(window.get()), "") << name.toStdString();
    }

    // Members are built in this order and destroyed in reverse, and several take earlier ones:
    // social takes toastCenter and print, meta takes social, metaUi takes images and meta,
    // campaigns takes segments and sms. Keep each one above its users.
    SocialHubFakeData data;
    ToastCenter toastCenter{world.clock};
    RecordingPrintService print;
    SocialServices social{world.db(), world.guard(), TestWorld::kv(), world.clock, world.settings(), callable, toastCenter, print};
    MetaServices meta{callable, world.db(), world.clock, browser, social.settings(), social.presence(), social.analytics(), nullptr};
    // The product pictures have a client of their own, apart from world.http(), so its request
    // count covers picture fetches alone.
    FakeHttpClient pictures;
    ProduitImageLoader images{pictures, QString()};
    MetaUiSources metaUi{world.db(),    world.clock,  session,           toastCenter,           images,
                         browser,       clipboard,    callable,          meta,                  social.settings(),
                         social.presence(), social.analytics()};
    CouponAdminService coupons{world.db(), world.guard(), session};
    SocialClientSegmentService segments{session, world.db(), world.guard(), world.clock};
    SocialBulkSmsService sms{world.http(), [] { return idToken(); }};
    SocialCampaignService campaigns{segments, sms, world.db(), world.guard()};
    HubNavigator nav;
    // Declared after the services, so the widgets are destroyed before them.
    std::unique_ptr<QWidget> window;
    PresenceEnLignePage* page = nullptr;
};

TEST_F(PresenceHubTest, OpenedAtMetaShowsTheMetaCardWithoutLoadingProductsOrPromotions) {
    open(renders::desktop, SocialHubSection::meta);
    EXPECT_TRUE(shown<MetaApiStatusCard>());
    // The status is the one load expected at this section. The two zero counts below show that
    // products and promotions wait until something needs them.
    EXPECT_EQ(data.statusCalls, 1);
    EXPECT_EQ(data.publishedCalls, 0);
    EXPECT_EQ(data.promotionsCalls, 0);
    EXPECT_EQ(shown<QLabel>("socialHubCardTitle")->text(), T("social_hub_menu_meta"));
    // Rows are counted from zero, so this is the fourth one.
    EXPECT_TRUE(page->navPanel()->rows()[3]->isCurrent());
    select(SocialHubSection::share);
    for (SocialHubSectionRow* row : page->navPanel()->rows()) {
        const bool current = row->section() == SocialHubSection::share;
        EXPECT_EQ(row->isCurrent(), current);
        // The second label of a row carries the section's name, and its weight marks the current
        // section. at() needs the row to hold at least two labels.
        auto* label = row->findChildren<QLabel*>().at(1);
        EXPECT_EQ(label->font().weight(), current ? QFont::Bold : QFont::Medium) << label->text().toStdString();
    }
}

TEST_F(PresenceHubTest, UnsharedProductsShowTheReminderAndComeFirstInTheShareSection) {
    open(renders::desktop);
    auto* reminder = shown<QLabel>("socialHubReminderText");
    ASSERT_TRUE(reminder);
    // The expected text is built from the same translation with the count of the three products
    // set up as unshared, so the test holds in any wording.
    EXPECT_EQ(reminder->text(), trParams("social_unshared_reminder", {{"count", "3"}}));
    select(SocialHubSection::share);
    auto* share = shown<SocialHubShareSection>();
    ASSERT_TRUE(share);
    ASSERT_TRUE(share->unsharedList() && share->publishedList());
    EXPECT_EQ(share->unsharedList()->model()->rowCount(), 3);
    EXPECT_EQ(share->publishedList()->model()->rowCount(), 8);
    EXPECT_LT(share->unsharedList()->y(), share->publishedList()->y()) << "the unshared ones above the full list";
    EXPECT_EQ(shown<QLabel>("socialHubUnsharedTitle")->text(), trParams("social_unshared_products_title", {{"count", "3"}}));
    // Row 0 is the product given a price of 325000 in the constructor. The expected text goes
    // through the same money formatter with the shop's currency, so the test does not fix the
    // separators or the symbol.
    EXPECT_EQ(share->publishedList()->model()->index(0, 0).data(QueryListModel::SubtitleRole).toString(),
              Money::moneyFormat(docdb::Value(qint64(325000)), shop().devise));
}

TEST_F(PresenceHubTest, WithoutUnsharedProductsThereIsNoReminderNorItsList) {
    // Must be emptied before open, which is when the page loads the list.
    data.unshared.clear();
    open(renders::desktop, SocialHubSection::share);
    EXPECT_FALSE(shown<QLabel>("socialHubReminderText"));
    auto* share = shown<SocialHubShareSection>();
    ASSERT_TRUE(share);
    // The section makes no list at all when nothing is unshared, so callers must expect a null
    // pointer here.
    EXPECT_FALSE(share->unsharedList());
    EXPECT_TRUE(share->publishedList());
}

TEST_F(PresenceHubTest, AShopWithoutIdShowsNoAnalytics) {
    open(renders::desktop, SocialHubSection::analytics, shop({}, QString()));
    EXPECT_FALSE(shown<SocialAnalyticsEnrichedCard>());
    EXPECT_TRUE(shown<QWidget>("socialHubNoAnalytics"));
    // The same section with the ordinary shop is the counter-check: the card was missing because
    // of the shop and not because the section never shows one.
    open(renders::desktop, SocialHubSection::analytics);
    EXPECT_TRUE(shown<SocialAnalyticsEnrichedCard>());
}

TEST_F(PresenceHubTest, AProductTileShowsItsPictureOrTheNeutralIconWithoutOneOrWhenItFails) {
    data.unshared.clear();
    // One product per case: no picture address, an address whose fetch fails, and one that
    // succeeds. Their order matters, because the scripted answers below are matched to the fetches
    // by order alone.
    data.published = {SocialHubFakeData::product("P1", "Sans photo"),
                      SocialHubFakeData::product("P2", "Photo absente", 1000, "https://img.test/p2.jpg"),
                      SocialHubFakeData::product("P3", "Avec photo", 1000, "https://img.test/p3.png")};
    QImage picture(64, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The image is encoded in memory, so the loader decodes real PNG bytes without a file on disk.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Answers are used in the order they are scripted. P1 has no address and asks for nothing, so
    // P2 takes this network failure and P3 takes the PNG after it.
    pictures.scriptFailure(platform::HttpError::network);
    pictures.script(200, png);
    open(renders::desktop, SocialHubSection::share);
    auto* share = shown<SocialHubShareSection>();
    ASSERT_TRUE(share && share->publishedList());
    QListView* list = share->publishedList();
    SocialHubProductDelegate* delegate = share->delegateOf(list);
    ASSERT_TRUE(delegate);
    const auto index = [&](int row) { return list->model()->index(row, 0); };
    list->viewport()->repaint();
    // The tiles load their pictures when painted: bring them into view below the share cards.
    for (QWidget* w = list->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(list, 0, 0);
    list->viewport()->repaint();
    // The fetch and the decoding end after the paint, so the picture is waited for. It belongs to
    // the last fetch.
    ASSERT_TRUE(waitUntil([&] { return delegate->showsPicture(index(2)); }, "the third product's picture"));
    EXPECT_EQ(pictures.requests.size(), 2u) << "one fetch per picture, none without one";
    for (int row : {0, 1}) {
        // Rows 0 and 1 reach the same result by different ways, one never having asked and the
        // other having failed.
        EXPECT_FALSE(delegate->showsPicture(index(row))) << row;
        EXPECT_EQ(index(row).data(QueryListModel::LeadingIconRole).toString(), "inventory_2");
    }
    // An icon name without a glyph would leave the tile blank even though the role returns the
    // right string.
    EXPECT_FALSE(Icons::glyph("inventory_2").isEmpty());
    // Painting is what starts a fetch, so another paint is the moment at which a failed picture
    // would be requested again.
    list->viewport()->repaint();
    EXPECT_EQ(pictures.requests.size(), 2u) << "a failed picture is not asked again";
    save("share_pictures");
}

TEST_F(PresenceHubTest, AReloadKeepsWhereTheSectionWasScrolledTo) {
    // Set before open, so the loads of both the opening and the later refresh take time, and the
    // section has to keep its position through a reload that is not instant.
    data.delayMs = 10;
    open(renders::desktop, SocialHubSection::share);
    auto* scroll = shown<QScrollArea>("socialHubScroll");
    ASSERT_TRUE(scroll);
    // setValue is clamped to the maximum. With less than 200 pixels to scroll, the bar would stop
    // earlier and the later comparison with 200 would say nothing about the reload.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 200);
    scroll->verticalScrollBar()->setValue(200);
    // Nine rows instead of eight make it visible that the section was really rebuilt, and not just
    // left as it was with its scroll position.
    data.published = SocialHubFakeData::products(9);
    // The task is kept but not awaited; settle runs the event loop until the state reports that
    // loading is over.
    auto refreshing = page->state().refreshAll();
    settle();
    ASSERT_EQ(shown<SocialHubShareSection>()->publishedList()->model()->rowCount(), 9) << "rebuilt with the new list";
    // The position can come back only once the new content has its height, which may take further
    // turns of the event loop, so it is waited for rather than read at once.
    EXPECT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->value() == 200; }, "the scroll position back"));
    page->state().selectSection(SocialHubSection::overview);
    settle();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "another section starts at its top";
}

TEST_F(PresenceHubTest, QuickActionGridsHaveOneColumnBelow520PixelsAndTwoFrom520) {
    // 519 and 520 pin the exact boundary, while 320 and 900 check that the count stays at one far
    // below it and at two far above it.
    for (const auto& [width, columns] : std::vector<std::pair<int, int>>{{519, 1}, {520, 2}, {900, 2}, {320, 1}}) {
        SocialHubQuickActionsGrid grid(PresenceEnLignePageState::firstQuickActions(), {});
        // The height follows from the width, so it is asked for the width under test before the
        // grid is shown and laid out.
        grid.resize(width, grid.heightForWidth(width));
        grid.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.columns(), columns) << width;
    }
}

TEST_F(PresenceHubTest, TheExportWithoutPublishedProductsShowsTheErrorToast) {
    data.published.clear();
    open(renders::desktop);
    // The export runs on its own after the call returns, so its outcome is awaited through the
    // toast.
    page->runQuickAction(PresenceEnLignePageState::QuickAction::exportCatalog);
    ASSERT_TRUE(waitUntil([&] { return !toastCenter.visible().isEmpty(); }, "the toast"));
    EXPECT_EQ(toastCenter.visible().first().message, T("social_catalog_empty"));
    EXPECT_EQ(toastCenter.visible().first().title, T("error"));
    EXPECT_EQ(toastCenter.visible().first().kind, ToastCenter::Kind::Error);
    // One call in total since the page was opened, so the error comes after a load that found
    // nothing and not from a list that was never asked for.
    EXPECT_EQ(data.publishedCalls, 1) << "the products were loaded first";
}

TEST_F(PresenceHubTest, QuickActionsOpenThePublishingAndSettingsPagesAndShareTheShop) {
    open(renders::desktop);
    page->runQuickAction(PresenceEnLignePageState::QuickAction::publishProducts);
    page->runQuickAction(PresenceEnLignePageState::QuickAction::siteSettings);
    // Compares the whole list, so an additional or repeated navigation would fail too. The order
    // is that of the two actions.
    EXPECT_EQ(nav.pushed, (QStringList{ModuleRoutes::storefrontPublish, ModuleRoutes::siteWebSettings}));
    EXPECT_EQ(ModuleArgs::shopOf(nav.args[0])->id, "B1");
    // The settings page closed: the hub reloads what it may have changed.
    EXPECT_EQ(data.statusCalls, 1);
    // The second push replaced the first page's object, so this one stands for the settings page.
    // Destroying it is how the hub learns that the page was closed, and the status count goes from
    // 1 to 2.
    nav.top.reset();
    ASSERT_TRUE(waitUntil([&] { return data.statusCalls == 2; }, "the reload after the settings page"));
    page->runQuickAction(PresenceEnLignePageState::QuickAction::copyLink);
    ASSERT_TRUE(waitUntil([&] { return data.statusCalls == 3; }, "the status reloaded after the share"));
    // A single entry: the two navigations before it recorded no share.
    EXPECT_EQ(data.shareSources, QStringList{"copy"});
    page->runQuickAction(PresenceEnLignePageState::QuickAction::shareSection);
    // This action only switches the section and can be checked at once, without waiting for the
    // loads it starts.
    EXPECT_EQ(page->state().section(), SocialHubSection::share);
}

TEST_F(PresenceHubTest, APhoneShowsTheBarAndTheStatusOnTheDashboardOnly) {
    open(renders::phone);
    // The page picks its layout from its width, and the checks below follow from that: bar instead
    // of panel, with a menu button.
    EXPECT_TRUE(page->narrow());
    EXPECT_TRUE(page->mobileBar()->isVisibleTo(window.get()));
    EXPECT_FALSE(page->navPanel()->isVisibleTo(window.get()));
    EXPECT_TRUE(page->compactStatusBar()->isVisibleTo(window.get()));
    EXPECT_TRUE(shown<QToolButton>("socialHubOpenMenu"));
    BottomSheet* sheet = page->openSectionSheet();
    ASSERT_TRUE(sheet);
    QCoreApplication::processEvents();
    // Each row is named after its section, which lets the test find one without relying on its
    // place or its translated text.
    auto* row = sheet->findChild<SocialHubSectionRow*>("socialHubSection_referral");
    ASSERT_TRUE(row);
    // The signal is emitted directly, so the test does not depend on where the sheet is or whether
    // its opening has finished moving.
    emit row->tapped(SocialHubSection::referral);
    settle();
    EXPECT_EQ(page->state().section(), SocialHubSection::referral);
    EXPECT_FALSE(page->compactStatusBar()->isVisibleTo(window.get())) << "beside the dashboard only";
    EXPECT_EQ(page->mobileBar()->sectionLabel()->text(), T("social_hub_menu_referral"));

    // The same section as on the phone, so the only difference is the size: the status bar hidden
    // a moment ago must now be visible.
    open(renders::desktop, SocialHubSection::referral);
    EXPECT_FALSE(page->narrow());
    EXPECT_TRUE(page->compactStatusBar()->isVisibleTo(window.get())) << "beside every section on a desktop";
    EXPECT_FALSE(page->mobileBar()->isVisibleTo(window.get()));
    EXPECT_FALSE(shown<QToolButton>("socialHubOpenMenu"));
}

TEST_F(PresenceHubTest, TheRouteOpensTheHubAtItsSectionForUsersWithTheSocialRights) {
    // The route table is shared by the process. It is cleared before, so that only these routes
    // are present, and again at the end, because the registered routes hold sources tied to this
    // fixture.
    RouteTable::clear();
    registerSocialRoutes(ui());
    docdb::Map args = ModuleArgs::forShop(shop());
    args.insert("section", "meta");
    window = std::make_unique<QWidget>();
    // The page comes from the route and not from open, so the page member stays null here and
    // settle, select and shown cannot be used.
    std::unique_ptr<QWidget> built(RouteTable::build(ModuleRoutes::socialPresence, args, nav));
    auto* hub = qobject_cast<PresenceEnLignePage*>(built.get());
    ASSERT_TRUE(hub);
    EXPECT_EQ(hub->state().section(), SocialHubSection::meta);
    // The new page is built before reset deletes the old one, so both exist for a moment.
    built.reset(RouteTable::build(ModuleRoutes::socialPresence, ModuleArgs::forShop(shop()), nav));
    ASSERT_TRUE(qobject_cast<PresenceEnLignePage*>(built.get()));
    EXPECT_EQ(qobject_cast<PresenceEnLignePage*>(built.get())->state().section(), SocialHubSection::overview);
    // Without a shop in the arguments there is nothing to show, and the route gives null. A
    // missing right, tested below, gives a widget instead.
    EXPECT_EQ(RouteTable::build(ModuleRoutes::socialPresence, {}, nav), nullptr);

    signInAs(QStringLiteral("Collaborateur"));
    // The same arguments as the first build, so the changed role alone explains the refusal.
    built.reset(RouteTable::build(ModuleRoutes::socialPresence, args, nav));
    ASSERT_TRUE(built);
    EXPECT_FALSE(built->findChild<PresenceEnLignePage*>());
    EXPECT_TRUE(built->findChild<QWidget*>("socialPresenceRefused"));
    // The widget is a local and would otherwise be destroyed after the table is cleared.
    built.reset();
    RouteTable::clear();
}

TEST_F(PresenceHubTest, EverySectionRendersOnADesktopInBothLanguages) {
    for (const char* locale : {"fr_FR", "en_US"}) {
        // Set before open, so the page builds its texts in this language.
        AppTranslations::setLocale(locale);
        open(renders::desktop);
        QStringList labels;
        for (SocialHubSection s : SocialHubSections::all()) labels << T(SocialHubSections::labelKey(s).toUtf8().constData());
        for (SocialHubSection s : SocialHubSections::all()) {
            select(s);
            // The navigation panel stays beside every section on a desktop, so all its labels are
            // expected in each picture, together with the titles and the checklist progress. The
            // overview and share sections add their own texts.
            QStringList texts = labels;
            texts << T("social_hub_drawer_title") << T("social_presence_title")
                  << trParams("social_checklist_progress", {{"done", "2"}, {"total", "5"}});
            if (s == SocialHubSection::overview)
                texts << T("social_quick_actions") << T("social_share_shop_instagram") << T("social_export_catalog")
                      << T("social_checklist_instagram_ready") << trParams("social_unshared_reminder", {{"count", "3"}});
            if (s == SocialHubSection::share) texts << T("social_published_products_title") << "Riz parfumé 25 kg";
            // An empty result means that the texts were found and no layout problem was seen. The
            // accepted entry names the one widget whose text may be cut, with the reason.
            const std::string findings = renders::findingsIn(
                window.get(), {.texts = texts, .accepted = {{"socialHubShopAddress", "the address is one line, cut to the panel"}}});
            EXPECT_EQ(findings, "") << locale << " " << SocialHubSections::name(s).toStdString();
            save(SocialHubSections::name(s) + "_" + locale + "_1280");
        }
    }
}

TEST_F(PresenceHubTest, ThePhonesBarAndSectionSheetRenderInBothLanguages) {
    for (const char* locale : {"fr_FR", "en_US"}) {
        AppTranslations::setLocale(locale);
        open(renders::phone);
        EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("social_hub_current_section"), T("social_hub_menu_overview"),
                                                              T("social_hub_change_section"), T("social_quick_actions"),
                                                              T("social_copy_shop_link")},
                                                     .objectNames = {"socialHubMobileSectionBar", "socialHubCompactStatusBar"},
                                                     .accepted = {{"socialHubShopAddress", "the address is one line"}}}),
                  "")
            << locale;
        // Gives a file such as hub_bar_fr_FR_390.png, so the pictures of the two languages do not
        // overwrite each other.
        save(QStringLiteral("bar_") + locale + "_390");
        // The sheet lies over the page in the same window, so grabbing the window shows both.
        page->openSectionSheet();
        QCoreApplication::processEvents();
        test_wait::turn();
        QStringList labels{T("social_hub_all_sections")};
        for (SocialHubSection s : SocialHubSections::all()) labels << T(SocialHubSections::labelKey(s).toUtf8().constData());
        EXPECT_EQ(renders::findingsIn(window.get(), {.texts = labels, .objectNames = {"socialHubSectionSheet"},
                                                     .accepted = {{"socialHubShopAddress", "the address is one line"}}}),
                  "")
            << locale;
        save(QStringLiteral("sheet_") + locale + "_390");
        // The sheet has to be gone before the next section is checked, or it would cover the page
        // in the picture.
        while (ModalOverlay::closeTop()) {}
        select(SocialHubSection::share);
        EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("social_hub_menu_share"), T("social_published_products_title")}}), "")
            << locale;
        save(QStringLiteral("share_") + locale + "_390");
    }
}

}  // namespace
