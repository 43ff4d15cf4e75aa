/*
 * Drives the sign-in pages with simulated keys and clicks, against a back end listening inside the
 * test process, and checks routes, toasts, stored keys and accounts. SetUp builds the account
 * service and opens the device (database, key-value store, server, session services), and each
 * window test then opens a window over them. Verification codes are read from the lines the back
 * end writes to its console, which the fixture collects. A restart is played by dropping the
 * window, closing the device and opening it again on the same temporary folder, so whatever
 * survives must have come from disk. The window goes before the device because it is built over
 * the session, store and guard that closing tears down.
 */
#include "app/app_routes.h"
#include "app/app_test_context.h"
#include "ui_theme_once.h"
#include "app/app_services.h"
#include "app/dorvik_pos.h"
#include "dashboard/ui/dashbord_page.h"
#include "shell/ui/dorvik_drawer.h"
#include "shell/ui/module_page_frame.h"
#include "backend/backend_server.h"
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "foundation/country_detector.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "platform/local_auth_admin.h"
#include "platform/auth_service.h"
#include "clock/clock.h"
#include "platform/deployment_settings.h"
#include "platform/key_value_store.h"
#include "platform/local_auth_service.h"
#include "platform/reachability.h"
#include "session/api_service.h"
#include "session/auth_form_rules.h"
#include "foundation/navigator.h"
#include "session/auth_routes.h"
#include "roles/role_permission_service.h"
#include "session/local_session.h"
#include "session/session_listeners.h"
#include "session/session_services.h"
#include "session/sign_in_domain.h"
#include "support/local_auth_for_tests.h"
#include "support/test_util.h"
#include "support/wait_until.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "ui/wait_overlay.h"
#include "support/render_check.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>
#include <iostream>
#include <tuple>

using docdb::Value;

namespace {

// The national part alone is what most steps type, while kPhone, +224622123456, is the form
// expected in console lines and stored documents.
const QString kNational = QStringLiteral("622123456");
const QString kPhone = QStringLiteral("+224") + kNational;
// SetUp stores this domain in the settings, and the hand-made address of the second manager uses
// it too, so both kinds of address end alike.
const QString kDomain = QStringLiteral("signin.test");

// The push button of a page whose text is the given one (the card's links have no name).
QPushButton* buttonWithText(QWidget* root, const QString& text) {
    // The search covers all descendants and takes the first visible match. Hidden buttons are
    // passed over, so a page kept in the tree but not shown cannot receive the click. The result
    // is null when nothing matches, and callers must check it.
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// The whole sign-in family through the real window: the page stack, the pages, the embedded
// back end on loopback and the local authentication service, all over one data folder.
class SignInFlowTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which is
    // why the teardown steps check what exists before using it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        testui::installTheme();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        auto& s = settings;
        // Loading comes first so that the values set below replace whatever was loaded.
        s.load();
        s.set(platform::Setting::signInEmailDomain, kDomain);
        s.set(platform::Setting::apiBaseUrl, QString());
        s.set(platform::Setting::authIdTokenKey, QString());
        s.set(platform::Setting::smsApiBaseUrl, QString());
        s.set(platform::Setting::smsServiceId, QString());
        s.set(platform::Setting::smsSecretToken, QString());
        // The country lookups are unset here: the locale decides (when nothing detected it yet).
        country.setLocaleName(QStringLiteral("fr_GN"));

        folder = dir.path();
        // The account service must exist before openDevice, because bindSession dereferences it.
        auth = localAuthIn(folder, clock);
        openDevice();
    }

    void TearDown() override {
        // The window was given references to the store, guard, session and toasts, so it is
        // destroyed while they still exist.
        pos.reset();
        closeDevice();
        if (parts) parts->toasts.clear();
    }

    // What a start of the application opens over the data folder: the store, the database,
    // the back end (its codes captured from its console) and the route table.
    void openDevice() {
        // Calling this again on the same folder reopens the same files, which is how the tests
        // play a restart. The account service is not remade here: a caller wanting a fresh one
        // assigns auth beforehand or calls restartAuth afterwards.
        db = docdb::LocalClient::open(folder + QStringLiteral("/dorvik.sqlite"), clock);
        // The application creates the store's folder before opening it.
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/kv")));
        kv.open(folder + QStringLiteral("/kv"));
        guard.reset();
        LocalSession::resetHooksForTests();

        platform::LocalAuthAdmin::Options ao;
        ao.folder = folder;
        // These are the lowest Argon2id costs libsodium accepts, so hashing a password with them
        // takes little time in a test.
        ao.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
        ao.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
        backend::BackendDeps deps;
        deps.clock = &clock;
        deps.dataFolder = folder;
        deps.settings = &settings;
        deps.db = db;
        // The fixture and the server share this one object, so accounts a test creates through
        // admin are the ones the back end works with.
        admin = std::make_shared<platform::LocalAuthAdmin>(ao, clock);
        deps.auth = admin;
        // The lambda captures the fixture and appends to console, which is not emptied when the
        // device reopens. Tests therefore compare its size with a count taken earlier instead of
        // expecting a fixed number.
        deps.console = [this](const QString& line) { console << line; };
        server = std::make_unique<backend::BackendServer>(deps);
        // A result of 0 means the server could not listen. The base URL and the token issuer are
        // handed out only after this succeeds, and closeDevice takes both back before it destroys
        // the server.
        ASSERT_NE(server->listen(), 0);
        ApiService::setBaseUrl(server->apiBaseUrl());
        platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
        bindSession();
    }

