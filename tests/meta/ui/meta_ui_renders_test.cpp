// The Meta set-up sheet's content, its page chooser and the status card offscreen over their
// states, against the Graph stand-in behind the back end, in French and English on a desktop
// and a phone: what a person checks in each picture.
#include "../meta_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "meta/meta_api_setup_service.h"
#include "meta/meta_api_setup_sheet_state.h"
#include "meta/meta_api_status_card_state.h"
#include "meta/meta_services.h"
#include "platform/wait_latch.h"
#include "meta/ui/facebook_page_picker_sheet.h"
#include "meta/ui/meta_api_setup_sheet.h"
#include "meta/ui/meta_api_setup_view.h"
#include "meta/ui/meta_api_status_card.h"
#include "meta/ui/meta_routes.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "ui/route_table.h"
#include "meta/ui/meta_ui_sources.h"
#include "support/fake_share_seams.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Runs the chooser in the background and keeps its answer. done is set after the answer is stored,
// so whoever waits for done may read out. It is a free function with parameters, which live in the
// coroutine itself, unlike a lambda's captures.
QCoro::Task<void> muiPicked(QCoro::Task<std::optional<QString>> choosing, std::optional<QString>* out, bool* done) {
    *out = co_await choosing;
    *done = true;
}

// A back end that cannot be reached.
class MuiUnreachable : public CallableFunctions {
public:
    // The co_return that is not reached makes this a coroutine. Without it the exception would
    // leave call() directly; with it the exception is stored in the task and appears where the
    // task is awaited.
    QCoro::Task<docdb::Map> call(QString, docdb::Map) override {
        throw std::runtime_error("back end unreachable");
        co_return docdb::Map{};
    }
};

// A back end that answers only when the test lets it: a load caught mid-way.
class MuiHanging : public CallableFunctions {
public:
    platform::WaitLatch latch;
    QCoro::Task<docdb::Map> call(QString, docdb::Map) override {
        // The latch is checked first because its signal is not repeated: a call made after the
        // release would otherwise wait forever.
        if (!latch.done) co_await qCoro(&latch, &platform::WaitLatch::fired);
        // Released calls end in a failure, so no test can mistake the release for a real answer.
        throw std::runtime_error("released");
    }
};

// As for the chooser: turns the end of a sheet that runs in the background into a flag a test can
// wait for.
QCoro::Task<void> muiSheetClosed(QCoro::Task<void> showing, bool* closed) {
    co_await showing;
    *closed = true;
}

