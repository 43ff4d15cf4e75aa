// The storefront hub offscreen in its three states at desktop and phone widths in both
// languages, each looked at as a person would, the taps that leave it, and where "Ma vitrine"
// leads.
#include "../ma_vitrine_hub_fixture.h"

#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "meta/meta_services.h"
#include "meta/ui/meta_ui_sources.h"
#include "pdf/pdf_printing.h"
#include "session/local_session.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "social/ui/social_services.h"
#include "storefront/ui/ma_vitrine_hub_page.h"
#include "storefront/ui/mise_en_ligne_wizard_page.h"
#include "storefront/ui/site_web_settings_sheet.h"
#include "support/fake_share_seams.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/ui_theme_once.h"
#include "support/wait_until.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QLabel>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using docdb::Map;

namespace {

// Ends at once with an empty list, the same as a person choosing nothing, so no test here waits on
// a file dialog.
struct HubNoPicker : FilePicker {
    QCoro::Task<std::vector<PickedFile>> pick(FilePick) override { co_return std::vector<PickedFile>{}; }
};

// Keeps what the hub asked to open.
struct HubNav : Navigator {
    // Plain routes and page openings go into this one list in the order asked, so its last entry
    // is the latest departure of either kind. The openings themselves are kept in pages as well.
    QStringList pushed;
    docdb::Map lastArgs;
    std::vector<ScreenOpening> pages;
    void push(const QString& route, const docdb::Map& args) override {
        pushed << route;
        // Only the latest arguments are held. The test that starts from the wizard builds the hub
        // from them.
        lastArgs = args;
    }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
    void pushOpening(ScreenOpening opening) override {
        // The name is copied before the opening is moved on the next line; the other way round it
        // would be read from an object already emptied.
        pushed << opening.name;
        pages.push_back(std::move(opening));
    }
};

class MaVitrineHubPageTest : public MaVitrineHubFixture {
protected:
    void SetUp() override {
        testui::installTheme();
        // The host stands before any page is built. A test that needs a shop without a public
        // address empties it again in its own body.
        world.setSetting(platform::Setting::storefrontPublicHost, QStringLiteral("shops.test"));
    }
    void TearDown() override {
        // closeTop reports whether it closed something, so the empty loop runs until no overlay is
        // left to cover the next test.
        while (ModalOverlay::closeTop()) {}
        RouteTable::clear();
        QCoreApplication::processEvents();
        // The locale belongs to the whole program, not to the fixture, and a test that loops over
        // the languages leaves it at the last one.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    StorefrontUiSources sources() {
        // The values in braces are matched by position, so their order has to follow the struct.
        // The fields set below are pointers to members of this fixture, which therefore has to
        // outlive each page built from them.
        StorefrontUiSources s{world.db(), TestWorld::kv(), world.clock, session, world.guard(), world.settings(), toastCenter,
                              images, &files, picker, callable};
        s.shopSettings = &service;
        s.clipboard = &clip;
        s.social = &social;
        s.meta = &metaUi;
        s.miseEnLigne = &progress;
        return s;
    }
    // Stores a product already published, under a category of shop B1, the id the tests also use
    // for progress and for the cached count. The write is awaited, so the product is there before
    // a page opens.
    void putPublished(const QString& id) {
        await(world.db().doc("produits/" + id).set(Map{
            {"nom", "Pagne " + id}, {"prix_vente", 1000}, {"publie_en_ligne", true},
            {"categorie", Map{{"id", "c1"}, {"nom", "Tissus"}, {"boutique", Map{{"id", "B1"}, {"entreprise", Map{{"id", "E1"}}}}}}}}));
    }
    // Builds the hub in a window that owns it and hands the window to the caller. The page member
    // is a plain pointer into that window: it dangles once the window goes, and a later open
    // points it at the newer hub.
    std::unique_ptr<QWidget> open(const Boutique& shop, QSize size, bool showSuccess = false) {
        auto window = std::make_unique<QWidget>();
        window->resize(size);
        auto* l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        page = new MaVitrineHubPage(sources(), shop, showSuccess, nav, window.get());
        l->addWidget(page);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Work posted while the page is shown runs before the caller looks for widgets.
        settlePosted();
        return window;
    }
    // Searches at any depth, but only below the current page; sheets and dialogs are looked up
    // from the window or among all widgets. A missing name or another type gives null.
    template <class W = QWidget>
    W* find(const char* name) const { return page->findChild<W*>(QString::fromLatin1(name)); }
    // Gives a count, not a yes or no, so that a greeting shown twice can be told from one shown
    // once. Each comparison adds 0 or 1.
    int toastsTitled(const QString& title) const {
        int n = 0;
        for (const auto& t : toastCenter.visible()) n += t.title == title;
        return n;
    }
    // Matches the message where the function above matches the title; the confirmation of the
    // copied bio is recognised this way.
    int toastsWith(const QString& message) const {
        int n = 0;
        for (const auto& t : toastCenter.visible()) n += t.message == message;
        return n;
    }

