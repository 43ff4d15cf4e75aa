// Both storefront settings pages offscreen at desktop and phone widths, in French and English:
// the shell's side list or end drawer, a few sections, each checked as a person would look.
#include "../site_web_settings_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "storefront/storefront_enterprise_service.h"
#include "storefront/ui/site_web_entreprise_settings_page.h"
#include "storefront/ui/site_web_section_nav_tile.h"
#include "storefront/ui/site_web_settings_end_drawer.h"
#include "storefront/ui/site_web_settings_page.h"
#include "storefront/ui/site_web_settings_shell.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using Sid = SiteWebSettingsSectionId;

namespace {

// Ends at once with no files, so no system dialog can open during a test. The co_return is what
// makes the function a coroutine with a task to await.
struct NoPicker : FilePicker {
    QCoro::Task<std::vector<PickedFile>> pick(FilePick) override { co_return std::vector<PickedFile>{}; }
};

// The picker, toasts and enterprise service are members, so they outlive the pages, which are
// locals of each test and are handed these objects.
class SiteWebSettingsPagesRenderTest : public SiteWebSettingsFixture {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        // closeTop() returns false when no overlay is left, which ends the loop. Pending events
        // then run before the locale goes back to the fallback for the next test.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Sizes the widget before showing it, so its first layout is already the desktop or the phone
    // one, then lets the pending events run.
    void show(QWidget* w, QSize size) {
        w->resize(size);
        w->show();
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
    }
    // The labels are translated when this is called, so the locale has to be set beforehand.
    QStringList labels(const std::vector<Sid>& sections) {
        QStringList out;
        for (Sid id : sections) out << T(SiteWebSettingsSections::labelKey(id));
        return out;
    }
    CashDevice till() {
        const Utilisateur user = userOf(RoleNames::administrateur);
        // The user is captured by value because the device keeps the function after this one has
        // returned.
        return CashDevice{world.db(), nullptr, [user] { return std::optional<Utilisateur>(user); }, world.clock, world.guard()};
    }

    NoPicker picker;
    ToastCenter toasts{world.clock};
    StorefrontEnterpriseService enterprises{world.db(), QStringLiteral("vitrine.test")};
};

// The names do more than label the pictures: the tests compare them with "phone" and "desktop" to
// choose what to expect.
const QList<std::pair<QString, QSize>> kPageWidths{{"desktop", renders::desktop}, {"phone", renders::phone}};

}  // namespace

TEST_F(SiteWebSettingsPagesRenderTest, TheShopPageShowsItsFifteenSections) {
    const Boutique shop = putShop(docdb::Map{{"actif", true}, {"slug", "kaloum"}, {"titre", "Boutique Kaloum"}});
    for (const QString& locale : AppTranslations::locales())
        for (const auto& [name, size] : kPageWidths) {
            SCOPED_TRACE((locale + " " + name).toStdString());
            // Set before the page is built, so that its texts are created in this language.
            AppTranslations::setLocale(locale);
            SiteWebSettingsPage page({service, files, QStringLiteral("vitrine.test"), picker, toasts, till(), world.settings()}, shop, [] {},
                                     Sid::smsTemplates);
            show(&page, size);
            // The shell is null until the page has built itself, so nothing may be read from it
            // before this wait ends.
            ASSERT_TRUE(waitUntil([&] { return page.shell() != nullptr; }, "the page built"));
            QCoreApplication::processEvents();
            SiteWebSettingsShell* shell = page.shell();
            // The section asked for in the constructor is the one opened.
            EXPECT_EQ(shell->state().selected(), Sid::smsTemplates);
            EXPECT_EQ(shell->phoneLayout(), name == "phone");
            for (Sid id : {Sid::publication, Sid::appearance, Sid::orders, Sid::smsTemplates}) {
                shell->state().select(id);
                QCoreApplication::processEvents();
                renders::Expect expect;
                expect.texts << T(SiteWebSettingsSections::labelKey(id));
                // The side list stands beside the section on a desktop, so its labels must be
                // visible too. On a phone they are in the closed drawer, and just the section's
                // own title is expected. The active status follows from "actif" being true in the
                // stored shop.
                if (name == "desktop") {
                    expect.texts << labels(SiteWebSettingsSections::shopSections());
                    expect.texts << T("status_active");
                }
                EXPECT_EQ(renders::findingsIn(&page, expect), "") << int(id);
                // The first check looks for the expected texts; this one looks for controls that
                // fall outside the page. Both report in words, and an empty string is a pass.
                EXPECT_EQ(renders::controlsOutsideOf(&page), "") << int(id);
                page.grab().save(renders::renderDir("storefront") + QStringLiteral("/site_web_settings_%1_%2_%3.png").arg(int(id)).arg(locale, name));
            }
            if (name == "phone") {
                shell->openMenu();
                QCoreApplication::processEvents();
                ASSERT_TRUE(shell->drawer()->isOpen());
                // The search covers the drawer alone, so a title on the page behind it cannot
                // stand in for a missing tile.
                EXPECT_EQ(renders::findingsIn(shell->drawer(), {.texts = labels(SiteWebSettingsSections::shopSections())}), "");
                page.grab().save(renders::renderDir("storefront") + QStringLiteral("/site_web_settings_drawer_%1.png").arg(locale));
                // The tile's signal is raised directly; the section it carries, not the place of
                // the tile in the list, decides what is selected.
                shell->drawer()->tiles().at(1)->tapped(Sid::identity);
                EXPECT_FALSE(shell->drawer()->isOpen()) << "a pick closes the drawer";
                EXPECT_EQ(shell->state().selected(), Sid::identity);
            }
        }
}