class MetaUiRenders : public MetaFixture {
protected:
    void SetUp() override {
        // First, because the settings, carousel, presence and other services used below are made
        // there.
        MetaFixture::SetUp();
        testui::installTheme();
        // Built from the inside out: the launcher goes into the sign-in service, which goes into
        // the set-up service. Each keeps working with the one before it, so the order cannot be
        // changed.
        launcher = std::make_unique<MetaOAuthLauncher>(browser);
        oauth = std::make_unique<MetaFacebookOAuthService>(*caller, docdb::Database(db), *launcher, foreground, world.clock);
        setup = std::make_unique<MetaApiSetupService>(docdb::Database(db), &world.guard(), *settings, *carousel, *instagram, *oauth);
        meta = std::make_unique<MetaServices>(*callable, docdb::Database(db), world.clock, browser, *settings, *presence, *analytics,
                                              nullptr, &world.guard());
        images = std::make_unique<ProduitImageLoader>(world.http(), QDir::tempPath() + "/meta_ui_renders_images");
        // MetaUiSources refers to the services and does not own them; the fixture's members must
        // therefore live as long as any widget built from it.
        sources = std::make_unique<MetaUiSources>(MetaUiSources{docdb::Database(db), world.clock, world.session(), toasts, *images, browser,
                                                                clipboard, *callable, *meta, *settings, *presence, *analytics});
        // The same over a back end that does not answer yet.
        slowMeta = std::make_unique<MetaServices>(hanging, docdb::Database(db), world.clock, browser, *settings, *presence, *analytics,
                                                  nullptr, &world.guard());
        slowSources = std::make_unique<MetaUiSources>(MetaUiSources{docdb::Database(db), world.clock, world.session(), toasts, *images,
                                                                    browser, clipboard, hanging, *slowMeta, *settings, *presence, *analytics});
    }
    void TearDown() override {
        // The order matters. The widgets go first, while their services exist; then the latch
        // releases the loads still hanging, and settling lets these run to their end. Only then
        // may the base fixture take its own part down.
        pages.clear();
        hanging.latch.finish(false);
        settlePosted();
        AppTranslations::setLocale("fr_FR");
        MetaFixture::TearDown();
    }
    // A state over the answering services, with feedback recorded and not shown as toasts. It is
    // not loaded yet: the caller awaits loadStatus() or runs it in the background.
    MetaApiSetupSheetState* sheetState() {
        return new MetaApiSetupSheetState({*setup, *oauth, *instagram, std::make_shared<RecordingMetaFeedback>()}, shop(), {}, {});
    }
    // The widget in a page of the size, shown offscreen.
    QWidget* page(QWidget* content, QSize size) {
        // root owns the scroll area, the holder and, through the layout, the content, so keeping
        // root in pages is enough to free them all.
        auto* root = new QWidget;
        root->resize(size);
        auto* scroll = new QScrollArea(root);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* holder = new QWidget;
        auto* col = new QVBoxLayout(holder);
        // The width limit is the bottom sheet's, so on a desktop the content is pictured as wide
        // as it would be in the sheet.
        content->setMaximumWidth(BottomSheet::maxPanelWidth);
        col->addWidget(content);
        // The stretch takes the height left over; without it the content would be pulled to the
        // full height of the window.
        col->addStretch();
        scroll->setWidget(holder);
        auto* l = new QVBoxLayout(root);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(scroll);
        root->show();
        // Layout and posted updates must run before anything is measured or grabbed.
        settlePosted();
        pages.emplace_back(root);
        return root;
    }
    void save(QWidget* root, const QString& what) {
        // The locale and width keep the turns apart, as in setup_ready_fr_FR_390.png.
        root->grab().save(renders::renderDir("meta") + "/" + what + "_" + AppTranslations::locale() + "_" +
                          QString::number(root->width()) + ".png");
    }
    // Each look of the settings: a name, the settings written, and the texts it shows.
    struct Look {
        const char* name;
        docdb::Map settings;
        // Makes the back end refuse the stored page, so that the settings look complete but the
        // connection does not work.
        bool pageTestFails = false;
    };
    void arrange(const Look& l) {
        // The seed comes before the widget is built, as the load reads it from the database.
        seed("social_commerce/sa", l.settings);
        // Queues one refused answer for reading page-1, so arrange() has to be called again for
        // each widget that should meet it.
        if (l.pageTestFails) graph.scripted["GET page-1"].push_back({400, R"({"error":{"message":"Bad token","code":190}})"});
    }
    static QList<QSize> sizes() { return {renders::desktop, QSize(390, 844)}; }
    static QStringList locales() { return {"fr_FR", "en_US"}; }

    FollowingBrowser browser{world.http()};
    FakeForeground foreground;
    FakeClipboard clipboard;
    ToastCenter toasts{world.clock};
    std::unique_ptr<MetaOAuthLauncher> launcher;
    std::unique_ptr<MetaFacebookOAuthService> oauth;
    std::unique_ptr<MetaApiSetupService> setup;
    std::unique_ptr<MetaServices> meta;
    std::unique_ptr<ProduitImageLoader> images;
    std::unique_ptr<MetaUiSources> sources;
    MuiHanging hanging;
    std::unique_ptr<MetaServices> slowMeta;
    std::unique_ptr<MetaUiSources> slowSources;
    std::vector<std::unique_ptr<QWidget>> pages;
};

// A page without an Instagram account: the first step done, the second still to do.
const docdb::Map kMuiFacebookOnly{{"facebook_page_id", "page-1"}, {"facebook_page_name", "Boutique Awa"}};
const docdb::Map kMuiReady{{"facebook_page_id", "page-1"},
                           {"facebook_page_name", "Boutique Awa"},
                           {"facebook_page_access_token", "page-token-1"},
                           {"instagram_business_account_id", "ig-1"}};

