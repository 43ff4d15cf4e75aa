/*
 * Starts the application's services without a window against a test server and checks what reaches
 * that server's store. The fixture prepares the server, the settings and a temporary data folder,
 * but leaves start() to each test, because some replace the server or change settings first.
 * Writes go through the till's remote client, and the tests then read either the server's store
 * directly or the write guard and its indicator. Replies and retries need the event loop, so the
 * waiting helpers keep processing events up to a time limit. The tests are skipped where the test
 * database cluster is unavailable.
 */
#include "app/app_services.h"
#include "app_indexes/application_indexes.h"
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "docdb/remote/remote_client.h"
#include "foundation/connectivity_indicator.h"
#include "foundation/refused_writes.h"
#include "foundation/write_guard_service.h"
#include "platform/auth_service.h"
#include "platform/deployment_settings.h"
#include "platform/reachability.h"
#include "platform/server_file_storage.h"
#include "platform/local_auth_service.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/test_util.h"
#include "session/api_service.h"
#include "session/auth_form_rules.h"
#include "session/login_page_state.h"
#include "session/register_page_state.h"
#include "session/sign_in_domain.h"
#include "session/validation_page_state.h"
#include "session/verify_phone_state.h"
#include "session/auth_routes.h"
#include "session/utilisateur.h"
#include "users/users_service.h"
#include "foundation/navigator.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace docdb;

namespace {

// Turns a thrown dorvik::Error into its code, so that a failure can be compared like a value. An
// empty string means nothing was thrown; exceptions of other types pass through.
QString codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const dorvik::Error& e) {
        return e.code();
    }
    return QString();
}

// Stands in for the window's navigation by keeping the latest route and arguments. The arguments
// are how one sign-up step hands its result to the next, so registerShop reads them between steps;
// a later navigation overwrites them.
struct LastPage : Navigator {
    QString route;
    Map args;
    void push(const QString& r, const Map& a) override { route = r, args = a; }
    void replaceAll(const QString& r, const Map& a) override { route = r, args = a; }
    void back() override {}
};
// Collects error messages so that a failed assertion can print what the user would have been told.
struct ErrorsSeen : ApiFeedback {
    QStringList errors;
    void showWait() override {}
    void closeWait() override {}
    void showError(const QString& message, const QString&) override { errors << message; }
};

