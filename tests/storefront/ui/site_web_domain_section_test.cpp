// The custom-domain sections offscreen: what the wizard shows for an empty field, a prepared
// domain with its records, a verified one and a refused one, at a desktop's and a phone's width
// in French and English; the field's button, the help panel and Verify while it runs.
#include "../site_web_domain_fixture.h"

#include "foundation/app_translations.h"
#include "storefront/ui/site_web_domain_section.h"
#include "storefront/ui/site_web_domain_wizard.h"
#include "storefront/ui/site_web_entreprise_domain_section.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/wait_until.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using docdb::Array;
using docdb::Map;

namespace {

// Fixed, so that the expected verification record can be written out in full from the same value
// that seeds the site.
const QString kDomainToken = QStringLiteral("0123456789abcdef01234567");

// Holds one section at a time in a scrolling window. Tests build a section from a map of site
// fields, hand it to show(), then read the visible widgets by name; what the section reports and
// the toasts it raises are collected by the fixture.
class SiteWebDomainSectionTest : public SiteWebDomainFixture {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // The section in a scrolling column of a window, as its settings page holds it.
    void show(QSize size, QWidget* piece) {
        // Deletes the previous window with the section in it, so a test may call show() repeatedly
        // but must not keep an older section's pointer.
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* l = new QVBoxLayout(window.get());
        auto* scroll = new QScrollArea(window.get());
        // The column takes the viewport's width, so a phone's width really squeezes the section
        // instead of leaving it wide behind a scroll bar.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* column = new QWidget;
        auto* cl = new QVBoxLayout(column);
        cl->addWidget(piece);
        // Takes up the spare height, so the section keeps its natural size at the top.
        cl->addStretch(1);
        // The scroll area takes the column, and with it the section: from here the window owns
        // them all.
        scroll->setWidget(column);
        l->addWidget(scroll);
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
    }
    // The result has no owner until show() receives it. Each site the section reports is added to
    // reported, so a test can count the changes.
    SiteWebDomainSection* shopSection(const Map& site) {
        return new SiteWebDomainSection(sources(), shopSettings(site), [this](const SiteWebBoutique& b) { reported.push_back(b); }, toastCenter);
    }
    // A host, value or address as the owner reads it, without the marks it may break at.
    QString shownValue(const QString& name) {
        QLabel* l = named<QLabel>(name);
        return l ? l->text().remove(QChar(0x200B)) : QStringLiteral("<none>");
    }
    // A rebuilt wizard's new height reaches the scrolling column over a few turns of the loop.
    void settleLayout() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    void save(const QString& name) { window->grab().save(renders::renderDir("storefront") + "/" + name + ".png"); }
    template <typename W>
    W* named(const QString& name) {
        // Only a visible match counts: widgets hidden or left over from a rebuild can share the
        // name. A null result therefore means "not on screen", which several tests expect.
        for (W* w : window->findChildren<W*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    ::testing::AssertionResult finish(SiteWebDomainSection* s) {
        // True at once when neither job is running, so it must follow the action that starts one.
        // Returning the AssertionResult lets ASSERT_TRUE print what was awaited.
        return waitUntil([&] { return !s->state().preparing() && !s->state().verifying(); }, "the section to settle");
    }

    std::unique_ptr<QWidget> window;
    ToastCenter toastCenter{world.clock};
};

// The label only names traces and pictures; the size is what changes the layout.
const QList<std::pair<QString, QSize>> kDomainWidths{{"desktop", renders::desktop}, {"phone", renders::phone}};

}  // namespace

// Shows four sections one after the other in each pass. The first three start from stored fields
// alone; the last is typed into, so that it goes through a refusal.
TEST_F(SiteWebDomainSectionTest, EachStateReadsWholeAtBothWidthsInBothLanguages) {
    // The records come from the service's own defaults for this domain and token, so the stored
    // state agrees with what a preparation would have produced.
    const Map prepared{{"domaine_personnalise", "boutik.maboutique.test"},
                       {"domaine_statut", "pending"},
                       {"domaine_verification_token", kDomainToken},
                       {"domaine_dns_records", StorefrontDomainDnsRecord::toJsonList(service.defaultDnsRecords("boutik.maboutique.test", kDomainToken))}};
    const Map verified{{"domaine_personnalise", "maboutique.test"}, {"domaine_statut", "verified"}};
    for (const QString& locale : AppTranslations::locales())
        for (const auto& [width, size] : kDomainWidths) {
            SCOPED_TRACE((locale + " " + width).toStdString());
            AppTranslations::setLocale(locale);

            show(size, shopSection(Map{}));
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("public_website_domain_step_0"), T("public_website_domain_label"),
                                                                    T("public_website_domain_status_none"), T("public_website_url")}}),
                      "");
            // Without a domain of its own, the shop is shown at the platform's address, under /b/
            // and its slug.
            EXPECT_EQ(shownValue("domainPublicUrl"), "https://vitrine.dorvik.test/b/kaloum");
            // An empty field has no steps to follow yet, so no card is on screen.
            EXPECT_EQ(named<QWidget>("domainStepCard1"), nullptr);
            save("domain_empty_" + locale + "_" + width);

            show(size, shopSection(prepared));
            // The help open, so its body is looked at too.
            window->findChild<SiteWebDomainWizard*>()->toggleHelp();
            // Opening the help makes the section taller; read too early, its body could still be
            // cut at the old height.
            settleLayout();
            EXPECT_EQ(renders::findingsIn(window.get(),
                                          {.texts = {T("public_website_domain_status_pending"), T("public_website_domain_steps_title"),
                                                     T("public_website_domain_step_label_dns"), T("public_website_domain_step_label_wait"),
                                                     T("public_website_domain_step_label_verify"), T("public_website_domain_step_1"),
                                                     trParams("public_website_domain_step_2", {{"target", "sites.hosting.test"}}),
                                                     T("public_website_domain_step_3"), T("public_website_domain_zone_mode_parent"),
                                                     T("public_website_domain_zone_mode_delegated"),
                                                     T("public_website_domain_registrar_help_body"), T("public_website_domain_verify"),
                                                     T("public_website_domain_dns_host"), T("public_website_domain_dns_value")},
                                           .objectNames = {"domainStepProgressBar", "domainZoneModeSelector", "domainRecordTile0",
                                                           "domainRecordTile1", "domainPropagationNote"}}),
                      "");
            // The host is shown relative to the parent zone: _dorvik-verify.boutik.maboutique.test
            // less .maboutique.test leaves _dorvik-verify.boutik. The full name is kept in a
            // second label, checked next.
            EXPECT_EQ(shownValue("domainRecordHost0Text"), "_dorvik-verify.boutik");
            EXPECT_EQ(shownValue("domainRecordHost0Full"), "_dorvik-verify.boutik.maboutique.test");
            EXPECT_EQ(shownValue("domainRecordValue0Text"), "dorvik-verify=" + kDomainToken);
            // The second record follows the same rule: boutik.maboutique.test less its zone is
            // boutik.
            EXPECT_EQ(shownValue("domainRecordHost1Text"), "boutik");
            // A pending domain with its records prepared has step 1 behind it and step 2 in
            // progress.
            EXPECT_TRUE(named<QWidget>("domainStepCard2")->property("current").toBool());
            EXPECT_TRUE(named<QWidget>("domainStepCard1")->property("done").toBool());
            save("domain_prepared_" + locale + "_" + width);

            show(size, shopSection(verified));
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("public_website_domain_status_verified"),
                                                                    T("public_website_domain_active_success")},
                                                          .objectNames = {"domainSuccessBanner"}}),
                      "");
            // Once the domain is verified the steps give way to the success banner, so the
            // progress bar must have gone.
            EXPECT_EQ(named<QWidget>("domainStepProgressBar"), nullptr);
            // The address changes to the shop's own domain only in this state; the empty one above
            // still shows the platform's.
            EXPECT_EQ(shownValue("domainPublicUrl"), "https://maboutique.test");
            save("domain_verified_" + locale + "_" + width);

            // A refused name: the toast says why, the section stays as it was.
            SiteWebDomainSection* refused = shopSection(Map{});
            show(size, refused);
            // A single label without a dot is not a full domain name, so it is refused.
            QTest::keyClicks(refused->field(), "maboutique");
            QTest::keyClick(refused->field(), Qt::Key_Return);
            ASSERT_TRUE(finish(refused));
            // Stops here if no toast came, because last() on an empty list is undefined.
            ASSERT_FALSE(toastCenter.visible().isEmpty());
            EXPECT_EQ(toastCenter.visible().last().message, T("public_website_domain_invalid"));
            EXPECT_EQ(toastCenter.visible().last().title, T("error"));
            // The typed name stays in the field for correction, and the status still reads as
            // none.
            EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {"maboutique", T("public_website_domain_status_none")}}), "");
            save("domain_error_" + locale + "_" + width);
            // The toasts outlive the window, so one left here could satisfy the next pass's check
            // in its place.
            toastCenter.clear();
        }
}