    // Members are built in the order written here, and later ones take earlier ones: social takes
    // toastCenter, meta takes browser and social, metaUi takes meta, images and clip. Moving one
    // above something it takes would pass on an object not yet built.
    HubNoPicker picker;
    ToastCenter toastCenter{world.clock};
    ProduitImageLoader images{world.http(), QString()};
    FakeClipboard clip;
    RecordingBrowserLauncher browser;
    SocialServices social{world.db(), world.guard(), TestWorld::kv(), world.clock, world.settings(), callable, toastCenter, pdf::printService()};
    MetaServices meta{callable, world.db(), world.clock, browser, social.settings(), social.presence(), social.analytics(), qGuiApp};
    MetaUiSources metaUi{world.db(), world.clock, session, toastCenter, images, browser, clip, callable, meta,
                         social.settings(), social.presence(), social.analytics()};
    HubNav nav;
    // Owned by the window around it, never by the fixture.
    MaVitrineHubPage* page = nullptr;
};

// One row of the state table. The name does more than label: it goes into the image files and is
// compared with "closed" for the cached count and with "open" for the advanced part, so renaming a
// row changes what is tested. The status is a translation key, looked up again in each language.
struct HubCase {
    const char* name;
    Map site;
    bool completed;
    const char* statusKey;
    QStringList cards;
};

}  // namespace