    // As the application makes them when it starts, over the account service made then.
    void bindSession() {
        // With a session already in place this does nothing, so a caller that wants new services
        // must drop the old ones first, as restartAuth and closeDevice do.
        if (session) return;
        // The roles service comes first because the session services are built with a reference to
        // it.
        roles = std::make_unique<RolePermissionService>(docdb::Database(db), kv, clock, guard, *auth);
        session = std::make_unique<SessionServices>(SessionServices{
            docdb::Database(db), kv, *auth, clock, settings, *roles, listeners, guard, http});
        SignInDomain::prime(kv, settings);
    }

    // A fresh account service, as the next start makes: what happened to the account while the
    // application was closed is seen.
    void restartAuth() {
        // Session and roles are dropped in the reverse of their building order, and both before
        // auth is replaced, since both were built over the old account service. The server,
        // database and key-value store stay open.
        session.reset();
        roles.reset();
        auth = localAuthIn(folder, clock);
        bindSession();
    }

    // Neither the window nor auth is touched here. Callers destroy the window first, and a test
    // playing a full restart replaces auth itself.
    void closeDevice() {
        if (session) {
            // Listeners and roles are wound down while the database and the store are still open.
            // The check covers a SetUp that failed before bindSession, when there is no roles
            // object to dispose of either.
            await(LocalSession::cancelSessionListeners(*session));
            await(roles->dispose());
        }
        session.reset();
        roles.reset();
        // The process-wide URL and issuer are cleared before the server goes, so neither is left
        // pointing at a destroyed server or carried into the next test.
        ApiService::setBaseUrl({});
        platform::LocalAuthService::setEmbeddedIssuer(nullptr);
        server.reset();
        admin.reset();
        guard.reset();
        kv.flush();  // as at the application's quit
        kv.close();
        db.reset();
    }