// A till whose deployment names the shared server: the application's own start-up, headless.
class SharedStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here leaves server and services null, and TearDown still runs afterwards, which
        // is why it checks server first.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(RemoteTestServer::openPolicy());
        services = std::make_unique<AppServices>();
        // The address has to be in the settings before start(). "api/" is appended as it stands,
        // so the root must already end with a slash.
        services->settings().set(platform::Setting::apiBaseUrl, server->root.toString() + QStringLiteral("api/"));
        services->setDataFolder(dir.path());
        // With a fake network state, stopping the server does not change what the till believes
        // about the network itself, and the indicator test relies on that difference.
        services->setReachability(std::make_shared<platform::FakeReachability>());
    }
    void TearDown() override {
        // Nothing was built when SetUp skipped.
        if (!server) return;
        services->stopForTests();
        services->guard().reset();
        server.reset();
        // Events still posted at this point are delivered while the services exist, before the
        // last reset destroys them.
        settlePosted();
        services.reset();
    }
    // The newcomer's path on the server: the code sent to the number, the one the console printed
    // typed, the shop registered.
    void registerShop(const QString& phone, LastPage& nav, ErrorsSeen& feedback) {
        VerifyPhoneState send(false, nav, feedback, services->http());
        send.setPhone("+224", phone);
        // An ASSERT in a helper returns from the helper only. Callers therefore wrap registerShop
        // in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(await(send.sendCode())) << feedback.errors.join(" ").toStdString();
        // Sending the code navigated to the next page, and the server's reply travels in that
        // page's arguments.
        ValidationPageState check(nav.args.value(AuthArgs::reply).toMap(), false, nav, feedback, services->http());
        ASSERT_FALSE(server->console.isEmpty());
        // Takes the six digits that end the last console line, allowing trailing whitespace.
        check.setCode(QRegularExpression("(\\d{6})\\s*$").match(server->console.last()).captured(1));
        ASSERT_TRUE(await(check.verify()));
        // By now verify() has replaced the arguments with its own, which hold the phone number and
        // the verification token.
        RegisterPageState reg(nav.args.value(AuthArgs::phoneNumber).toString(),
                              nav.args.value(AuthArgs::verificationToken).toString(), services->sessionServices(), nav, feedback);
        reg.setNom("Mariama Camara");
        reg.setEntreprise("Boutique Kaloum");
        reg.setPassword("secret-1");
        reg.setConfirmation("secret-1");
        ASSERT_EQ(await(reg.submit()), RegisterPageState::Outcome::Registered) << feedback.errors.join(" ").toStdString();
    }

    void start() {
        // The guard is reset before every start because a test may start the same services twice.
        services->guard().reset();
        await(services->start());
    }
    // Null when the database runs on another kind of client. The first test asserts on it, while
    // the other helpers dereference it directly, so they may be used only after start().
    std::shared_ptr<remote::RemoteClient> device() const {
        return std::dynamic_pointer_cast<remote::RemoteClient>(services->db().client());
    }
    // Nothing in flight, so that the client (and its cache file) goes with the database.
    bool settled() {
        // At most 30 seconds, with events processed in between because the client's work advances
        // through this thread's event loop.
        QElapsedTimer t;
        t.start();
        while (!device()->idle() && t.elapsed() < 30'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Asked once more after the loop, so a timeout comes back as false instead of passing for
        // success.
        return device()->idle();
    }
    // Looks in the server's own store and not through the till, whose local view could already
    // show a write that has not been sent.
    bool acknowledged(const QString& path) {
        QElapsedTimer t;
        t.start();
        while (!server->store->readNow(path) && t.elapsed() < 30'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return server->store->readNow(path).has_value();
    }

    // Declared first and so destroyed last: the folder outlives the services that keep their data
    // in it.
    QTemporaryDir dir;
    std::unique_ptr<RemoteTestServer> server;
    std::unique_ptr<AppServices> services;
};

TEST_F(SharedStartTest, ATillPointedAtTheServerSignsInThereAndItsWritesReachIt) {
    start();
    ASSERT_TRUE(device()) << "the database is the remote client";
    EXPECT_FALSE(QFile::exists(dir.filePath(QString(kApplicationDatabaseFile)))) << "no embedded store beside it";
    EXPECT_TRUE(dynamic_cast<platform::ServerFileStorage*>(services->files())) << "files go to the server";
    auto& auth = services->auth();
    // The refused sign-in must both report its code and leave no user behind, as the next check
    // confirms.
    EXPECT_EQ(codeOf([&] { await(auth.signIn(QStringLiteral("till@dorvik.test"), QStringLiteral("wrong-1"))); }),
              QString(platform::AuthCode::WrongPassword));
    EXPECT_FALSE(auth.currentUser());

    // Written before the sign-in: queued, sent once a token can be had.
    auto early = services->db().client()->commit({Write{Write::Kind::Set, "produits/p1", Map{{"stock", 3}}, {}}}, newOperationId());
    (void)early;
    const platform::AuthUser user = await(auth.signIn(QStringLiteral("till@dorvik.test"), QStringLiteral("secret-1")));
    EXPECT_EQ(user.uid, server->uid);
    // No further call is made for the early write: signing in is enough for the queue to be sent.
    ASSERT_TRUE(acknowledged("produits/p1"));
    await(services->db().doc("commandes/c1").set(Map{{"total", 5000}}));
    // Read without waiting, since the awaited set completes only once the server has the document.
    EXPECT_EQ(server->store->readNow("commandes/c1")->value("total"), Value(5000));

    // Started again: still signed in, with a token renewed from the kept session.
    ASSERT_TRUE(settled());
    services->stopForTests();  // the next start makes the account service again
    start();
    // Asked through services again and not through auth, which refers to the account service from
    // before the restart.
    ASSERT_TRUE(services->auth().currentUser());
    // An accepted new write shows that the session is usable after the restart, beyond a user
    // merely being remembered.
    await(services->db().doc("commandes/c2").set(Map{{"total", 700}}));
    EXPECT_TRUE(server->store->readNow("commandes/c2"));
    EXPECT_TRUE(await(services->db().doc("commandes/c1").get()).exists());
}

// A new business on a till of the shared server, under the server's own access rules: the
// records a device may not write itself are written by the back end for it.
TEST_F(SharedStartTest, RegistrationAndStaffCreationGoThroughUnderTheServersRules) {
    // Replaces the server made in SetUp, passing no policy in place of the open one. The new
    // server has its own address, so the API setting is written again before start().
    server = std::make_unique<RemoteTestServer>(nullptr, 3, std::nullopt, QString(), &services->settings());
    services->settings().set(platform::Setting::apiBaseUrl, server->root.toString() + QStringLiteral("api/"));
    auto& settings = services->settings();
    const QString domain = settings.value(platform::Setting::signInEmailDomain);
    settings.set(platform::Setting::signInEmailDomain, QStringLiteral("dorvik.test"));
    // A destructor restores the setting even when an ASSERT leaves the test early. It refers to
    // settings held by services, which is sound because the test body ends before TearDown
    // destroys them.
    struct Restore {
        platform::DeploymentSettings& settings;
        QString domain;
        ~Restore() { settings.set(platform::Setting::signInEmailDomain, domain); }
    } restore{settings, domain};
    start();
    LastPage nav;
    ErrorsSeen feedback;
    ASSERT_NO_FATAL_FAILURE(registerShop("622123456", nav, feedback));
    EXPECT_EQ(nav.route, ShellRoutes::dashboard);

    const QString ownerUid = services->auth().currentUser()->uid;
    // The uid comes from the till and the document from the server's store, so finding it shows
    // that both sides agree on the account.
    const auto ownerDoc = server->store->readNow("utilisateurs/" + ownerUid);
    ASSERT_TRUE(ownerDoc);
    EXPECT_EQ(ownerDoc->value("is_root"), Value(true));
    const Map shopMap = ownerDoc->value("boutique").toMap();
    const auto shopDoc = server->store->readNow("boutiques/" + shopMap.value("id").toString());
    ASSERT_TRUE(shopDoc);
    const auto entrepriseDoc = server->store->readNow("entreprises/" + ownerDoc->value("entreprise").toMap().value("id").toString());
    ASSERT_TRUE(entrepriseDoc);
    // One stored form for every phone, the owner's, his business's and its first shop's.
    for (const Map* doc : {&*ownerDoc, &*shopDoc, &*entrepriseDoc}) EXPECT_EQ(doc->value("telephone"), Value("+224622123456"));

    UsersService::Deps deps;
    // Reports success without sending a message.
    deps.sendSms = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
    UsersService users(Boutique::fromJson(shopMap.value("id").toString(), shopMap),
                       Utilisateur::fromJson(ownerUid, *ownerDoc),
                       UsersSources{services->db(), services->roles(), [this] { return services->auth().idToken(); }, services->clock(),
                                    services->http(), services->guard()},
                       deps);
    const UserOutcome made = await(users.createUser(UserForm{"Awa", "+224 620 00 07 77", "Caissier", "typed-1", {}}));
    ASSERT_TRUE(made.ok) << made.messageKey.toStdString();
    // codeOf makes a failing sign-out a failed expectation. The owner has to leave before the new
    // account can sign in on the same till.
    EXPECT_EQ(codeOf([&] { await(services->auth().signOut()); }), QString());
    // The typed "+224 620 00 07 77" gives the digits 224620000777 for the sign-in address, while
    // the document checked below keeps the form with the plus sign.
    const platform::AuthUser staff = await(services->auth().signIn("224620000777@dorvik.test", "typed-1"));
    const auto staffDoc = server->store->readNow("utilisateurs/" + staff.uid);
    ASSERT_TRUE(staffDoc);
    EXPECT_EQ(staffDoc->value("role"), Value("Caissier"));
    EXPECT_EQ(staffDoc->value("telephone"), Value("+224620000777")) << "the owner's form, not the digits alone";
    // The new account belongs to the owner's business, the link being the id stored in both
    // documents.
    EXPECT_EQ(staffDoc->value("entreprise").toMap().value("id"), ownerDoc->value("entreprise").toMap().value("id"));
}

// The server's sign-in domain is not the till's built-in one: the till goes by the server's,
// for the registration, the next sign-in and, kept, for when the server is away.
TEST_F(SharedStartTest, ATillTakesTheSignInDomainOfTheServerItIsPointedAt) {
    server = std::make_unique<RemoteTestServer>(nullptr, 3, std::nullopt, QStringLiteral("autre.exemple"), &services->settings());
    auto& settings = services->settings();
    settings.set(platform::Setting::apiBaseUrl, server->root.toString() + QStringLiteral("api/"));
    const QString domain = settings.value(platform::Setting::signInEmailDomain);
    // Deliberately different from the server's domain: an address ending in this one would show
    // that the till had used its own setting.
    settings.set(platform::Setting::signInEmailDomain, QStringLiteral("comptes.dorvik.local"));
    // Also forgets the learned domain, which is held outside the fixture and would otherwise carry
    // over into later tests.
    struct Restore {
        platform::DeploymentSettings& settings;
        QString domain;
        ~Restore() {
            settings.set(platform::Setting::signInEmailDomain, domain);
            SignInDomain::forgetForTests();
        }
    } restore{settings, domain};
    // Clears whatever an earlier test in this process may have learned, so that the domain found
    // after start() comes from this server.
    SignInDomain::forgetForTests();
    start();
    LastPage nav;
    ErrorsSeen feedback;
    ASSERT_NO_FATAL_FAILURE(registerShop("622123457", nav, feedback));
    auto& auth = services->auth();
    ASSERT_TRUE(auth.currentUser());
    // The country code and the number are joined without the plus sign, +224 and 622123457 giving
    // 224622123457, before the server's domain.
    EXPECT_EQ(auth.currentUser()->email, QStringLiteral("224622123457@autre.exemple"));
    EXPECT_TRUE(server->store->readNow("utilisateurs/" + auth.currentUser()->uid));

    await(auth.signOut());
    // The login page is given only the phone number, so it has to build the same address again for
    // the sign-in to succeed.
    LoginPageState login(services->sessionServices(), nav, feedback);
    login.setPhone("+224", "622123457");
    login.setPassword("secret-1");
    EXPECT_EQ(await(login.signIn()), LoginPageState::Outcome::SignedIn) << feedback.errors.join(" ").toStdString();

    // Started again with the server away: the domain it said is the one kept.
    SignInDomain::forgetForTests();
    // With the server stopped it cannot be asked, so the address below has to come from the kept
    // domain.
    server->stop();
    EXPECT_EQ(AuthFormRules::signInEmail("+224622123457"), QStringLiteral("224622123457@autre.exemple"));
    // The domain is compared without regard to case, and the till's own configured domain is not
    // accepted in its place.
    EXPECT_TRUE(AuthFormRules::isSignInAddress(QStringLiteral("224622123457@AUTRE.exemple")));
    EXPECT_FALSE(AuthFormRules::isSignInAddress(QStringLiteral("224622123457@comptes.dorvik.local")));
    server->restart();
}

// The network stays up while the server is stopped: the till's indicator says its sales wait,
// and is back to normal once they are sent.
TEST_F(SharedStartTest, TheIndicatorShowsWritesWaitingForAStoppedServerUntilTheyAreSent) {
    start();
    await(services->auth().signIn(QStringLiteral("till@dorvik.test"), QStringLiteral("secret-1")));
    // Awaited so that nothing is left waiting when the indicator is first read.
    await(services->db().doc("commandes/c0").set(Map{{"total", 100}}));
    EXPECT_EQ(currentConnectivityIndicatorLook(services->guard()).textKey, "wifi_online");

    server->stop();
    // The sale is made only after the client has noticed the loss, so it is queued from the start
    // and not caught in a request under way.
    ASSERT_TRUE(waitUntil([&] { return !device()->isReachable(); }, "the lost server noticed"));
    auto sale = services->db().client()->commit({Write{Write::Kind::Set, "commandes/c1", Map{{"total", 5000}}, {}}},
                                                      newOperationId());
    (void)sale;
    ASSERT_TRUE(waitUntil([&] { return services->guard().writesWaitingForServer(); }, "the writes waiting for the server"));
    EXPECT_EQ(currentConnectivityIndicatorLook(services->guard()).textKey, "offline_sync_pending");
    // Two separate facts: the network state stays online while the writes wait for the server, and
    // the indicator's text follows the second.
    EXPECT_EQ(services->guard().state(), WriteConnectivityState::online) << "the network itself never went";

    server->restart();
    ASSERT_TRUE(acknowledged("commandes/c1"));
    // A wait of its own, because the server may hold the sale before the till has processed the
    // answer.
    ASSERT_TRUE(waitUntil([&] { return !services->guard().writesWaitingForServer(); }, "the waiting writes sent"));
    EXPECT_EQ(currentConnectivityIndicatorLook(services->guard()).textKey, "wifi_online");
}

// A sale the till queued while the server was stopped, and that the server refuses when it comes
// back (another device wrote that order meanwhile): the till keeps it with the server's reason,
// and its indicator tells it, as the application wires them.
TEST_F(SharedStartTest, ASaleRefusedAtReplayIsKeptAndTheIndicatorTellsIt) {
    start();
    await(services->auth().signIn(QStringLiteral("till@dorvik.test"), QStringLiteral("secret-1")));
    server->stop();
    ASSERT_TRUE(waitUntil([&] { return !device()->isReachable(); }, "the lost server noticed"));
    // Create and not Set: a Set would overwrite the other device's order, whereas a Create fails
    // when the document already exists, which is the refusal wanted here.
    auto sale = services->db().client()->commit(
        {Write{Write::Kind::Create, "commandes/c7", Map{{"numero_commande", "0000261225190725"}, {"total", 5000}}, {}}}, newOperationId());
    (void)sale;
    // Makes sure the sale is in the queue before the conflicting order is written.
    ASSERT_TRUE(waitUntil([&] { return device()->pendingBatches() == 1; }, "the sale queued"));
    // Goes straight into the server's store, which works while the server is stopped. It must come
    // before the restart, or the till's own order could arrive first and be accepted.
    await(Database(server->store).doc("commandes/c7").set(Map{{"numero_commande", "other"}}));
    server->restart();
    ASSERT_TRUE(waitUntil([&] { return services->guard().refusedWrites() == 1; }, "the refused sale kept"));
    // The refused write counts as a sale as well as a write, and the indicator's wording is about
    // sales.
    EXPECT_EQ(services->guard().refusedSales(), 1);
    const ConnectivityIndicatorLook look = currentConnectivityIndicatorLook(services->guard());
    EXPECT_TRUE(look.refused());
    EXPECT_TRUE(look.text().startsWith(QStringLiteral("1 vente refusée par le serveur"))) << look.text().toStdString();
    // Read through a new RefusedWrites on the same client, so the list comes from what the client
    // holds and not from the guard's counters.
    const std::vector<RefusedWrite> kept = RefusedWrites(device()).list();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].code, QString(Code::AlreadyExists));
    // The number is that of the refused order, not the "other" now stored on the server, so the
    // cashier can tell which sale is concerned.
    EXPECT_EQ(kept[0].saleNumber, "0000261225190725");
}

}  // namespace