// Crosses the three rows with each language and two widths, opening a new window for each
// combination. The two products stored first agree with the count of 2 cached for the open and
// offline rows.
TEST_F(MaVitrineHubPageTest, TheHubShowsItsThreeStatesWithTheirCardsAtBothWidthsInBothLanguages) {
    putPublished("p1");
    putPublished("p2");
    const std::vector<HubCase> cases = {
        {"open", Map{{"actif", true}, {"slug", "kaloum"}, {"titre", "Kaloum Mode"}}, true, "ma_vitrine_status_open",
         {"maVitrineUnpublishCard"}},
        {"offline", Map{{"actif", false}, {"slug", "kaloum"}, {"titre", "Kaloum Mode"}}, true, "ma_vitrine_status_offline",
         {"maVitrineRepublishCta", "maVitrineHeroRepublish"}},
        {"closed", Map{{"actif", false}}, false, "ma_vitrine_status_closed", {"maVitrineBanner"}},
    };
    const QList<std::pair<QString, QSize>> widths{{"desktop", renders::desktop}, {"phone", QSize(390, 844)}};
    for (const HubCase& c : cases) {
        // The progress store is shared by the rows. Without the reset, the closed row would still
        // count as completed from the offline row before it.
        progress.reset("B1");
        if (c.completed) progress.markCompleted("B1");
        // The count is the server's; this device's last one shows meanwhile.
        social.presence().cachePublishedCount("B1", QString(c.name) == "closed" ? 0 : 2);
        const Boutique shop = putShop(c.site);
        for (const QString& locale : AppTranslations::locales())
            for (const auto& [width, size] : widths) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.name, locale, width).toStdString());
                AppTranslations::setLocale(locale);
                // The language is set before the page is built, and the expected texts below are
                // looked up after it, so both sides speak the same one.
                auto window = open(shop, size);
                renders::Expect expect;
                // The name expected is "Boutique Kaloum", although two rows title the site "Kaloum
                // Mode". The address comes from the presence service and is looked for in the
                // closed row too, where no slug is set.
                expect.texts << T(c.statusKey) << "Boutique Kaloum" << social.presence().shopUrl(shop) << T("ma_vitrine_trust_title") << T("ma_vitrine_trust_legal")
                             << T("ma_vitrine_quick_share") << "WhatsApp" << "QR" << T("ma_vitrine_advanced_title")
                             << T("ma_vitrine_social_card_title");
                expect.columns << "maVitrineScroll";
                // The first seven names are wanted in all three states. The row adds what sets its
                // state apart, for example the unpublish card when open or the banner when closed.
                expect.objectNames << "maVitrineStatusHero" << "maVitrineTrustChecklist" << "maVitrineCreateCard" << "maVitrineProductsCard"
                                   << "maVitrineSocialCard" << "maVitrineQuickShare" << "maVitrineAdvancedHeader" << c.cards;
                // The findings come back as text and are compared with an empty string, so a
                // failure prints what was found instead of a bare false.
                EXPECT_EQ(renders::findingsIn(window.get(), expect), "");
                EXPECT_EQ(renders::controlsOutsideOf(window.get()), "");
                // The state, the language and the width make up the file name, so one combination
                // does not overwrite another. The pictures are there to be looked at; the test is
                // decided by the checks.
                window->grab().save(renders::renderDir("storefront") + QStringLiteral("/ma_vitrine_hub_%1_%2_%3.png").arg(c.name, locale, width));
                // The whole scrolled column, for a look below the fold.
                page->findChild<QScrollArea*>("maVitrineScroll")->widget()->grab().save(
                    renders::renderDir("storefront") + QStringLiteral("/ma_vitrine_hub_%1_%2_%3_full.png").arg(c.name, locale, width));
                // The advanced part is unfolded after both pictures above are taken, so those show
                // it folded. One state is enough for it.
                if (QString(c.name) == "open") {
                    page->state()->toggleAdvanced();
                    renders::Expect advanced;
                    advanced.texts << T("public_website_settings") << T("public_website_domain_section") << T("ma_vitrine_advanced_more_title")
                                   << T("ma_vitrine_restart_wizard");
                    settlePosted();  // the unfolded tiles get their room once the column is laid out again
                    EXPECT_EQ(renders::findingsIn(window.get(), advanced), "");
                    page->findChild<QScrollArea*>("maVitrineScroll")->widget()->grab().save(
                        renders::renderDir("storefront") + QStringLiteral("/ma_vitrine_hub_advanced_%1_%2.png").arg(locale, width));
                }
            }
    }
}