    void openWindow() {
        // As the application does at each start: its context, and with it the account service,
        // is made when the window opens, after what happened to the account meanwhile.
        pos.reset();
        // Replacing the parts is possible only because the old window, which used their toasts,
        // was destroyed just above.
        parts = std::make_unique<AppTestParts>(AppTestDevice{docdb::Database(db), kv, clock, http, settings, country, *auth, guard, *session});
        wiring = registerAppRoutes(appContextForTests(*parts, reach));
        pos = std::make_unique<DorvikPos>(kv, guard, *session, parts->toasts, &reach);
        pos->resize(1024, 768);
        pos->show();
        // The spy is connected before the boot starts, so a signal emitted during startBoot itself
        // is counted too. Created afterwards, it could miss that signal and the wait would run
        // out.
        QSignalSpy finished(pos.get(), &DorvikPos::bootFinished);
        pos->startBoot();
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, "the boot")) << "the boot never finished";
    }

    // An empty stack gives an empty string, so waits can poll this without checking the stack
    // first.
    QString route() const { return pos->routeStack().isEmpty() ? QString() : pos->routeStack().last(); }
    // Equality with a one-entry list also proves that nothing lies underneath: after a sign-in
    // there is no login page to go back to, and after a sign-out no dashboard.
    bool onlyPage(const QString& r) const { return pos->routeStack() == QStringList({r}); }

    // The page widget on top of the stack, by its object name (the stack holds it in a wrapper).
    QWidget* page(const QString& objectName) const {
        // The result is null both when there is no current page and when the top page has another
        // name. Some waits use this to tell that the route has changed and its page has really
        // been built.
        QWidget* top = pos->currentPage();
        if (!top) return nullptr;
        if (top->objectName() == objectName) return top;
        return top->findChild<QWidget*>(objectName);
    }

    void render(const QString& name) {
        // Pending layout and paint events are handled first, so the picture shows the state the
        // test has just reached. A failed save is reported without stopping the test.
        QApplication::processEvents();
        const QString path = renders::renderDir("e2e") + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(pos->grab().save(path)) << path.toStdString();
        std::cout << "render: " << path.toStdString() << std::endl;
    }

    QString lastCode() const {
        // Takes the six digits that end the last console line, allowing trailing spaces: a line
        // ending in "482913 " gives 482913. Without a match the capture is empty, so callers check
        // for a length of 6 before using the code.
        static const QRegularExpression tail(QStringLiteral("(\\d{6})\\s*$"));
        return console.isEmpty() ? QString() : tail.match(console.last()).captured(1);
    }

    // Types the number into the phone field once the country is shown, as a user must wait.
    void typePhone(QWidget* p, const QString& typed = kNational) {
        // Assertions in these helpers only return from the helper itself. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE, or the test would carry on with a half-filled form.
        auto* edit = p->findChild<QLineEdit*>(QStringLiteral("phoneNumber"));
        ASSERT_TRUE(edit);
        ASSERT_TRUE(waitUntil([edit] { return edit->isEnabled(); }, "the phone field editable")) << "the phone field never became editable";
        // This local button hides the fixture's country detector of the same name. Its text must
        // show +224, because the expected full number depends on that dial code.
        auto* country = p->findChild<QPushButton*>(QStringLiteral("countryButton"));
        ASSERT_TRUE(country && country->isVisible());
        ASSERT_TRUE(country->text().contains(QStringLiteral("+224"))) << country->text().toStdString();
        // Clearing first lets a test type a second number on the same page, as the other-country
        // test does after its refused +33 attempt.
        edit->clear();
        QTest::keyClicks(edit, typed);
    }

    static void type(QWidget* p, const QString& field, const QString& text) {
        auto* edit = p->findChild<QLineEdit*>(field);
        ASSERT_TRUE(edit) << field.toStdString();
        // The old text is selected and deleted with key events, so repeated calls replace the
        // content: "000000" typed twice stays six digits rather than twelve. The final comparison
        // catches a field that dropped or altered a character.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        ASSERT_EQ(edit->text(), text) << field.toStdString();
    }

    static void click(QWidget* p, const QString& buttonName) {
        auto* b = p->findChild<QPushButton*>(buttonName);
        ASSERT_TRUE(b) << buttonName.toStdString();
        // A disabled button ignores the click, and the failure would then show up only later as a
        // wait that ran out.
        ASSERT_TRUE(b->isEnabled()) << buttonName.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }

    static void clickText(QWidget* p, const QString& text) {
        QPushButton* b = buttonWithText(p, text);
        ASSERT_TRUE(b) << text.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Phone page (of either flow) → code page → the page after it.
    void verifyNumber(const QString& phonePage, const QString& next) {
        QWidget* p = page(phonePage);
        ASSERT_TRUE(p) << phonePage.toStdString();
        ASSERT_NO_FATAL_FAILURE(typePhone(p));
        // The count is taken before the click, so the check after the page change proves that this
        // request sent exactly one code, whatever earlier steps of the test had already written.
        const int sent = int(console.size());
        ASSERT_NO_FATAL_FAILURE(click(p, QStringLiteral("validate")));
        ASSERT_TRUE(waitUntil([&] { return route() == AuthRoutes::validation; }, "the validation page")) << pos->routeStack().join(' ').toStdString();
        ASSERT_EQ(console.size(), sent + 1);
        // The typed digits lack the dial code, so finding +224622123456 in the line shows that the
        // page joined the two.
        EXPECT_TRUE(console.last().contains(kPhone)) << console.last().toStdString();
        const QString code = lastCode();
        ASSERT_EQ(code.size(), 6);

        QWidget* v = page(QStringLiteral("ValidationPage"));
        ASSERT_TRUE(v);
        EXPECT_TRUE(v->findChild<QWidget*>(QStringLiteral("consoleNotice"))) << "the page says where the code went";
        ASSERT_NO_FATAL_FAILURE(type(v, QStringLiteral("code_sms"), code));
        // Pictured only on the way to registration, since a recovery later in the same test passes
        // through here too and would overwrite the file.
        if (next == AuthRoutes::registration) render(QStringLiteral("01_code_page"));
        ASSERT_NO_FATAL_FAILURE(click(v, QStringLiteral("validate")));
        ASSERT_TRUE(waitUntil([&] { return route() == next; }, "the next page")) << pos->routeStack().join(' ').toStdString();
        EXPECT_FALSE(WaitOverlay::isShown());
    }

    // This stops at the click without waiting for an outcome, so the caller must wait for the
    // dashboard, a toast or the login page, whichever it expects.
    void signIn(const QString& password, const QString& typedNumber = kNational) {
        QWidget* p = page(QStringLiteral("LoginPage"));
        ASSERT_TRUE(p);
        ASSERT_NO_FATAL_FAILURE(typePhone(p, typedNumber));
        ASSERT_NO_FATAL_FAILURE(type(p, QStringLiteral("password"), password));
        ASSERT_NO_FATAL_FAILURE(click(p, QStringLiteral("login_button")));
    }

    void expectDashboardFor(const QString& name, const QString& shop) {
        ASSERT_TRUE(waitUntil([&] { return onlyPage(ShellRoutes::dashboard); }, "the dashboard alone")) << pos->routeStack().join(' ').toStdString();
        QWidget* d = page(QStringLiteral("dashboardPage"));
        ASSERT_TRUE(d);
        auto* user = d->findChild<QLabel*>(QStringLiteral("dashboardUserName"));
        ASSERT_TRUE(user);
        EXPECT_EQ(user->text(), name) << "the dashboard names the user";
        // The business's first shop is the one shown.
        auto* title = d->findChild<QLabel*>(QStringLiteral("dashboardTitle"));
        ASSERT_TRUE(title);
        // The title carries the shop in capitals, so "Boutique Kaloum" is looked for as "BOUTIQUE
        // KALOUM" at its end. It is polled because the page can be on top before the name has
        // arrived.
        EXPECT_TRUE(waitUntil([&] { return title->text().endsWith(shop.toUpper()); }, "the shop's name in the title")) << title->text().toStdString();
        EXPECT_FALSE(WaitOverlay::isShown());
        EXPECT_EQ(kv.read(LocalKeys::connected), Value(true));
    }

    // From the side menu: the drawer the menu button slides out, or the sidebar of a desktop.
    void signOut() {
        auto* d = qobject_cast<DashbordPage*>(page(QStringLiteral("dashboardPage")));
        ASSERT_TRUE(d);
        ModulePageFrame* frame = d->frame();
        // Without a sidebar the drawer has to be opened before it is read below. The cast then
        // lets one lookup of the logout row serve both layouts.
        if (!frame->sidebar()) frame->openDrawer();
        auto* menu = frame->sidebar() ? static_cast<DorvikDrawer*>(frame->sidebar()) : frame->drawer();
        ASSERT_TRUE(menu);
        DrawerRow* logout = menu->row(QStringLiteral("logout"));
        ASSERT_TRUE(logout);
        QTest::mouseClick(logout, Qt::LeftButton);
        // Waiting for the page as well as the route means the caller can use LoginPage at once.
        ASSERT_TRUE(waitUntil([&] { return onlyPage(AuthRoutes::login) && page(QStringLiteral("LoginPage")); }, "the login page alone"))
            << pos->routeStack().join(' ').toStdString();
        EXPECT_FALSE(auth->currentUser());
        EXPECT_FALSE(kv.hasData(LocalKeys::connected));
    }

    // The message of the next error toast.
    QString nextToast() {
        auto& toasts = parts->toasts;
        // A toast still showing from an earlier step would be returned immediately, so callers
        // clear the layer beforehand where one may remain. When none appears, the marker text
        // makes the caller's comparison fail with a readable message.
        if (!waitUntil([&] { return !toasts.visible().isEmpty(); }, "a toast")) return QStringLiteral("<no toast>");
        const QString m = toasts.visible().last().message;
        // Emptying the layer makes the next call wait for a new toast, which the guessing loop
        // relies on to judge each attempt separately.
        toasts.clear();
        return m;
    }

    // Whether the account signs in with that password (asked of the accounts file directly).
    bool passwordWorks(const QString& email, const QString& password) {
        // A separately named service over the same folder does the asking, so the test does not
        // sign in through the fixture's own auth. Any AuthError counts as "no", not only a wrong
        // password, while other exceptions pass through to the test.
        platform::LocalAuthService::Options o;
        o.folder = folder;
        o.name = QStringLiteral("probe");
        platform::LocalAuthService probe(o, clock);
        try {
            await(probe.signIn(email, password));
            await(probe.signOut());
            return true;
        } catch (const platform::AuthError&) {
            return false;
        }
    }

    // Declared first so that it is destroyed last: the folder is deleted only after the members
    // that keep files in it are gone.
    QTemporaryDir dir;
    QString folder;
    // The device's own services, as the application holds them for the process.
    platform::SystemClock clock;
    // Members are built in the order they are declared, and the detector's initialiser below reads
    // these settings, so they must stay above it. For the same reason the clock stays above
    // everything constructed with it.
    platform::DeploymentSettings settings;
    platform::KeyValueStore kv{clock};
    platform::NetworkHttpClient http{clock};
    CountryDetector country{http, clock, CountryDetector::servicesOf(settings)};
    std::shared_ptr<platform::AuthService> auth;
    WriteGuardService guard{clock};
    std::shared_ptr<docdb::LocalClient> db;
    SessionListeners listeners;
    std::unique_ptr<RolePermissionService> roles;
    std::unique_ptr<SessionServices> session;
    std::unique_ptr<backend::BackendServer> server;
    std::shared_ptr<platform::LocalAuthAdmin> admin;
    // Holds each line the back end has written since the fixture was created, restarts included.
    QStringList console;
    platform::FakeReachability reach;
    std::unique_ptr<AppTestParts> parts;  // what the window's routes were wired with
    std::unique_ptr<AppWiring> wiring;    // what the routes use, over the parts
    std::unique_ptr<DorvikPos> pos;
};

}  // namespace