// Goes from a typed name to its records in the parent zone, then changes the zone and checks that
// records, selector and copied text all follow.
TEST_F(SiteWebDomainSectionTest, TheFieldsButtonPreparesAndTheZoneSelectorRegeneratesTheRecords) {
    // The back end's reply carries no records, so the tiles seen below do not come from it.
    backEndSetsUp("shop.maboutique.test", kDomainToken, Array{});
    SiteWebDomainSection* section = shopSection(Map{});
    show(renders::desktop, section);
    // Typed in mixed case, while the reply is set up for the lower-case name.
    QTest::keyClicks(section->field(), "Shop.MaBoutique.test");
    section->prepareButton()->click();
    ASSERT_TRUE(finish(section));
    // One preparation, one report to the owner of the settings.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(toastCenter.visible().last().message, T("public_website_domain_prepared"));
    QCoreApplication::processEvents();
    // The parent zone needs two records: tiles 0 and 1 are there and tile 2 is not.
    ASSERT_NE(named<QWidget>("domainRecordTile1"), nullptr);
    EXPECT_EQ(named<QWidget>("domainRecordTile2"), nullptr);

    named<QTabBar>("domainZoneModeTabs")->setCurrentIndex(1);
    // The delegated zone has a third record, so the appearance of tile 2 marks the end of the
    // regeneration.
    ASSERT_TRUE(waitUntil([&] { return named<QWidget>("domainRecordTile2") != nullptr; }, "the section to settle"));
    EXPECT_EQ(section->state().zoneMode(), StorefrontDnsZoneMode::delegated);
    // Looked up again rather than kept, as the selector may have been rebuilt; it must stand on
    // the chosen tab and not fall back to the first.
    EXPECT_EQ(named<QTabBar>("domainZoneModeTabs")->currentIndex(), 1);

    // The host's copy button: the label on the clipboard, and its toast.
    named<QToolButton>("domainRecordHost0Copy")->click();
    // With shop.maboutique.test as the zone itself, the label loses its .shop part; in the parent
    // zone it would be _dorvik-verify.shop.
    EXPECT_EQ(clipboard.text(), "_dorvik-verify");
    EXPECT_EQ(toastCenter.visible().last().message, T("public_website_domain_host_copied"));
}