// Starts with a closed shop, then goes through one that is online: the trust rows, the address,
// the see button and the QR code, watching after which of them the shop counts as shared.
TEST_F(MaVitrineHubPageTest, TheHeroButtonsFollowTheStateAndTheTrustRowsOpenTheirPages) {
    // Looks the buttons up anew at each call, because they belong to the current page. Pointers
    // kept from the closed hub would dangle once its window is gone.
    const auto buttons = [&] { return std::make_pair(find<QPushButton>("maVitrineSee"), find<QPushButton>("maVitrineShare")); };
    auto closed = open(putShop(Map{{"actif", false}}), renders::desktop);
    ASSERT_TRUE(buttons().first && buttons().second);
    // Both buttons are present while the shop is closed, just not usable.
    EXPECT_FALSE(buttons().first->isEnabled());
    EXPECT_FALSE(buttons().second->isEnabled());
    // The shop is inactive like the offline row of the first test, but it has no slug and its
    // wizard was not marked completed here, and so nothing is offered for republishing.
    EXPECT_FALSE(find("maVitrineHeroRepublish"));
    // Takes the closed hub away with its window before open points page at the new one.
    closed.reset();
    auto online = open(putShop(Map{{"actif", true}, {"slug", "kaloum"}}), renders::desktop);
    EXPECT_TRUE(buttons().first->isEnabled());
    EXPECT_TRUE(buttons().second->isEnabled());
    // A row is named by a fixed prefix followed by its translation key. It is found as a plain
    // widget, which has no click method, hence the simulated mouse.
    QTest::mouseClick(find("maVitrineTrustRow_ma_vitrine_trust_legal"), Qt::LeftButton);
    // Checked before back() is called, which is undefined on an empty vector.
    ASSERT_FALSE(nav.pages.empty());
    const auto* args = nav.pages.back().routeArgs<SiteWebSettingsPageArgs>();
    ASSERT_TRUE(args);
    EXPECT_EQ(args->initialSection, SiteWebSettingsSectionId::legalCgv);
    EXPECT_TRUE(args->onSaved) << "the hub reloads after a save";
    QTest::mouseClick(find("maVitrineTrustRow_ma_vitrine_trust_products"), Qt::LeftButton);
    // This row leaves by a plain route, so it shows up in pushed and not in pages.
    EXPECT_EQ(nav.pushed.back(), ModuleRoutes::storefrontPublish);

    // Read once before the taps, so the clipboard and the browser are held to the same address.
    const QString url = page->state()->shopUrl();
    QTest::mouseClick(find("maVitrineUrl"), Qt::LeftButton);
    // The whole list is compared: one tap copies the address once and nothing else.
    EXPECT_EQ(clip.texts, QStringList{url});
    buttons().first->click();
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0].toString(), url);
    // By now the address has been copied from the hub and opened in the browser, and neither
    // counts as sharing.
    EXPECT_FALSE(page->state()->shopShared());
    QTest::mouseClick(find("maVitrineChip_QR"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->state()->shopShared()) << "opening the QR code is no share";
    // The QR code opens outside the part of the tree that find searches, so its copy button is
    // picked out of all the widgets of the program by name.
    QPushButton* copyQr = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("socialQrCopy")) copyQr = qobject_cast<QPushButton*>(w);
    ASSERT_TRUE(copyQr);
    copyQr->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->state()->shopShared()) << "its link copied is";
    // The dialog is closed and the posted work done before the hub is checked for the text that
    // tells of the share.
    while (ModalOverlay::closeTop()) {}
    settlePosted();
    EXPECT_EQ(renders::findingsIn(online.get(), {.texts = {T("ma_vitrine_social_done")}}), "");
}

// Opens the same published shop first without a host, then with one. Its data and progress stay
// the same, so the host alone accounts for what appears or goes missing.
TEST_F(MaVitrineHubPageTest, WithoutAPublicAddressThePublishedHubSaysSoAndOffersNoAddressControl) {
    putPublished("p1");
    progress.markCompleted("B1");
    social.presence().cachePublishedCount("B1", 1);
    const Boutique shop = putShop(Map{{"actif", true}, {"slug", "kaloum"}, {"titre", "Kaloum Mode"}});
    // Checked both ways: none of these may exist without a host, and all of them must with one.
    // The second pass also shows that the names are spelled right, so the absence in the first
    // means something.
    const char* addressControls[] = {"maVitrineUrl", "maVitrineSee", "maVitrineShare", "maVitrineQuickShare", "maVitrineChip_QR",
                                     "maVitrineSocialCard"};
    for (const QString& host : {QString(), QStringLiteral("shops.test")}) {
        world.setSetting(platform::Setting::storefrontPublicHost, host);
        for (const QString& locale : AppTranslations::locales()) {
            SCOPED_TRACE((host + " " + locale).toStdString());
            AppTranslations::setLocale(locale);
            auto window = open(shop, QSize(390, 844));
            renders::Expect expect;
            expect.columns << "maVitrineScroll";
            if (host.isEmpty()) {
                expect.texts << T("ma_vitrine_status_no_address") << T("ma_vitrine_no_address_notice");
                expect.objectNames << "maVitrineNoAddressNotice";
                for (const char* name : addressControls) EXPECT_FALSE(find(name)) << name;
                // "/b/" stands between the host and the slug, so a visible label holding it shows
                // an address, even one with its host missing. Hidden labels may hold it.
                for (const QLabel* label : window->findChildren<QLabel*>())
                    EXPECT_FALSE(label->isVisible() && label->text().contains("/b/")) << "an address shown: " << label->text().toStdString();
            } else {
                expect.texts << T("ma_vitrine_status_open") << "https://shops.test/b/kaloum";
                for (const char* name : addressControls) EXPECT_TRUE(find(name)) << name;
                EXPECT_FALSE(find("maVitrineNoAddressNotice"));
            }
            EXPECT_EQ(renders::findingsIn(window.get(), expect), "");
            EXPECT_EQ(renders::controlsOutsideOf(window.get()), "");
            window->grab().save(renders::renderDir("storefront") +
                                QStringLiteral("/ma_vitrine_hub_%1_%2.png").arg(host.isEmpty() ? "no_address" : "address", locale));
        }
    }
}

