// The go-live wizard offscreen: every step at desktop and phone widths in French and English,
// checked as a person would look, and the wizard leaving for the hub.
#include "../mise_en_ligne_wizard_fixture.h"

#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "platform/deployment_settings.h"
#include "shell/shell_routes.h"
#include "storefront/ui/mise_en_ligne_wizard_page.h"
#include "storefront/ui/mise_en_ligne_wizard_views.h"
#include "support/fake_file_picker.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Keeps each push with its arguments and counts the steps back; replaceAll leaves no trace. The
// tests read from it how the wizard left and what it handed on.
struct WizardRecordingNav : Navigator {
    void push(const QString& route, const docdb::Map& args) override { pushes.push_back({route, args}); }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
    std::vector<std::pair<QString, docdb::Map>> pushes;
    int backs = 0;
};

class MiseEnLigneWizardPageTest : public MiseEnLigneWizardFixture {
protected:
    // Three products are stored for every test, because the products step counts them: the
    // rendering test expects 2 selected out of 3.
    void SetUp() override {
        testui::installTheme();
        world.setSetting(platform::Setting::storefrontPublicHost, QStringLiteral("shops.test"));
        putProduct("p1", "Bissap glacé 50 cl", "https://img.test/bissap.jpg", false);
        putProduct("p2", "Mangue séchée du Fouta, sachet de 250 g", "", false);
        putProduct("p3", "Robe wax", "https://img.test/default.jpg", true);
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        // Runs the events left over from the closed overlays before the locale is put back.
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    StorefrontUiSources sources() {
        // Filled by position, like the struct demands; the last entry is the shop settings
        // service. The progress store is set by name below, and it must be the fixture's own,
        // since the tests save steps in it before opening the wizard.
        StorefrontUiSources s{world.db(), TestWorld::kv(), world.clock, session, world.guard(), world.settings(), toasts,
                              images, &files, picker, callable, &service};
        s.miseEnLigne = &progress;
        return s;
    }
    // Shows the wizard in a window the fixture keeps. Opening again destroys the former window
    // together with its page, so pointers to widgets of that page must not be used afterwards.
    // With resume the wizard opens at the step saved for the shop; without it the tests find it at
    // the goal step.
    MiseEnLigneWizardPage* open(QSize size, const Boutique& shop, bool resume = true) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        page = new MiseEnLigneWizardPage(sources(), shop, resume, nav, window.get());
        l->addWidget(page);
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        return page;
    }
    // Handling one round of events can post more, as a new layout does, so three rounds are run.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    ToastCenter toasts{world.clock};
    ProduitImageLoader images{world.http(), QString()};
    FakeFilePicker picker;
    WizardRecordingNav nav;
    // Declared after the toasts, images, picker and nav, and therefore destroyed before them:
    // members go in reverse order, so the page disappears while what it was built with still
    // exists.
    std::unique_ptr<QWidget> window;
    MiseEnLigneWizardPage* page = nullptr;
};

// The label goes into the trace and the image name, the size to the window.
const QList<std::pair<QString, QSize>> kWizardWidths{{"desktop", renders::desktop}, {"phone", QSize(390, 800)}};

}  // namespace