TEST_P(MetaUiRenders, TheSetUpSheetInItsFourStates) {
    for (const QString& locale : locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : sizes()) {
            SCOPED_TRACE(locale.toStdString() + " " + std::to_string(size.width()));
            // Loading: the spinner in place of the steps.
            arrange({"ready", kMuiReady});
            // Only the set-up service is the hanging one; sign-in and Instagram are the usual
            // ones, as the load stops before their answers matter.
            auto* loadingState =
                new MetaApiSetupSheetState({slowMeta->setup(), *oauth, *instagram, std::make_shared<RecordingMetaFeedback>()}, shop(), {}, {});
            auto* loadingView = new MetaApiSetupView(*sources, loadingState, [] {});
            // Run in the background, because awaiting a load that hangs would block the test
            // itself.
            runInBackground(loadingState->loadStatus());
            QWidget* root = page(loadingView, size);
            // Guards the picture: had the load ended already, the checks below would be looking at
            // another state.
            ASSERT_TRUE(loadingState->loading());
            EXPECT_EQ(renders::findingsIn(root, {.texts = {T("meta_setup_title"), T("meta_setup_subtitle")},
                                                 .objectNames = {"metaSetupSpinner"}}), "");
            save(root, "setup_loading");
            // The page goes while its load is still hanging; that load is released in TearDown.
            pages.clear();

            // Built inside the loops, because T() gives the text in the locale of the moment; a
            // table made once outside would keep the first language.
            const struct {
                Look look;
                QStringList texts;
                QStringList objects;
                bool allOk;
            } cases[] = {
                {{"nothing", {}}, {T("meta_facebook_oauth_connect"), T("meta_instagram_facebook_required"), T("meta_instagram_connect")},
                 {"metaSetupSteps", "metaSetupChip1", "metaSetupChip2"}, false},
                {{"facebook", kMuiFacebookOnly},
                 {"Boutique Awa", T("meta_facebook_oauth_reconnect"), T("meta_facebook_page_info_view"), T("meta_facebook_disconnect"),
                  T("meta_setup_instagram_hint")},
                 {"metaSetupDisconnect", "metaSetupPageInfo"}, false},
                {{"ready", kMuiReady},
                 {T("meta_setup_card_ready"), "@boutique.awa", T("meta_instagram_reconnect"),
                  trParams("meta_setup_all_ok", {{"page", "Boutique Awa"}, {"instagram", "boutique.awa"}})},
                 {"metaSetupAllOk"}, true},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.look.name);
                arrange(c.look);
                auto* state = sheetState();
                auto* view = new MetaApiSetupView(*sources, state, [] {});
                // Awaited before the page is shown, so the picture has the loaded steps and not
                // the spinner.
                await(state->loadStatus());
                QWidget* shown = page(view, size);
                EXPECT_EQ(renders::findingsIn(shown, {.texts = c.texts, .objectNames = c.objects}), "");
                // Checked in both directions: the "all is well" line must be there with both
                // accounts and absent with one or none.
                EXPECT_EQ(view->findChild<QWidget*>("metaSetupAllOk") != nullptr, c.allOk);
                save(shown, QStringLiteral("setup_") + c.look.name);
            }
        }
    }
}

TEST_P(MetaUiRenders, AFailedLoadShowsItsTextWithARetry) {
    seed("social_commerce/sa", kMuiReady);
    MuiUnreachable unreachable;
    // The failure has to enter at the bottom, so a whole chain is built over it: the unreachable
    // back end, its caller, the carousel service and the set-up service that loads through it.
    MetaFunctionsCaller deadCaller(unreachable);
    FacebookCarouselService deadCarousel(deadCaller, docdb::Database(db), *settings, *presence, *analytics, world.clock);
    MetaApiSetupService dead(docdb::Database(db), &world.guard(), *settings, deadCarousel, *instagram, *oauth);
    auto* state = new MetaApiSetupSheetState({dead, *oauth, *instagram, std::make_shared<RecordingMetaFeedback>()}, shop(), {}, {});
    auto* view = new MetaApiSetupView(*sources, state, [] {});
    // The await returns normally: the failure of the back end is kept in loadError() and not
    // thrown at the view.
    await(state->loadStatus());
    ASSERT_TRUE(state->loadError());
    QWidget* root = page(view, renders::phone);
    // The text comes from the state itself, so the check follows what was really caught and does
    // not repeat a fixed wording.
    EXPECT_EQ(renders::findingsIn(root, {.texts = {*state->loadError(), T("retry")}, .objectNames = {"metaSetupError", "metaSetupRetry"}}),
              "");
    save(root, "setup_error");
}