TEST_F(SiteWebSettingsPagesRenderTest, TheEnterprisePageShowsItsTenSectionsAndTheDomainHint) {
    await(world.db().collection("entreprises").doc("E1").set(docdb::Map{{"nom", "Awa Distribution"}}));
    const Entreprise e = Entreprise::fromJson("E1", docdb::Map{{"nom", "Awa Distribution"}});
    for (const QString& locale : AppTranslations::locales())
        for (const auto& [name, size] : kPageWidths) {
            SCOPED_TRACE((locale + " " + name).toStdString());
            AppTranslations::setLocale(locale);
            // Opened on the orders section, which this page does not list, so the selection falls
            // back to publication.
            SiteWebEntrepriseSettingsPage page(
                {{world.sessionServices(), session, files, enterprises}, picker, toasts, world.settings()}, e, {}, Sid::orders);
            show(&page, size);
            SiteWebSettingsShell* shell = page.shell();
            EXPECT_EQ(shell->state().selected(), Sid::publication) << "a section not listed opens the first";
            shell->state().select(Sid::domain);
            QCoreApplication::processEvents();
            renders::Expect expect;
            expect.texts << T("public_enterprise_website_domain_hint");
            // The enterprise was given a name and no active flag, hence the inactive status.
            if (name == "desktop") expect.texts << labels(SiteWebSettingsSections::entrepriseSections()) << T("status_inactive");
            EXPECT_EQ(renders::findingsIn(&page, expect), "");
            EXPECT_EQ(renders::controlsOutsideOf(&page), "");
            page.grab().save(renders::renderDir("storefront") + QStringLiteral("/site_web_entreprise_%1_%2.png").arg(locale, name));
        }
}

TEST_F(SiteWebSettingsPagesRenderTest, WithoutTheRightBothSaveControlsAreDimmedAndDoNothing) {
    // The cashier is signed in before the page is built, so the page starts without the right to
    // save.
    session.setUser(userOf(RoleNames::caissier));
    const Entreprise e = Entreprise::fromJson("E1", docdb::Map{{"nom", "Awa Distribution"}});
    SiteWebEntrepriseSettingsPage page({{world.sessionServices(), session, files, enterprises}, picker, toasts, world.settings()}, e, {});
    show(&page, renders::desktop);
    EXPECT_FALSE(page.shell()->barSaveButton()->isEnabled());
    EXPECT_FALSE(page.shell()->bottomSaveButton()->isEnabled());
    // In Qt, click() on a disabled button does nothing, so the state below must show that no save
    // has begun.
    page.shell()->barSaveButton()->click();
    EXPECT_FALSE(page.state().saving());
}
