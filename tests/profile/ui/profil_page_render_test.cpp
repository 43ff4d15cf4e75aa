/*
 * Draws the account page and the SMS report sheet, saves each view as a PNG and runs the render
 * checks on its widgets. The fixture signs up a cashier, stores the matching profile document and
 * session user, and page() builds a shown page whose profile read has ended. The test then walks
 * through the panels for each pairing of two languages and two window sizes, setting the locale
 * before the page is built. Overlays and the locale outlast a single page, so they are put back
 * after use.
 */
#include "profile/ui/profil_page.h"
#include "profile/ui/sms_report_sheet.h"

#include "catalogue/catalogue_world.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/write_guard_service.h"
#include "session/session_user_source.h"
#include "support/render_check.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/wait_until.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using docdb::Map;

// Navigation does nothing here, so a tap that asks for another screen leaves the page under test
// in place.
struct NoNavigator : Navigator {
    void push(const QString&, const Map&) override {}
    void replaceAll(const QString&, const Map&) override {}
    void back() override {}
};

// The account page as its user reads it: each panel and the SMS report's sheet, in both
// languages, on the desktop and on a phone.
class ProfilPageRenderTest : public ::testing::Test {
protected:
    // The sign-up comes before the rest because it yields the uid that names the profile document
    // and identifies the session user; the three must agree.
    void SetUp() override {
        testui::installTheme();
        uid = cw.world.signUp("224620000001@signin.test", "secret-1");
        cw.put("utilisateurs/" + uid, Map{{"nom", "Awa Camara"}, {"role", "Caissier"}, {"telephone", "620000001"}});
        Utilisateur u;
        u.id = uid;
        u.nom = "Awa Camara";
        u.role = QStringLiteral("Caissier");
        LocalSession::setSessionUser(cw.world.kv(), u);
    }
    // Closes overlays one at a time until none is left, letting posted events run after each, then
    // restores the locale, which is shared by the whole process.
    void TearDown() override {
        while (ModalOverlay::closeTop()) settle();
        settle();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // The default argument is evaluated where settle is called, so the location handed on is the
    // caller's and not this line.
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // Saving notification preferences and sending an SMS are replaced by coroutines that finish at
    // once without doing anything.
    std::unique_ptr<ProfilPage> page(QSize size) {
        ProfilPageSources sources{cw.world.db(), session, TestWorld::auth(), TestWorld::kv(), cw.guard(),
                                  [](OrderNotificationPrefs) -> QCoro::Task<void> { co_return; }, {}};
        SmsReportService sms(CashDevice::of(cw.world.db(), cw.world.kv(), cw.world.clock, session, cw.world.guard()),
                             [](QString, QString, Boutique) -> QCoro::Task<SmsSendResult> { co_return SmsSendResult{}; });
        auto p = std::make_unique<ProfilPage>(nav, sources, std::move(sms), toasts);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        // The wait ends on any state other than loading, a failed read included, which is why the
        // test asserts ready afterwards.
        EXPECT_TRUE(waitUntil([&] { return p->state().load() != ProfilPageState::Load::loading; }, "the profile read"));
        settle();
        return p;
    }
    // The picture is written before the findings are checked, so a view that fails the check can
    // still be looked at.
    void shoot(QWidget* root, const QString& name, const renders::Expect& expect) {
        settle();
        EXPECT_TRUE(root->grab().save(renders::renderDir("profile") + "/" + name + ".png"));
        EXPECT_EQ(renders::findingsIn(root, expect), "") << name.toStdString();
    }
    // Translates in the locale in force at the call, so expected titles must be asked for after
    // setLocale.
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

    // cw comes first because toasts and session are initialised from it.
    CatalogueWorld cw;
    ToastCenter toasts{cw.world.clock};
    QString uid;
    const LocalSessionUserSource& session = cw.world.session();
    NoNavigator nav;
};

TEST_F(ProfilPageRenderTest, EachPanelAndTheReportSheetReadWellInBothLanguagesAtBothWidths) {
    // name goes into the picture's file name; title is the translation key of the heading expected
    // in the panel.
    struct Panel {
        int entry;
        const char* name;
        const char* title;
    } panels[] = {{ProfilPageState::personalInformation, "name", "personal_information"},
                  {ProfilPageState::password, "password", "password"},
                  {ProfilPageState::notifications, "notifications", "account_notifications"},
                  {ProfilPageState::language, "language", "language"}};
    // Four panels and the sheet in two languages at two widths make 20 pictures; the tag of locale
    // and width keeps their names apart.
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            ASSERT_EQ(p->state().load(), ProfilPageState::Load::ready) << tag.toStdString();
            for (const Panel& panel : panels) {
                p->tapEntry(panel.entry);
                settle();
                shoot(p.get(), QStringLiteral("profil_%1_%2").arg(QString::fromLatin1(panel.name), tag),
                      {{"Awa Camara", tr(panel.title)}, {"profilHeader", "profilMenu", "profilPanel"}, {}});
            }

            Utilisateur other;
            other.id = QStringLiteral("u2");
            other.nom = QStringLiteral("Mamadou Diallo");
            other.role = QStringLiteral("Administrateur");
            Boutique shop;
            shop.id = QStringLiteral("b1");
            shop.nom = QStringLiteral("Boutique Madina");
            // The sheet opens over the page, so it is closed at the end of the round, while the
            // page still exists.
            SmsReportSheet::openWith(p.get(), p->smsReport(), toasts, shop, {other});
            settle();
            shoot(p.get(), "profil_sms_report_" + tag, {{tr("send_sms_report")}, {}, {}});
            while (ModalOverlay::closeTop()) settle();
        }
    }
}

}  // namespace