TEST_P(MetaUiRenders, ThePageChooserIgnoresATapOutsideAndEndsSilentlyOnCancel) {
    for (const QString& locale : locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : sizes()) {
            SCOPED_TRACE(locale.toStdString() + " " + std::to_string(size.width()));
            auto* window = new QWidget;
            window->resize(size);
            window->show();
            pages.emplace_back(window);
            // A value that the chooser cannot return by itself. If it started empty, the last
            // check would pass even when no answer had been stored.
            std::optional<QString> chosen = QStringLiteral("unset");
            bool done = false;
            // Two pages, the second with a name too long for a phone; the checks ask for its id
            // and leave its name out, since that may be cut.
            runInBackground(muiPicked(chooseFacebookPage(window, {{"page-1", "Boutique Awa"},
                                                                   {"page-2", "Une très longue page de la boutique Awa à Conakry, Kaloum"}}),
                                      &chosen, &done));
            settlePosted();
            auto* sheet = window->findChild<FacebookPagePickerSheet*>("facebookPagePicker");
            ASSERT_TRUE(sheet);
            EXPECT_EQ(renders::findingsIn(window, {.texts = {T("meta_setup_choose_page_label"), T("meta_setup_choose_page"), "Boutique Awa",
                                                             "page-1", "page-2", T("cancel")},
                                                   .objectNames = {"facebookPageCancel"}}),
                      "");
            save(window, "page_chooser");
            // A press five pixels from the corner, far from the panel, sent straight to the sheet,
            // which covers the whole window and so receives the taps beside its panel.
            QMouseEvent outside(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(sheet, &outside);
            settlePosted();
            EXPECT_TRUE(sheet->isOpen()) << "a tap outside is ignored";
            // Cancelling is an answer too: the task ends and gives nullopt, with no page chosen
            // and no exception.
            sheet->findChild<QPushButton*>("facebookPageCancel")->click();
            ASSERT_TRUE(waitUntil([&] { return done; }, "the chooser's answer"));
            EXPECT_EQ(chosen, std::nullopt);
        }
    }
}

TEST_P(MetaUiRenders, TheStatusCardCompactAndFullInEachState) {
    // pageInfo says whether the button for the page's details is expected. It follows the working
    // connection and not the stored name: "instagram_only" shows "Boutique Awa" and still has no
    // such button, because its page test fails.
    struct CardCase {
        Look look;
        QStringList texts;
        bool pageInfo;
    };
    // In the locale of the moment.
    const auto casesNow = [] { return std::vector<CardCase>{
        {{"nothing", {}}, {T("meta_setup_card_facebook_pending"), T("meta_setup_card_connect_facebook"), T("meta_setup_badge_facebook_missing")}, false},
        {{"instagram_only", kMuiReady, true},
         {T("meta_setup_card_facebook_pending"), "Boutique Awa", "@boutique.awa", T("meta_setup_card_connect_facebook"),
          T("meta_setup_badge_facebook_missing")},
         false},
        {{"facebook_unnamed", {{"facebook_page_id", "page-1"}}},
         {T("meta_setup_card_instagram_pending"), "Facebook", "Instagram", T("meta_setup_card_continue"), T("meta_setup_badge_instagram_missing")},
         true},
        {{"ready", kMuiReady}, {T("meta_setup_card_ready"), "OK", "@boutique.awa", T("meta_setup_card_edit")}, true},
    }; };
    for (const QString& locale : locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : sizes()) {
            for (const bool compact : {true, false}) {
                SCOPED_TRACE(locale.toStdString() + " " + std::to_string(size.width()) + (compact ? " compact" : " full"));
                // The first frame: loading, its main button disabled.
                seed("social_commerce/sa", kMuiReady);
                // The card starts its load by itself, so the hanging sources are what keep it in
                // its first state.
                auto* first = new MetaApiStatusCard(*slowSources, shop(), {}, compact);
                QWidget* root = page(first, size);
                ASSERT_TRUE(first->state().loading());
                auto* main = first->findChild<QPushButton*>("metaStatusMain");
                ASSERT_TRUE(main);
                // The ready settings are already stored, yet until they are loaded the card offers
                // to connect Facebook; the button is disabled so that nobody acts on that
                // provisional text.
                EXPECT_FALSE(main->isEnabled());
                EXPECT_EQ(renders::findingsIn(root, {.texts = {T("meta_setup_card_title"), T("meta_setup_card_connect_facebook")},
                                                     .objectNames = {"metaStatusProgress"}}), "");
                save(root, QStringLiteral("card_loading") + (compact ? "_compact" : "_full"));
                // Removes the loading card before the same settings are rearranged for the cards
                // below.
                pages.clear();

                // Called after the locale was set, so the expected texts are in the same language
                // as the card.
                for (const CardCase& c : casesNow()) {
                    SCOPED_TRACE(c.look.name);
                    // Before the card is built, since its load starts with it.
                    arrange(c.look);
                    auto* card = new MetaApiStatusCard(*sources, shop(), {}, compact);
                    QWidget* shown = page(card, size);
                    // Nothing here awaits the card's own load, so its state is watched until it is
                    // done.
                    ASSERT_TRUE(waitUntil([&] { return !card->state().loading(); }, "the card's load"));
                    settlePosted();
                    EXPECT_EQ(renders::findingsIn(shown, {.texts = c.texts, .objectNames = {"metaStatusMain"}}), "");
                    EXPECT_EQ(card->findChild<QWidget*>("metaStatusPageInfo") != nullptr, c.pageInfo);
                    save(shown, QStringLiteral("card_") + c.look.name + (compact ? "_compact" : "_full"));
                }
            }
        }
    }
}