TEST(AuthFormRules, FullNumberFromTheDialCodeAndTheTypedPart) {
    // A typed number that starts with + once outer spaces are trimmed is kept as it is, and
    // otherwise the dial code is put in front. Inner spaces survive either way, so "622 12 34 56"
    // becomes "+224622 12 34 56".
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"+224", "622123456", "+224622123456"},
        {"+224", "622 12 34 56", "+224622 12 34 56"},
        {"+224", "+224622123456", "+224622123456"},
        {"+224", " +224 622123456 ", "+224 622123456"},
        {"+224", "+33612345678", "+33612345678"},  // another country's number stays its own
        {"", "", ""},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the typed text tells which row
    // failed.
    for (const auto& [dial, typed, expected] : cases)
        EXPECT_EQ(AuthFormRules::fullNumber(dial, typed), expected) << typed.toStdString();
}

// One account is carried through the whole cycle, so each stage depends on the one before it: the
// recovery changes the password set at registration, and the restart relies on the last successful
// sign-in.
TEST_F(SignInFlowTest, RegisterSignOutSignInRecoverPasswordAndStaySignedInAfterRestart) {
    const QString nom = QStringLiteral("Mariama Camara");
    const QString shop = QStringLiteral("Boutique Kaloum");
    ASSERT_NO_FATAL_FAILURE(openWindow());
    // The data folder is new, so there is no session to restore and the boot must end on the login
    // page.
    ASSERT_TRUE(onlyPage(AuthRoutes::login));

    // Registration: sign-in page → "create account" → number → code → the form.
    ASSERT_NO_FATAL_FAILURE(clickText(page(QStringLiteral("LoginPage")), T("create_account")));
    // Account creation is pushed above the login page, which stays underneath until the dashboard
    // replaces both.
    ASSERT_EQ(pos->routeStack(), QStringList({AuthRoutes::login, AuthRoutes::verifyPhone}));
    ASSERT_NO_FATAL_FAILURE(verifyNumber(QStringLiteral("VerifyPhonePage"), AuthRoutes::registration));
    QWidget* reg = page(QStringLiteral("RegisterPage"));
    ASSERT_TRUE(reg);
    ASSERT_NO_FATAL_FAILURE(type(reg, QStringLiteral("nom"), nom));
    ASSERT_NO_FATAL_FAILURE(type(reg, QStringLiteral("entreprise"), shop));
    ASSERT_NO_FATAL_FAILURE(type(reg, QStringLiteral("password"), QStringLiteral("secret-1")));
    ASSERT_NO_FATAL_FAILURE(type(reg, QStringLiteral("password_confirmation"), QStringLiteral("secret-1")));
    ASSERT_NO_FATAL_FAILURE(click(reg, QStringLiteral("register_button")));
    ASSERT_NO_FATAL_FAILURE(expectDashboardFor(nom, shop));
    render(QStringLiteral("02_dashboard_after_registration"));
    // The dashboard reads whole on a phone too.
    for (const QSize size : {renders::desktop, renders::phone}) {
        pos->resize(size);
        QApplication::processEvents();
        const auto findings = renders::check(page(QStringLiteral("dashboardPage")), {{T("total_sales")}, {"salesPanel", "weekPanel"}, {}});
        EXPECT_TRUE(findings.isEmpty()) << size.width() << renders::report(findings);
    }
    // Back to the size openWindow gives, so the later steps and pictures do not run at the phone
    // size the loop ended with.
    pos->resize(1024, 768);
    QApplication::processEvents();

    // Sign-out, then sign-in with the number and the password; the number typed in its
    // international form beside the dial code names the same account.
    ASSERT_NO_FATAL_FAILURE(signOut());
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("secret-1"), kPhone));
    ASSERT_NO_FATAL_FAILURE(expectDashboardFor(nom, shop));

    // Password recovery: "forgot password" → number → code → new password twice → dialog.
    ASSERT_NO_FATAL_FAILURE(signOut());
    ASSERT_NO_FATAL_FAILURE(clickText(page(QStringLiteral("LoginPage")), T("forgot_password")));
    ASSERT_EQ(route(), AuthRoutes::forgotPassword);
    ASSERT_NO_FATAL_FAILURE(verifyNumber(QStringLiteral("ForgotPasswordPage"), AuthRoutes::resetPassword));
    QWidget* reset = page(QStringLiteral("ResetPasswodPage"));
    ASSERT_TRUE(reset);
    ASSERT_NO_FATAL_FAILURE(type(reset, QStringLiteral("password"), QStringLiteral("new-secret")));
    ASSERT_NO_FATAL_FAILURE(type(reset, QStringLiteral("password_confirmation"), QStringLiteral("new-secret")));
    ASSERT_NO_FATAL_FAILURE(click(reset, QStringLiteral("change_password")));
    MessageBoxDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The cast gives null for any other kind of overlay, so the wait ends only on a visible
        // message box. The pointer is kept for the checks below.
        dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(pos.get()));
        return dialog != nullptr && dialog->isVisible();
    }, "the dialog")) << "no information dialog after the change";
    EXPECT_FALSE(WaitOverlay::isShown());
    bool said = false;
    for (QLabel* l : dialog->findChildren<QLabel*>()) said = said || l->text() == T("password_update_success");
    EXPECT_TRUE(said);
    EXPECT_TRUE(reset->findChild<QLineEdit*>(QStringLiteral("password"))->text().isEmpty()) << "the form is cleared";
    render(QStringLiteral("03_password_changed_dialog"));
    // A tap outside the card does not dismiss it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
    // Comparing with the saved pointer shows that the very same dialog is still on top, not
    // another one opened in its place.
    ASSERT_EQ(ModalOverlay::top(pos.get()), dialog);
    ASSERT_NO_FATAL_FAILURE(clickText(dialog, QStringLiteral("OK")));
    ASSERT_TRUE(waitUntil([&] { return route() == AuthRoutes::login && page(QStringLiteral("LoginPage")); }, "the login page"));
    EXPECT_FALSE(ModalOverlay::top(pos.get()));

    // The old password is refused with the wrong-password toast; the new one signs in.
    auto& toasts = parts->toasts;
    // Emptied so that the wait below ends on the toast of the refused sign-in and not on one left
    // by the recovery.
    toasts.clear();
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("secret-1")));
    ASSERT_TRUE(waitUntil([&] { return !toasts.visible().isEmpty(); }, "a toast")) << "no toast for the old password";
    EXPECT_EQ(toasts.visible().last().title, T("error_login"));
    EXPECT_EQ(toasts.visible().last().message, T("error_wrong_password"));
    // A refusal must leave nothing half done: same page, no wait overlay, and no "connected" key
    // that a later start could take for a session.
    EXPECT_EQ(route(), AuthRoutes::login);
    EXPECT_FALSE(WaitOverlay::isShown());
    EXPECT_FALSE(kv.hasData(LocalKeys::connected));
    render(QStringLiteral("04_old_password_refused"));
    toasts.clear();
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("new-secret")));
    ASSERT_NO_FATAL_FAILURE(expectDashboardFor(nom, shop));

    // Quit and start again on the same data folder: straight to the dashboard.
    pos.reset();
    closeDevice();
    // Assigned between closing and opening: the old session services are already gone, and
    // openDevice builds the new ones over this instance.
    auth = localAuthIn(folder, clock);  // as the next start makes it
    ASSERT_NO_FATAL_FAILURE(openDevice());
    // Checked before the window opens, so these values can only come from the reopened folder and
    // not from anything the boot does.
    EXPECT_TRUE(kv.hasData(LocalKeys::connected)) << "the session was kept on disk";
    EXPECT_TRUE(kv.hasData(LocalKeys::user));
    ASSERT_TRUE(auth->currentUser());
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(expectDashboardFor(nom, shop));
}