// Opens each step directly through the saved progress instead of tapping towards it, so a broken
// step does not keep the others from being looked at.
TEST_F(MiseEnLigneWizardPageTest, EveryStepRendersWholeAtBothWidthsInBothLanguages) {
    const Boutique shop = putShop(docdb::Map{{"actif", true}, {"slug", "kaloum"}, {"theme_style", "boutique"}});
    // Indexed by step, so the order has to follow the wizard's steps, and a step added there needs
    // a name here or the lookup runs past the end.
    const char* const names[] = {"intent", "shop", "look", "products", "social"};
    for (const QString& locale : AppTranslations::locales())
        for (const auto& [width, size] : kWizardWidths)
            for (int step = 0; step < MiseEnLigneWizardState::stepCount; ++step) {
                SCOPED_TRACE((locale + " " + width + " " + names[step]).toStdString());
                AppTranslations::setLocale(locale);
                // Has to come before open, which resumes at the saved step; the assertion on
                // state->step() confirms that it did.
                progress.saveStep("B1", step);
                open(size, shop);
                MiseEnLigneWizardState* state = page->state();
                ASSERT_NE(state, nullptr);
                ASSERT_EQ(state->step(), step);
                // Products are loaded in the background. From their step on, the selection count
                // and the buttons are checked after they have arrived.
                if (step >= MiseEnLigneWizardState::productsStep) {
                    ASSERT_TRUE(waitUntil([&] { return state->picker().productsLoaded(); }, "the products"));
                }
                settle();
                renders::Expect expect;
                // People count steps from 1 and the code from 0, so step 3 is expected to read as
                // 4 of 5.
                expect.texts << T("ma_vitrine_wizard_title") << T(MiseEnLigneWizardState::stepNameKey(step))
                             << trParams("ma_vitrine_step_of", {{"current", QString::number(step + 1)}, {"total", "5"}});
                expect.columns << "WizardStepScroll";
                // The goal step is the one step without a skip button.
                if (step > 0) expect.objectNames << "WizardSkip";
                switch (step) {
                case 0: expect.texts << T("ma_vitrine_intent_open_shop") << T("ma_vitrine_recommended") << T("ma_vitrine_intent_catalog"); break;
                case 1: expect.objectNames << "WizardSlug" << "WizardPhone" << "WizardContinue"; break;
                case 2: expect.objectNames << "Theme_aurora" << "Theme_boutique" << "Theme_cosmika" << "WizardLookDefault"; break;
                case 3:
                    expect.objectNames << "ProductsToolbar" << "WizardProducts" << "WizardPublish";
                    expect.texts << trParams("ma_vitrine_products_selected_count", {{"count", "2"}, {"total", "3"}});
                    break;
                default:
                    expect.objectNames << "ShareWhatsapp" << "ShareQr" << "ShareCarousel" << "WizardChecklist" << "WizardFinish";
                    // Nothing has been shared in this pass, so the last step offers to finish
                    // without it.
                    expect.texts << T("ma_vitrine_finish_without_share");
                    break;
                }
                EXPECT_EQ(renders::findingsIn(window.get(), expect), "");
                EXPECT_EQ(renders::controlsOutsideOf(window.get()), "");
                // The segments lit are those up to the step.
                EXPECT_EQ(page->findChild<WizardTopBar*>()->property("step").toInt(), step);
                window->grab().save(renders::renderDir("storefront") + QStringLiteral("/mise_en_ligne_%1_%2_%3.png").arg(names[step], locale, width));
                // The page is destroyed before the next pass changes the language and the saved
                // step, so no open wizard sees those changes.
                window.reset();
                page = nullptr;
            }
}

