/*
 * Draws the sign-in pages into image files and drives the fields of the two pages that set a
 * password. Each test first builds the clock, toasts, country detector and session, then hands
 * them to the page as its sources. The render test asks AuthPages for a page by route, while the
 * widget tests build the page class directly and find fields by object name, so renaming a field's
 * object breaks them. The locale is shared by the whole process, so tests that depend on it set it
 * themselves.
 */
#include "ui_theme_once.h"
#include "../auth_fixture.h"

#include "clock/clock.h"
#include "foundation/country_detector.h"
#include "support/test_world.h"
#include "support/fake_http_client.h"
#include "session/reset_password_state.h"
#include "session/ui/auth_pages.h"
#include "session/ui/register_page.h"
#include "session/ui/reset_password_page.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>

#include <iostream>

using docdb::Map;
using docdb::Value;

namespace {

using testui::installTheme;

// The default argument is evaluated where settle() is called, so settlePosted receives the test's
// own line and not this one.
void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }

// No lookup service set, as in the tests' deployment: the locale gives the country at once.
QStringList noLookups() { return QStringList(6, QString()); }

}  // namespace

TEST(AuthPagesRender, EveryPageInBothLanguagesAtDesktopAndPhoneWidths) {
    TestWorld world;  // the session the pages would sign in through
    installTheme();
    platform::FakeClock clock;
    ToastCenter toasts(clock);
    FakeHttpClient http;
    CountryDetector country(http, clock, noLookups());
    RecordingNavigator nav;
    // The reply handed to the validation page: the user's phone number and the way the code was
    // delivered.
    const Map reply{{"user", Value(Map{{"phone_number", Value("+224622123456")}})}, {"delivery", Value("console")}};
    struct PageCase {
        QString route;
        Map args;
    };
    // The first three pages open without arguments. Validation takes a reply and a recovery flag;
    // registration and password reset take a phone number and a verification token.
    const std::vector<PageCase> pages = {
        {AuthRoutes::login, {}},
        {AuthRoutes::verifyPhone, {}},
        {AuthRoutes::forgotPassword, {}},
        {AuthRoutes::validation, Map{{AuthArgs::reply, Value(Map(reply))}, {AuthArgs::recovery, Value(false)}}},
        {AuthRoutes::registration, Map{{AuthArgs::phoneNumber, Value("+224622123456")}, {AuthArgs::verificationToken, Value("t")}}},
        {AuthRoutes::resetPassword, Map{{AuthArgs::phoneNumber, Value("+224622123456")}, {AuthArgs::verificationToken, Value("t")}}},
    };
    const std::vector<QSize> sizes = {QSize(1280, 800), QSize(390, 844)};
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const PageCase& p : pages) {
            for (const QSize& size : sizes) {
                // A new page for each size, created after the locale is set, so nothing carries
                // over from the previous picture.
                std::unique_ptr<QWidget> w(AuthPages::create(p.route, p.args, nav, AuthPageSources{clock, toasts, country, world.sessionServices()}));
                ASSERT_TRUE(w) << p.route.toStdString();
                w->resize(size);
                w->show();
                // Posted events have to be handled after show() and before the grab, or the
                // picture could miss pending layout work.
                settle();
                // The name holds the width but not the height, so two sizes of equal width would
                // overwrite each other's picture.
                const QString path = QStringLiteral("%1/%2_%3_%4.png").arg(renders::renderDir("auth"), p.route, locale).arg(size.width());
                EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
            }
        }
    }
    std::cout << "auth page renders: " << renders::renderDir("auth").toStdString() << std::endl;
    // A route outside the sign-in pages gives no widget, which lets a caller tell that the route
    // is not handled here.
    EXPECT_FALSE(AuthPages::create(ShellRoutes::dashboard, {}, nav, AuthPageSources{clock, toasts, country, world.sessionServices()}));
    // Puts the shared locale back for the tests that run after this one.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST(AuthPagesWidgets, EitherEyeShowsOrHidesBothNewPasswords) {
    TestWorld world;  // the session the pages would sign in through
    installTheme();
    RecordingNavigator nav;
    platform::FakeClock clock;
    ToastCenter toasts(clock);
    FakeHttpClient http;
    CountryDetector country(http, clock, noLookups());
    // Declared last, so it is destroyed before the navigator, clock, toasts and detector it was
    // given.
    ResetPasswordPage page(AuthPageSources{clock, toasts, country, world.sessionServices()}, "+224622123456", "t", nav);
    auto* pass = page.findChild<QLineEdit*>("password");
    auto* conf = page.findChild<QLineEdit*>("password_confirmation");
    ASSERT_TRUE(pass && conf);
    EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(conf->echoMode(), QLineEdit::Password);
    // The eye is an action inside the line edit, and each of the two fields has its own.
    QAction* eye = conf->findChild<QAction*>("eye");
    ASSERT_TRUE(eye);
    eye->trigger();
    EXPECT_EQ(pass->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(conf->echoMode(), QLineEdit::Normal);
    // The second eye undoes what the first did, so the two share one state; with a state for each
    // field, this trigger would not hide the confirmation.
    pass->findChild<QAction*>("eye")->trigger();
    EXPECT_EQ(conf->echoMode(), QLineEdit::Password);
}

TEST(AuthPagesWidgets, MismatchedConfirmationShowsItsMessageUnderTheField) {
    TestWorld world;  // the session the pages would sign in through
    installTheme();
    // Set before the page is built, so its texts and the expected message do not depend on an
    // earlier test.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    RecordingNavigator nav;
    platform::FakeClock clock;
    ToastCenter toasts(clock);
    FakeHttpClient http;
    CountryDetector country(http, clock, noLookups());
    RegisterPage page(AuthPageSources{clock, toasts, country, world.sessionServices()}, "+224622123456", "t", nav);
    // The other fields get acceptable values, leaving the differing confirmation as the sole
    // reason for validate() to fail.
    page.findChild<QLineEdit*>("nom")->setText("Mariama");
    page.findChild<QLineEdit*>("entreprise")->setText("Kaloum");
    page.findChild<QLineEdit*>("password")->setText("secret-1");
    page.findChild<QLineEdit*>("password_confirmation")->setText("secret-2");
    EXPECT_FALSE(page.form()->validate());
    EXPECT_EQ(page.form()->error("password_confirmation"), AppTranslations::tr("error_password_mismatch"));
    // The error belongs to the confirmation alone; the password field must stay without a message.
    EXPECT_TRUE(page.form()->error("password").isEmpty());
    // Drawn while the failed validation is still showing, so the picture includes the message
    // under its field.
    page.resize(390, 844);
    page.show();
    settle();
    EXPECT_TRUE(page.grab().save(renders::renderDir("auth") + QStringLiteral("/register_errors_fr_FR_390.png")));
    // Correcting the confirmation is enough: a new validate() judges the current texts and is not
    // held back by the earlier error.
    page.findChild<QLineEdit*>("password_confirmation")->setText("secret-1");
    EXPECT_TRUE(page.form()->validate());
}