TEST_F(SignInFlowTest, GuesserOfRecoveryCodesIsLockedOut) {
    const QString email = AuthFormRules::signInEmail(kPhone);
    // The account is made directly, without the registration pages, so the only code sent in this
    // test is the one for recovery.
    admin->createAccount(email, QStringLiteral("owner-pw"));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(clickText(page(QStringLiteral("LoginPage")), T("forgot_password")));
    QWidget* p = page(QStringLiteral("ForgotPasswordPage"));
    ASSERT_TRUE(p);
    ASSERT_NO_FATAL_FAILURE(typePhone(p));
    ASSERT_NO_FATAL_FAILURE(click(p, QStringLiteral("validate")));
    ASSERT_TRUE(waitUntil([&] { return route() == AuthRoutes::validation; }, "the validation page"));
    const QString code = lastCode();
    ASSERT_EQ(code.size(), 6);
    // Picks a guess that is certain to differ: if the real code happened to be 000000 the test
    // tries 111111, otherwise 000000.
    const QString wrong = code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");

    QWidget* v = page(QStringLiteral("ValidationPage"));
    ASSERT_TRUE(v);
    parts->toasts.clear();
    const QString locked = AppTranslations::trParams(QStringLiteral("error_phone_locked"), {{QStringLiteral("minutes"), QStringLiteral("60")}});
    int guesses = 0;
    QString said;
    // When the lock message arrives, guesses holds the number of attempts refused before it. The
    // limit of 10 below therefore requires the lock by the eleventh attempt at the latest. If it
    // never came, the loop would end at 20 and both checks after it would fail.
    for (; guesses < 20; ++guesses) {  // bounded: the lock comes well before
        ASSERT_NO_FATAL_FAILURE(type(v, QStringLiteral("code_sms"), wrong));
        ASSERT_NO_FATAL_FAILURE(click(v, QStringLiteral("validate")));
        said = nextToast();
        if (said == locked) break;
        EXPECT_EQ(said, T("error_invalid_phone_code")) << guesses;
    }
    EXPECT_EQ(said, locked) << "the page says the number is locked and for how long";
    EXPECT_LE(guesses, 10);
    render(QStringLiteral("05_guesser_locked_out"));

    // Locked: even the right code is refused, and no new code is sent.
    ASSERT_NO_FATAL_FAILURE(type(v, QStringLiteral("code_sms"), code));
    ASSERT_NO_FATAL_FAILURE(click(v, QStringLiteral("validate")));
    EXPECT_EQ(nextToast(), locked);
    EXPECT_EQ(route(), AuthRoutes::validation);
    // Taken before the second request, so an unchanged size afterwards proves that no further code
    // was written.
    const int sent = int(console.size());
    pos->back();
    ASSERT_TRUE(waitUntil([&] { return route() == AuthRoutes::forgotPassword; }, "the forgotten-password page"));
    p = page(QStringLiteral("ForgotPasswordPage"));
    ASSERT_NO_FATAL_FAILURE(typePhone(p));
    ASSERT_NO_FATAL_FAILURE(click(p, QStringLiteral("validate")));
    EXPECT_EQ(nextToast(), locked);
    EXPECT_EQ(console.size(), sent);
    // The lock concerns the recovery codes only: the owner's existing password still signs in.
    EXPECT_TRUE(passwordWorks(email, QStringLiteral("owner-pw")));
}