TEST_P(MetaUiRenders, TheSetUpRouteShowsTheSheetsContentForTheShopItIsGiven) {
    // Building a page needs a navigator; this one goes nowhere, as the test looks at the page
    // alone.
    struct MuiNav : Navigator {
        void push(const QString&, const docdb::Map&) override {}
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
    } nav;
    // The route table is shared by the process. It is emptied before, so that routes from
    // elsewhere do not interfere, and again after, because the routes registered here use this
    // fixture's sources.
    RouteTable::clear();
    registerMetaRoutes(*sources);
    seed("social_commerce/sa", kMuiFacebookOnly);
    EXPECT_EQ(RouteTable::build(ModuleRoutes::metaApiSetup, docdb::Map{}, nav), nullptr) << "no shop, no page";
    // The shop travels in the route's arguments, packed by ModuleArgs::forShop; the same route
    // without them built nothing above.
    QWidget* built = RouteTable::build(ModuleRoutes::metaApiSetup, ModuleArgs::forShop(shop()), nav);
    ASSERT_TRUE(built);
    // The page comes back as a bare pointer without a parent, so it is handed to pages to be
    // freed.
    pages.emplace_back(built);
    built->resize(renders::phone);
    built->show();
    auto* view = built->findChild<MetaApiSetupView*>("metaApiSetupView");
    ASSERT_TRUE(view);
    // Both parts are needed: "not loading" may be true before the load begins, and only a status
    // proves that it went through.
    ASSERT_TRUE(waitUntil([&] { return view->state().status().has_value() && !view->state().loading(); }, "the page's status"));
    settlePosted();
    EXPECT_TRUE(view->state().facebookConnected());
    EXPECT_EQ(renders::findingsIn(built, {.texts = {"Boutique Awa", T("meta_facebook_disconnect")}}), "");
    // A desktop page taller than the cards keeps its header to its own height.
    built->resize(renders::desktop);
    settlePosted();
    const QWidget* header = built->findChild<QWidget*>("metaSetupHeader");
    ASSERT_TRUE(header);
    // The height may exceed the hint by eight pixels at most; a header that took a share of the
    // spare height would be far beyond that.
    EXPECT_LE(header->height(), header->sizeHint().height() + 8);
    RouteTable::clear();

    // The same content in its bottom sheet over a window, which the close button ends.
    auto* window = new QWidget;
    window->resize(renders::phone);
    window->show();
    pages.emplace_back(window);
    bool closed = false;
    // Opening the sheet is a task that ends with the sheet, so it must run in the background while
    // the test looks inside.
    runInBackground(muiSheetClosed(openMetaApiSetupSheet(window, *sources, shop()), &closed));
    settlePosted();
    auto* sheet = window->findChild<BottomSheet*>("metaApiSetupSheet");
    ASSERT_TRUE(sheet);
    // Searched within the sheet and not the window, to be sure that the view found is the one the
    // sheet holds.
    auto* inSheet = sheet->findChild<MetaApiSetupView*>("metaApiSetupView");
    ASSERT_TRUE(inSheet);
    ASSERT_TRUE(waitUntil([&] { return inSheet->state().status().has_value() && !inSheet->state().loading(); }, "the sheet's status"));
    settlePosted();
    EXPECT_EQ(renders::findingsIn(window, {.texts = {T("meta_setup_title"), "Boutique Awa", T("meta_instagram_connect")}}), "");
    EXPECT_GT(sheet->panelGeometry().height(), renders::phone.height() / 2) << "the sheet is as tall as its steps";
    save(window, "setup_sheet");
    // Closes the topmost overlay of this window with an empty result, which ends the sheet from
    // outside its view.
    ModalOverlay::closeTop(QVariant(), window);
    // The flag comes from the background task, so this proves that whoever awaits the sheet goes
    // on after it closes.
    ASSERT_TRUE(waitUntil([&] { return closed; }, "the sheet's end"));
}

}  // namespace

// MetaFixture takes the database engine as its parameter. One value is given here, so each test
// above runs once, on SQLite, and writes its pictures once.
INSTANTIATE_TEST_SUITE_P(Engines, MetaUiRenders, ::testing::Values(Engine::Sqlite), engineName);