// Visits the two steps that would show the address, the shop step and the sharing step, with the
// host emptied again after SetUp filled it.
TEST_F(MiseEnLigneWizardPageTest, WithoutAPublicAddressTheShopAndSharingStepsSaySoAndOfferNoAddress) {
    world.setSetting(platform::Setting::storefrontPublicHost, QString());
    const Boutique shop = putShop(docdb::Map{{"actif", true}, {"slug", "kaloum"}});
    for (const QString& locale : AppTranslations::locales()) {
        SCOPED_TRACE(locale.toStdString());
        AppTranslations::setLocale(locale);
        progress.saveStep("B1", MiseEnLigneWizardState::shopStep);
        open(QSize(390, 800), shop);
        settle();
        renders::Expect shopStep;
        shopStep.texts << T("ma_vitrine_shop_subtitle_no_address");
        shopStep.columns << "WizardStepScroll";
        EXPECT_EQ(renders::findingsIn(window.get(), shopStep), "");
        // The preview label still exists without a host but is hidden, so its visibility is tested
        // and not its absence.
        EXPECT_FALSE(page->findChild<QWidget*>("WizardPreviewUrl")->isVisible()) << "no bare \"/b/\"";
        for (const QLabel* label : window->findChildren<QLabel*>())
            EXPECT_FALSE(label->isVisible() && label->text().contains("/b/")) << label->text().toStdString();
        window->grab().save(renders::renderDir("storefront") + QStringLiteral("/mise_en_ligne_shop_no_address_%1.png").arg(locale));

        progress.saveStep("B1", MiseEnLigneWizardState::socialStep);
        // Replaces the window of the shop step; from here page is the wizard resumed at the
        // sharing step.
        open(QSize(390, 800), shop);
        ASSERT_TRUE(waitUntil([&] { return page->state()->picker().productsLoaded(); }, "the products"));
        settle();
        renders::Expect social;
        social.texts << T("ma_vitrine_no_address_notice");
        social.objectNames << "WizardNoAddressNotice" << "WizardChecklist" << "WizardFinish";
        social.columns << "WizardStepScroll";
        EXPECT_EQ(renders::findingsIn(window.get(), social), "");
        // Unlike the preview label, the share buttons must not exist at all, hidden or not.
        for (const char* name : {"ShareWhatsapp", "ShareSms", "ShareInstagram", "ShareQr"}) EXPECT_FALSE(page->findChild<QWidget*>(name)) << name;
        window->grab().save(renders::renderDir("storefront") + QStringLiteral("/mise_en_ligne_social_no_address_%1.png").arg(locale));
        window.reset();
        page = nullptr;
    }
}

TEST_F(MiseEnLigneWizardPageTest, TheGoalStepHasNoSkipAndAChosenGoalMovesToTheShopStep) {
    // Starts without resuming and with nothing stored for the site, as a new shop would.
    open(renders::desktop, putShop(docdb::Map{}), false);
    EXPECT_EQ(page->findChild<QPushButton*>("WizardSkip"), nullptr);
    QAbstractButton* card = page->findChild<QAbstractButton*>("Intent_social_focus");
    ASSERT_NE(card, nullptr);
    card->click();
    // The next step need not be there when the click returns, so the test waits for a field that
    // belongs to it.
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QLineEdit*>("WizardSlug") != nullptr; }, "the shop step"));
    EXPECT_EQ(progress.intent("B1"), QStringLiteral("social_focus"));
    auto* slug = page->findChild<QLineEdit*>("WizardSlug");
    // No slug is stored, so the field comes filled with a proposal.
    EXPECT_EQ(slug->text(), QStringLiteral("boutique-kaloum"));
    // No logo on the site or the shop: its initial.
    auto* avatar = page->findChild<LogoAvatar*>();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->initial(), QStringLiteral("B"));
    QWidget* skip = page->findChild<QWidget*>("WizardSkip");
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->isVisible());
}

// Leaves once by finishing from the last step and once by skipping from step 2. Both go back and
// push the hub; the greeting flag and the completed mark are what differ.
TEST_F(MiseEnLigneWizardPageTest, FinishingGoesBackAndOpensTheHubWithItsGreeting_SkippingWithout) {
    for (const bool completed : {true, false}) {
        nav = {};
        // Without this, the completion stored by the first pass would still be there when the
        // second expects none.
        progress.reset("B1");
        progress.saveStep("B1", completed ? 4 : 2);
        open(renders::phone, putShop(docdb::Map{{"actif", true}, {"slug", "kaloum"}}));
        QPushButton* b = page->findChild<QPushButton*>(completed ? "WizardFinish" : "WizardSkip");
        ASSERT_NE(b, nullptr);
        b->click();
        EXPECT_EQ(nav.backs, 1);
        ASSERT_EQ(nav.pushes.size(), 1u);
        EXPECT_EQ(nav.pushes[0].first, ModuleRoutes::maVitrine);
        // The entry is sent in both cases, with false after a skip. The hub's own test shows that
        // its presence leads to the hub whatever its value.
        EXPECT_EQ(nav.pushes[0].second.value("showSuccess"), docdb::Value(completed));
        // The shop is read back from the pushed arguments, as the route that receives them would
        // do.
        EXPECT_EQ(ModuleArgs::shopOf(nav.pushes[0].second)->id, QStringLiteral("B1"));
        EXPECT_EQ(progress.isCompleted("B1"), completed);
        window.reset();
    }
}