// The numbers +224622123456 and +33622123456 share the last nine digits, 622123456, so a match on
// those alone would hand the account to the wrong person.
TEST_F(SignInFlowTest, OtherCountrysOwnerOfTheSameDigitsCannotRecoverTheAccount) {
    // An account of +224 622123456 named, as older ones were, by its last nine digits.
    const QString shortEmail = AuthFormRules::signInEmailShort(kPhone);
    const platform::AuthUser victim = admin->createAccount(shortEmail, QStringLiteral("victim-pw"));
    docdb::Map doc;
    doc.insert(QStringLiteral("nom"), QStringLiteral("Aissatou Diallo"));
    // The short e-mail leaves out the country code, so in this set-up the document's full number
    // is what tells the two owners apart.
    doc.insert(QStringLiteral("telephone"), kPhone);
    await(docdb::Database(db).doc(QStringLiteral("utilisateurs/") + victim.uid).set(doc));

    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(clickText(page(QStringLiteral("LoginPage")), T("forgot_password")));
    QWidget* p = page(QStringLiteral("ForgotPasswordPage"));
    ASSERT_TRUE(p);
    parts->toasts.clear();
    // The country button still shows +224 here. The typed +33 is what makes this another country's
    // number.
    ASSERT_NO_FATAL_FAILURE(typePhone(p, QStringLiteral("+33") + kNational));
    ASSERT_NO_FATAL_FAILURE(click(p, QStringLiteral("validate")));
    EXPECT_EQ(nextToast(), T("error_account_not_found_phone"));
    EXPECT_EQ(route(), AuthRoutes::forgotPassword);
    EXPECT_TRUE(console.isEmpty()) << "no code for another person's account";
    render(QStringLiteral("06_other_country_refused"));

    // The owner of +224 622123456 recovers it through the same pages; it keeps its e-mail.
    ASSERT_NO_FATAL_FAILURE(verifyNumber(QStringLiteral("ForgotPasswordPage"), AuthRoutes::resetPassword));
    QWidget* reset = page(QStringLiteral("ResetPasswodPage"));
    ASSERT_TRUE(reset);
    ASSERT_NO_FATAL_FAILURE(type(reset, QStringLiteral("password"), QStringLiteral("owner-new")));
    ASSERT_NO_FATAL_FAILURE(type(reset, QStringLiteral("password_confirmation"), QStringLiteral("owner-new")));
    ASSERT_NO_FATAL_FAILURE(click(reset, QStringLiteral("change_password")));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<MessageBoxDialog*>(ModalOverlay::top(pos.get())) != nullptr; }, "the dialog"));
    EXPECT_TRUE(passwordWorks(shortEmail, QStringLiteral("owner-new")));
    // No second account under the full-number address may appear: the recovery has to change the
    // existing one, not create another beside it.
    EXPECT_FALSE(admin->byEmail(AuthFormRules::signInEmail(kPhone)));
}