// Opens the sheet by a tap on the social card, checks its texts, then taps the bio entry and
// expects two things: the bio copied and the sheet gone.
TEST_F(MaVitrineHubPageTest, TheSocialSheetShowsItsFiveEntriesAndClosesBeforeOneRuns) {
    const Boutique shop = putShop(Map{{"actif", true}, {"slug", "kaloum"}});
    const QList<std::pair<QString, QSize>> widths{{"desktop", renders::desktop}, {"phone", QSize(390, 844)}};
    for (const QString& locale : AppTranslations::locales())
        for (const auto& [width, size] : widths) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(locale, width).toStdString());
            AppTranslations::setLocale(locale);
            auto window = open(shop, size);
            auto* card = find("maVitrineSocialCard");
            ASSERT_TRUE(card);
            // On a small screen the card can lie below the fold. It is brought into view and the
            // layout settled before its size is used to aim the tap.
            page->findChild<QScrollArea*>("maVitrineScroll")->ensureWidgetVisible(card);
            settlePosted();
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
            settlePosted();
            // Searched from the window, since find would look no further than the page.
            auto* sheet = window->findChild<QWidget*>("maVitrineSocialSheet");
            ASSERT_TRUE(sheet);
            renders::Expect expect;
            // "Meta & Facebook" reads as typed: nothing takes its ampersand for a shortcut mark.
            expect.texts << T("ma_vitrine_configure_social") << T("ma_vitrine_share_whatsapp") << T("ma_vitrine_share_sms")
                         << T("ma_vitrine_share_instagram") << T("ma_vitrine_copy_bio") << T("social_hub_menu_meta")
                         << T("meta_setup_subtitle");
            EXPECT_EQ(renders::findingsIn(window.get(), expect), "");
            EXPECT_EQ(renders::controlsOutsideOf(window.get()), "");
            window->grab().save(renders::renderDir("storefront") + QStringLiteral("/ma_vitrine_social_sheet_%1_%2.png").arg(locale, width));
            auto* bio = window->findChild<QWidget*>("socialSheetBio");
            ASSERT_TRUE(bio);
            QTest::mouseClick(bio, Qt::LeftButton, {}, QPoint(bio->width() / 2, bio->height() / 2));
            // The copy need not be finished when the click returns, so the test waits for the
            // toast that confirms it.
            ASSERT_TRUE(waitUntil([&] { return toastsWith(T("ma_vitrine_bio_copied")) > 0; },
                                  "the bio text copied"));
            settlePosted();
            // findChild also returns hidden widgets, so null here means the sheet has left the
            // window, not that it is merely out of sight.
            EXPECT_FALSE(window->findChild<QWidget*>("maVitrineSocialSheet")) << "the sheet closed first";
        }
}

// Two users with fewer rights: one who manages the site but has no product right, then one who may
// only consult it.
TEST_F(MaVitrineHubPageTest, WithoutTheProductRightTheNoticeOpensThePublishingPageAndNoCreationCardShows) {
    grant({UserAction::gererSiteVitrine});
    auto window = open(putShop(Map{{"actif", true}, {"slug", "kaloum"}}), renders::phone);
    EXPECT_FALSE(find("maVitrineCreateCard"));
    QWidget* banner = find("maVitrineBanner");
    ASSERT_TRUE(banner);
    QPushButton* action = nullptr;
    // The button is recognised by its label in the current language; the banner is searched alone
    // so that the same words elsewhere on the hub do not count.
    for (QPushButton* b : banner->findChildren<QPushButton*>())
        if (b->text() == T("ma_vitrine_add_products")) action = b;
    ASSERT_TRUE(action);
    action->click();
    EXPECT_EQ(nav.pushed.back(), ModuleRoutes::storefrontPublish);
    // This grant has to take the place of the first one. Were the management right still held, the
    // missing card below would prove nothing.
    grant({UserAction::consulterSiteVitrine});
    // The first window is still open, but find searches the page opened last, which is the
    // viewer's.
    auto viewer = open(putShop(Map{{"actif", true}, {"slug", "kaloum"}}), renders::phone);
    EXPECT_FALSE(find("maVitrineUnpublishCard")) << "taking offline needs the management right";
}