TEST_F(MiseEnLigneWizardPageTest, WithoutAStorefrontRightTheWizardOnlySaysSo) {
    // The role is changed before the wizard is built, which decides from it what to show.
    session.setUser(userOf(RoleNames::caissier));
    open(renders::phone, putShop(docdb::Map{}), false);
    ASSERT_FALSE(page->state()->mayOpen());
    EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("access_denied")}, .objectNames = {"WizardDenied"}}), "");
    // The goal cards are not built at all for this user; a hidden one would be found here and fail
    // the test.
    EXPECT_EQ(page->findChild<QAbstractButton*>("Intent_open_shop"), nullptr);
}

TEST_F(MiseEnLigneWizardPageTest, ANewShopGoesOnlineThroughTheStepsAsTapped) {
    // A host different from the one in SetUp, so the preview further down proves that the setting
    // is read and not a fixed address shown.
    world.settings().set(platform::Setting::storefrontPublicHost, QStringLiteral("vitrine.test"));
    open(QSize(390, 800), putShop(docdb::Map{}), false);
    page->findChild<QAbstractButton*>("Intent_open_shop")->click();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QLineEdit*>("WizardSlug") != nullptr; }, "the shop step"));
    auto* slug = page->findChild<QLineEdit*>("WizardSlug");
    slug->selectAll();
    // Typed over the selected proposal. The capital K and the space are refused key by key, not
    // converted, so "Kaloum 2" leaves "aloum2".
    QTest::keyClicks(slug, "Kaloum 2");
    EXPECT_EQ(slug->text(), QStringLiteral("aloum2"));
    settle();
    auto* preview = page->findChild<QLabel*>("WizardPreviewUrl");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text(), QStringLiteral("https://vitrine.test/b/aloum2"));
    // Waits for the step and for the end of saving together. The stored site is read right after,
    // and the step number alone would not tell that the write is done.
    const auto stepShown = [&](int step) {
        return waitUntil([&] { return page->state()->step() == step && !page->state()->saving(); }, "the next step");
    };
    page->findChild<QPushButton*>("WizardContinue")->click();
    ASSERT_TRUE(stepShown(MiseEnLigneWizardState::lookStep));
    // Read from storage, not from the page: continuing has to have saved the slug.
    EXPECT_EQ(storedSite().value("slug"), docdb::Value("aloum2"));
    settle();
    page->findChild<QAbstractButton*>("Theme_cosmika")->click();
    settle();
    page->findChild<QPushButton*>("WizardContinue")->click();
    ASSERT_TRUE(stepShown(MiseEnLigneWizardState::productsStep));
    EXPECT_EQ(storedSite().value("theme_style"), docdb::Value("cosmika"));
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QListView*>("WizardProducts") != nullptr; }, "the products"));
    settle();
    auto* publish = page->findChild<QPushButton*>("WizardPublish");
    // No product was tapped, so the selection the step starts with must be enough to publish.
    ASSERT_TRUE(publish->isEnabled());
    publish->click();
    ASSERT_TRUE(stepShown(MiseEnLigneWizardState::socialStep));
    // Waited for separately, because the wizard may show the last step before the products are
    // written.
    ASSERT_TRUE(waitUntil([&] { return product("p1").value("publie_en_ligne") == docdb::Value(true); }, "p1 published"));
    settle();
    EXPECT_NE(page->findChild<QPushButton*>("WizardFinish"), nullptr);
    // The place is saved as the steps go by, so leaving now and resuming would open the last step
    // again.
    EXPECT_EQ(progress.savedStep("B1"), 4);
}