// Holds the back end's answer open, so that the state between the click and the reply can be
// looked at for as long as the test needs.
TEST_F(SiteWebDomainSectionTest, VerifyReadsVerifyingAndCannotBePressedAgainWhileItRuns) {
    callables.answers["getStorefrontCustomDomainStatus"] = {Map{{"verified", false}, {"status", "pending"}}, {}};
    // With holding on, the call stays unanswered until the release timer fires. Without it the
    // verifying state could pass before the checks.
    callables.holding = true;
    callables.release.setSingleShot(true);
    SiteWebDomainSection* section = shopSection(Map{{"domaine_personnalise", "maboutique.test"},
                                                    {"domaine_statut", "pending"},
                                                    {"domaine_verification_token", kDomainToken}});
    show(renders::phone, section);
    // The mode is set to parent explicitly, so the selector's absence is due to the domain and not
    // to the mode.
    section->state().setZoneMode(StorefrontDnsZoneMode::parent);
    QCoreApplication::processEvents();
    // An apex domain: no zone choice.
    EXPECT_EQ(named<QWidget>("domainZoneModeSelector"), nullptr);
    named<QPushButton>("domainVerify")->click();
    ASSERT_TRUE(waitUntil([&] { return section->state().verifying(); }, "the section to settle"));
    QCoreApplication::processEvents();
    // Fetched anew, since the button clicked above may have been replaced when the state changed.
    QPushButton* running = named<QPushButton>("domainVerify");
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(running->isEnabled());
    EXPECT_TRUE(running->text().contains(T("public_website_domain_verifying")));
    // click() on a disabled button does nothing, so the count of calls must stay at one.
    running->click();
    EXPECT_EQ(callables.calls.size(), 1);

    // A zero delay fires on the next turn of the event loop, which finish() then runs.
    callables.release.start(0);
    ASSERT_TRUE(finish(section));
    // The reply was unverified and pending, which is told as waiting rather than as an error.
    EXPECT_EQ(toastCenter.visible().last().message, T("public_website_domain_pending"));
    EXPECT_EQ(toastCenter.visible().last().title, T("public_website_domain_status_pending"));
}