// The last argument of open asks for the greeting, as an arrival from the wizard does.
TEST_F(MaVitrineHubPageTest, TheGreetingAfterTheWizardShowsOnceAndInvitesToShareOnlyAnAddressThatExists) {
    auto window = open(putShop(Map{{"actif", true}, {"slug", "kaloum"}}), renders::desktop, true);
    EXPECT_EQ(toastsTitled(T("ma_vitrine_success_title")), 1);
    // Changes the hub's state after the greeting was shown; the count staying at 1 proves that the
    // change does not greet again.
    page->state()->toggleAdvanced();
    settlePosted();
    EXPECT_EQ(toastsTitled(T("ma_vitrine_success_title")), 1);

    world.setSetting(platform::Setting::storefrontPublicHost, QString());
    // The new hub is built before the assignment destroys the old window, so page already points
    // to the new one when the old one goes.
    window = open(putShop(Map{{"actif", true}, {"slug", "kaloum"}}), renders::desktop, true);
    EXPECT_EQ(toastsTitled(T("ma_vitrine_status_no_address")), 1);
    // The one greeting counted is the toast from the first half, still visible in the shared toast
    // centre. A second would make it 2.
    EXPECT_EQ(toastsTitled(T("ma_vitrine_success_title")), 1) << "no greeting invites to share a link that does not exist";
}

// Builds the route with different arguments and looks at the type of page that comes back: a shop
// not yet online gets the wizard, the others the hub.
TEST_F(MaVitrineHubPageTest, MaVitrineOpensTheWizardOrTheHubInPlaceOfThePlaceholder) {
    registerStorefrontRoutes(sources());
    ASSERT_TRUE(RouteTable::has(ModuleRoutes::maVitrine));
    const Boutique fresh = putShop(Map{{"actif", false}});
    // The route hands back a widget without a parent, so the test has to take ownership of it.
    std::unique_ptr<QWidget> wizard(RouteTable::build(ModuleRoutes::maVitrine, ModuleArgs::forShop(fresh), nav));
    EXPECT_TRUE(qobject_cast<MiseEnLigneWizardPage*>(wizard.get()));
    // The shop is still the one that led to the wizard above. The added showSuccess entry is what
    // changes the page, and the hub comes with either value, true or false.
    docdb::Map greeting = ModuleArgs::forShop(fresh);
    greeting.insert("showSuccess", true);
    std::unique_ptr<QWidget> greeted(RouteTable::build(ModuleRoutes::maVitrine, greeting, nav));
    EXPECT_TRUE(qobject_cast<MaVitrineHubPage*>(greeted.get())) << "the wizard's completion lands on the hub";
    greeting.insert("showSuccess", false);
    std::unique_ptr<QWidget> putOff(RouteTable::build(ModuleRoutes::maVitrine, greeting, nav));
    EXPECT_TRUE(qobject_cast<MaVitrineHubPage*>(putOff.get())) << "a wizard put off for later lands on the hub too";
    std::unique_ptr<QWidget> hub(RouteTable::build(ModuleRoutes::maVitrine, ModuleArgs::forShop(putShop(Map{{"actif", true}, {"slug", "kaloum"}})), nav));
    EXPECT_TRUE(qobject_cast<MaVitrineHubPage*>(hub.get()));
    // An opener holding the shop from before its storefront was published: the device's copy decides.
    LocalSession::setFavorisStore(TestWorld::kv(), fresh, true);
    // Only the device's copy goes online; the object fresh still says inactive. Building the route
    // from fresh must therefore look at the stored copy to arrive at the hub.
    LocalSession::applyLocalBoutiqueUpdate(TestWorld::kv(), fresh, Map{{"site_web", Map{{"actif", true}, {"slug", "kaloum"}}}});
    std::unique_ptr<QWidget> stale(RouteTable::build(ModuleRoutes::maVitrine, ModuleArgs::forShop(fresh), nav));
    EXPECT_TRUE(qobject_cast<MaVitrineHubPage*>(stale.get()));
}