TEST_F(SignInFlowTest, DeactivatedManagerIsRefused) {
    const QString nom = QStringLiteral("Mamadou Bah");
    const QString shop = QStringLiteral("Boutique Madina");
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(clickText(page(QStringLiteral("LoginPage")), T("create_account")));
    ASSERT_NO_FATAL_FAILURE(verifyNumber(QStringLiteral("VerifyPhonePage"), AuthRoutes::registration));
    QWidget* reg = page(QStringLiteral("RegisterPage"));
    ASSERT_NO_FATAL_FAILURE(type(reg, QStringLiteral("nom"), nom));
    ASSERT_NO_FATAL_FAILURE(type(reg, QStringLiteral("entreprise"), shop));
    ASSERT_NO_FATAL_FAILURE(type(reg, QStringLiteral("password"), QStringLiteral("owner-pw")));
    ASSERT_NO_FATAL_FAILURE(type(reg, QStringLiteral("password_confirmation"), QStringLiteral("owner-pw")));
    ASSERT_NO_FATAL_FAILURE(click(reg, QStringLiteral("register_button")));
    ASSERT_NO_FATAL_FAILURE(expectDashboardFor(nom, shop));
    // Copied by value, because the uid is needed after the account service that supplied it has
    // been replaced.
    const platform::AuthUser owner = *auth->currentUser();

    // The owner quits; meanwhile a second manager of the enterprise deactivates him through
    // the back end, which also revokes his sessions.
    const platform::AuthUser other = admin->createAccount(QStringLiteral("224622999999@") + kDomain, QStringLiteral("other-pw"));
    // Starting from the owner's document carries over its other fields, and only the name and
    // phone are changed, so the second manager belongs to the same enterprise.
    docdb::Map otherDoc = await(docdb::Database(db).doc(QStringLiteral("utilisateurs/") + owner.uid).get()).data();
    otherDoc.insert(QStringLiteral("nom"), QStringLiteral("Fatou Sow"));
    otherDoc.insert(QStringLiteral("telephone"), QStringLiteral("+224622999999"));
    await(docdb::Database(db).doc(QStringLiteral("utilisateurs/") + other.uid).set(otherDoc));
    // Nobody deactivates an owner: the first one has become an administrator meanwhile.
    docdb::Map demoted;
    demoted.insert(QStringLiteral("is_root"), false);
    demoted.insert(QStringLiteral("role"), QStringLiteral("Administrateur"));
    demoted.insert(QStringLiteral("code"), QStringLiteral("000777"));
    // Written before the device closes, because it needs the open database. The reopened back end
    // then reads the demoted role from disk.
    await(docdb::Database(db).doc(QStringLiteral("utilisateurs/") + owner.uid).update(demoted));
    pos.reset();
    closeDevice();
    ASSERT_NO_FATAL_FAILURE(openDevice());
    {
        ApiService api(http);
        docdb::Map body;
        body.insert(QStringLiteral("user"), owner.uid);
        body.insert(QStringLiteral("status"), false);
        // The token is signed for the second manager while the body names the first as the target,
        // so the request is one user acting on another.
        EXPECT_EQ(await(api.post(QStringLiteral("user/logout"), body, server->tokenIssuer()->sign(other))).status, 200);
    }
    // His next start does not restore the revoked session, though the store still says "connected".
    restartAuth();
    ASSERT_TRUE(kv.hasData(LocalKeys::connected));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    EXPECT_TRUE(onlyPage(AuthRoutes::login)) << pos->routeStack().join(' ').toStdString();
    EXPECT_FALSE(auth->currentUser());
    ASSERT_TRUE(waitUntil([&] { return page(QStringLiteral("LoginPage")) != nullptr; }, "the login page"));
    // Signing in again is refused.
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("owner-pw")));
    ASSERT_TRUE(waitUntil([&] { return !WaitOverlay::isShown() && onlyPage(AuthRoutes::login); }, "the login page, nothing waiting"));
    EXPECT_FALSE(kv.hasData(LocalKeys::connected));
    EXPECT_FALSE(auth->currentUser());

    // A moment later his own sign-in client still gets a fresh token (one issued after the
    // revocation); the back end refuses it all the same.
    platform::FakeClock later(QDateTime::currentDateTime().addSecs(2));
    const auto own = localAuthIn(folder, later, QStringLiteral("ownClient"));
    await(own->signIn(AuthFormRules::signInEmail(kPhone), QStringLiteral("owner-pw")));
    const QString token = await(own->idToken());
    ApiService api(http);
    bool refused = false;
    try {
        await(api.del(QStringLiteral("user/") + other.email, token));
    } catch (const ApiHttpFailure& f) {
        // Only a 403 carrying account_disabled counts. A success, another status or a failure
        // without a reply leaves the flag false, so a request turned down for some other reason
        // does not pass.
        refused = f.reply() && f.reply()->status == 403 &&
                  f.reply()->body.toMap().value(QStringLiteral("error")).toString() == QStringLiteral("account_disabled");
    }
    EXPECT_TRUE(refused);
    // The account the request tried to delete must still exist, which shows that the refusal came
    // before any effect.
    EXPECT_TRUE(admin->byEmail(other.email));
}