// The enterprise's section has its own address, its own callback and its own wording for a domain
// in use.
TEST_F(SiteWebDomainSectionTest, TheEnterprisesSectionChecksItsOwnAvailability) {
    auto* section = new SiteWebEntrepriseDomainSection(sources("e1"), SiteWebEntreprise::fromJson(Map{{"actif", true}}),
                                                       [this](const SiteWebEntreprise& e) { reportedEntreprise.push_back(e); }, toastCenter);
    show(renders::desktop, section);
    EXPECT_EQ(renders::findingsIn(window.get(), {.texts = {T("public_enterprise_website_url")}}), "");
    // An enterprise is published under /e/, where a shop is under /b/.
    EXPECT_EQ(shownValue("domainPublicUrl"), "https://vitrine.dorvik.test/e/kaloum");
    QTest::keyClicks(section->field(), "pris.test");
    QTest::keyClick(section->field(), Qt::Key_Return);
    ASSERT_TRUE(finish(section));
    EXPECT_EQ(toastCenter.visible().last().message, T("public_website_domain_taken_enterprise"));
    // The refusal comes from the availability check, before any callable is reached.
    EXPECT_TRUE(callables.calls.isEmpty());
}

// Uses a pending domain with a record, a state in which Verify would otherwise be usable, so that
// the dimming can only come from the role.
TEST_F(SiteWebDomainSectionTest, WithoutTheRightTheFieldIsReadOnlyAndTheButtonsDimmed) {
    // Set before the section is built, so that it is created for this role.
    role = RoleNames::caissier;
    SiteWebDomainSection* section = shopSection(Map{{"domaine_personnalise", "maboutique.test"},
                                                    {"domaine_statut", "pending"},
                                                    {"domaine_dns_records", Array{Map{{"type", "A"}, {"host", "maboutique.test"}, {"value", "1.2.3.4"}}}}});
    show(renders::desktop, section);
    // Read-only instead of disabled: the domain can still be selected and copied.
    EXPECT_TRUE(section->field()->isReadOnly());
    EXPECT_FALSE(section->prepareButton()->isEnabled());
    EXPECT_FALSE(named<QPushButton>("domainVerify")->isEnabled());
}