// The way a new owner goes: the wizard's last step, the hub it opens, "Voir", "Partager", the
// share sheet's "Fermer", then a scroll down the hub. The share runs on after the sheet closes
// and the hub that started it has rebuilt itself meanwhile: nothing it holds may have gone.
TEST_F(MaVitrineHubPageTest, FromTheWizardTheHubOpensSharesClosesTheSheetAndScrolls) {
    registerStorefrontRoutes(sources());
    putPublished("p1");
    for (const QSize size : {renders::desktop, renders::phone}) {
        SCOPED_TRACE(size.width());
        // The recorder and the progress serve both sizes, so each pass starts them again and
        // cannot be satisfied by what the first one left.
        nav = {};
        progress.reset("B1");
        // Steps count from 0, so 4 is the fifth and last, the one with the finish button. The
        // wizard is told to resume and opens there directly.
        progress.saveStep("B1", 4);
        const Boutique shop = putShop(Map{{"actif", true}, {"slug", "kaloum"}, {"titre", "Kaloum Mode"}});
        {
            // The wizard lives in a block of its own and is destroyed before the hub is built. The
            // hub has to manage with the arguments the navigator kept.
            QWidget window;
            window.resize(size);
            auto* l = new QVBoxLayout(&window);
            auto* wizard = new MiseEnLigneWizardPage(sources(), shop, true, nav, &window);
            l->addWidget(wizard);
            window.show();
            settlePosted();
            auto* finish = wizard->findChild<QPushButton*>("WizardFinish");
            ASSERT_NE(finish, nullptr);
            finish->click();
            ASSERT_EQ(nav.pushed.back(), ModuleRoutes::maVitrine);
        }
        std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
        window->resize(size);
        auto* l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        // Uses the arguments the wizard itself pushed, not ones made up here, so the handover
        // between the two pages is tested as well.
        QWidget* built = RouteTable::build(ModuleRoutes::maVitrine, nav.lastArgs, nav);
        page = qobject_cast<MaVitrineHubPage*>(built);
        ASSERT_NE(page, nullptr) << "the wizard's completion lands on the hub";
        // The built page has no owner until now; from here the window deletes it.
        built->setParent(window.get());
        l->addWidget(built);
        window->show();
        QApplication::setActiveWindow(window.get());
        settlePosted();

        find<QPushButton>("maVitrineSee")->click();
        ASSERT_FALSE(browser.opened.empty());
        // The browser recorder is not emptied between the two sizes, so the last address opened is
        // the one that counts.
        EXPECT_EQ(browser.opened.back().toString(), page->state()->shopUrl());
        find<QPushButton>("maVitrineShare")->click();
        settlePosted();
        QWidget* sheet = nullptr;
        // The search covers the whole program, and the visibility test passes over a hidden sheet
        // of the same name.
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("socialShareSheet") && w->isVisible()) sheet = w;
        ASSERT_NE(sheet, nullptr) << "the share sheet";
        QPushButton* close = nullptr;
        for (QPushButton* b : sheet->findChildren<QPushButton*>())
            if (b->text() == T("close")) close = b;
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        // The share is recorded after the sheet has closed, not during the click, so the state is
        // polled until it says so.
        ASSERT_TRUE(waitUntil([&] { return page->state()->shopShared(); }, "the share recorded once the sheet closed"));
        settlePosted();
        EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("ma_vitrine_social_done")}}), "") << "the rebuilt hub says it";

        auto* scroll = find<QScrollArea>("maVitrineScroll");
        QWidget* viewport = scroll->viewport();
        const QPoint at = viewport->rect().center();
        // Six wheel notches downwards: Qt counts 120 for one notch, and a negative value moves
        // towards the end of the page. Events are run after each, so the rebuilt hub has to cope
        // with every step of the scroll.
        for (int i = 0; i < 6; ++i) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            settlePosted();
        }
        // Holds only if the column is taller than its window, which it must be at the desktop size
        // too.
        EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the hub scrolled";
        EXPECT_TRUE(page->isVisible());
        window.reset();
        page = nullptr;
        // Runs what was still posted after the hub is gone, so a late call into the deleted page
        // would come to light within this pass.
        settlePosted();
    }
}
