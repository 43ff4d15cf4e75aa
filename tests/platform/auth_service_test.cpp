/*
 * Exercises the local authentication service on a temporary folder with a fake clock: accounts,
 * sessions, ID tokens, revocation and time limits. Several service instances opened on one folder
 * stand for restarts, for other processes or for separately named sign-ins; they share accounts,
 * while the session belongs to the instance name. Time moves only when a test advances the clock,
 * so expiry and timeouts are checked to the millisecond. Failures are mostly compared as error
 * codes, which codeOf extracts from an awaited task.
 */
#include "clock/clock.h"
#include "platform/local_auth_admin.h"
#include "platform/auth_service.h"
#include "platform/deployment_settings.h"
#include "platform/id_token.h"
#include "platform/local_auth_service.h"
#include "platform/wait_latch.h"

#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>

using namespace platform;

namespace {

const QString kEmail = QStringLiteral("224620000001@signin.test");
const QString kPassword = QStringLiteral("Kaloum-7731");

// Leaves the token issuer unset; the fixture's open() adds one, and a test that needs a client
// without an issuer uses these options directly.
LocalAuthService::Options cheap(const QString& folder, const QString& name = AuthService::defaultName) {
    LocalAuthService::Options o;
    o.folder = folder;
    o.name = name;
    // The lowest Argon2id cost keeps the suite fast; the stored form records its own cost.
    o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
    o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
    return o;
}

// Awaits the task and reduces its outcome to a string: the error's code, or "ok". Only AuthError
// is caught, so any other exception still fails the test.
QString codeOf(QCoro::Task<void>&& task) {
    try {
        await(std::move(task));
    } catch (const AuthError& e) {
        return e.code();
    }
    return QStringLiteral("ok");
}

// Same for tasks with a result, which is discarded. For a task of void the non-template overload
// is preferred.
template <typename T>
QString codeOf(QCoro::Task<T>&& task) {
    try {
        await(std::move(task));
    } catch (const AuthError& e) {
        return e.code();
    }
    return QStringLiteral("ok");
}

class AuthServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
    }

    // With the issuer a back end on this folder would hold (the key setting, else the key file).
    std::unique_ptr<LocalAuthService> open(const QString& name = AuthService::defaultName) {
        LocalAuthService::Options o = cheap(dir.path(), name);
        // The settings are read on every open, so a test that changes the key must open a new
        // instance to see the effect.
        o.tokens = std::make_shared<const IdTokenSigner>(IdTokenSigner::fromSettingsOrFolder(settings, dir.path(), fake));
        return std::make_unique<LocalAuthService>(o, fake);
    }

    QTemporaryDir dir;
    // Shared by the services and issuers of a test, so one advance() ages sessions and tokens
    // together.
    FakeClock fake;
    // Without a configured key, the issuer uses the key file in the folder.
    DeploymentSettings settings;
};

}  // namespace

TEST_F(AuthServiceTest, Errors_EachCodeWhereItApplies) {
    auto auth = open();
    await(auth->createAccount(kEmail, kPassword));
    // Creating an account also signs it in; signing out makes the cases start with no current
    // user.
    await(auth->signOut());

    // The call is stored as a function so that it starts only when the loop reaches it; the cases
    // then run in order on the same service.
    struct Case {
        const char* what;
        std::function<QCoro::Task<AuthUser>()> call;
        const char* code;
    };
    // Five characters against six marks the password limit. An empty password has its own code
    // rather than counting as a wrong one, and the upper-case address shows that accounts are
    // matched without regard to case.
    const std::vector<Case> cases = {
        {"unknown e-mail", [&] { return auth->signIn(QStringLiteral("1@signin.test"), kPassword); }, AuthCode::UserNotFound},
        {"wrong password", [&] { return auth->signIn(kEmail, QStringLiteral("nope-nope")); }, AuthCode::WrongPassword},
        {"empty password", [&] { return auth->signIn(kEmail, QString()); }, AuthCode::InvalidCredential},
        {"no address", [&] { return auth->signIn(QStringLiteral("224620000001"), kPassword); }, AuthCode::InvalidEmail},
        {"five characters", [&] { return auth->createAccount(QStringLiteral("2@signin.test"), QStringLiteral("abcde")); }, AuthCode::WeakPassword},
        {"taken e-mail, other case", [&] { return auth->createAccount(kEmail.toUpper(), kPassword); }, AuthCode::EmailAlreadyInUse},
        {"bad address on create", [&] { return auth->createAccount(QStringLiteral("a@b"), kPassword); }, AuthCode::InvalidEmail},
        {"six characters is enough", [&] { return auth->createAccount(QStringLiteral("3@signin.test"), QStringLiteral("abcdef")); }, "ok"},
    };
    for (const Case& c : cases) EXPECT_EQ(codeOf(c.call()), QString::fromLatin1(c.code)) << c.what;

    // Leading spaces and letter case are ignored. This sign-in is also the one whose age is tested
    // next.
    EXPECT_EQ(codeOf(auth->signIn(QStringLiteral("  ") + kEmail.toUpper(), kPassword)), QStringLiteral("ok"));
    fake.advance(10 * 60 * 1000);  // the sign-in is no longer recent
    // The new password is long enough, so only the age of the sign-in can cause the refusal.
    EXPECT_EQ(codeOf(auth->updatePassword(QStringLiteral("another-one"))), AuthCode::RequiresRecentLogin);
    EXPECT_EQ(codeOf(auth->deleteAccount()), AuthCode::RequiresRecentLogin);
    // A failed attempt does not end the session: the correct password on the next line still finds
    // a current user and makes the sign-in recent again.
    EXPECT_EQ(codeOf(auth->reauthenticate(QStringLiteral("wrong-one"))), AuthCode::WrongPassword);
    EXPECT_EQ(codeOf(auth->reauthenticate(kPassword)), QStringLiteral("ok"));
    // The sign-in is recent now, so the refusal comes from the length of five characters.
    EXPECT_EQ(codeOf(auth->updatePassword(QStringLiteral("short"))), AuthCode::WeakPassword);
    EXPECT_EQ(codeOf(auth->updatePassword(QStringLiteral("another-one"))), QStringLiteral("ok"));
    await(auth->signOut());
    EXPECT_EQ(codeOf(auth->signIn(kEmail, kPassword)), AuthCode::WrongPassword);
    EXPECT_EQ(codeOf(auth->signIn(kEmail, QStringLiteral("another-one"))), QStringLiteral("ok"));
    // The sign-in just above is recent, so deletion needs no further reauthentication.
    EXPECT_EQ(codeOf(auth->deleteAccount()), QStringLiteral("ok"));
    EXPECT_FALSE(auth->currentUser());
    // The code is now UserNotFound, not WrongPassword: the account itself is gone.
    EXPECT_EQ(codeOf(auth->signIn(kEmail, QStringLiteral("another-one"))), AuthCode::UserNotFound);
    EXPECT_EQ(codeOf(auth->reauthenticate(kPassword)), AuthCode::NoCurrentUser);
}

TEST_F(AuthServiceTest, NewAccount_HasCloudShapedIdAndSignsIn) {
    auto auth = open();
    int changes = 0;
    // Counts the change events: one for the account creation, which signs in, and one for the
    // first sign-out.
    QObject::connect(auth.get(), &AuthService::authStateChanged, [&] { ++changes; });
    const AuthUser user = await(auth->createAccount(kEmail, kPassword));
    EXPECT_EQ(user.uid.size(), 28);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{28}$")).match(user.uid).hasMatch());
    EXPECT_EQ(auth->currentUser(), user);
    EXPECT_EQ(changes, 1);
    await(auth->signOut());
    await(auth->signOut());  // signing out twice is no second change
    EXPECT_EQ(changes, 2);
}

TEST_F(AuthServiceTest, CurrentUser_SurvivesRestartUntilSignOut) {
    AuthUser user;
    {
        // The inner scope destroys this instance, so the next one can only learn of the user from
        // what was stored in the folder.
        auto auth = open();
        user = await(auth->createAccount(kEmail, kPassword));
    }
    {
        auto restarted = open();
        ASSERT_TRUE(restarted->currentUser());
        EXPECT_EQ(*restarted->currentUser(), user);
        // Nothing advances the clock here, so the answer has to come from the restored session and
        // not from the 4000 ms limit.
        EXPECT_EQ(await(restarted->firstAuthState(4000)), std::optional<AuthUser>(user));
        // A restart is no recent sign-in.
        EXPECT_EQ(codeOf(restarted->deleteAccount()), AuthCode::RequiresRecentLogin);
        await(restarted->signOut());
    }
    // A third instance shows that signing out removed the stored session as well.
    EXPECT_FALSE(open()->currentUser());
}

TEST_F(AuthServiceTest, NamedInstance_CreatesAccountsWithoutSigningOutTheManager) {
    auto main = open();
    const AuthUser manager = await(main->createAccount(kEmail, kPassword));
    // A second name on the same folder: it sees the same accounts but starts without the manager's
    // session.
    auto createUser = open(QStringLiteral("createUser"));
    EXPECT_EQ(main->name(), AuthService::defaultName);
    EXPECT_EQ(createUser->name(), QStringLiteral("createUser"));
    EXPECT_FALSE(createUser->currentUser());
    const AuthUser cashier = await(createUser->createAccount(QStringLiteral("224620000002@signin.test"), QStringLiteral("cashier-1")));

    EXPECT_EQ(main->currentUser(), std::optional<AuthUser>(manager));
    EXPECT_EQ(createUser->currentUser(), std::optional<AuthUser>(cashier));
    EXPECT_NE(main->sessionFilePath(), createUser->sessionFilePath());
    // The account is shared: the main instance can sign the cashier in later.
    await(main->signOut());
    EXPECT_EQ(await(main->signIn(QStringLiteral("224620000002@signin.test"), QStringLiteral("cashier-1"))).uid, cashier.uid);
    // The default instance's stored session now names the cashier, since its latest sign-in
    // replaced the manager's.
    EXPECT_EQ(open()->currentUser(), std::optional<AuthUser>(cashier));
}

TEST_F(AuthServiceTest, NamedInstance_OddNameStaysInsideTheFolder) {
    // The instance name goes into the session file's path, so separators and ".." in it must not
    // lead elsewhere.
    auto odd = open(QStringLiteral("../../etc/passwd"));
    EXPECT_EQ(QFileInfo(odd->sessionFilePath()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
}

TEST_F(AuthServiceTest, IdToken_VerifiesUntilItExpires) {
    auto auth = open();
    const AuthUser user = await(auth->createAccount(kEmail, kPassword));
    const QString token = await(auth->idToken());

    EXPECT_EQ(await(auth->verifyIdToken(token)), user);
    // Another process on the same folder shares the key.
    EXPECT_EQ(await(open(QStringLiteral("backend"))->verifyIdToken(token)), user);

    QString tampered = token;
    // Chooses between two letters so that the character really changes, even if it was already an
    // A.
    tampered[3] = tampered[3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(codeOf(auth->verifyIdToken(tampered)), AuthCode::InvalidIdToken);
    EXPECT_EQ(codeOf(auth->verifyIdToken(QStringLiteral("garbage"))), AuthCode::InvalidIdToken);
    EXPECT_EQ(codeOf(auth->verifyIdToken(QString())), AuthCode::InvalidIdToken);

    // Validity ends exactly at the lifetime: one second before it the token passes, at the
    // lifetime it is expired. The cast makes the conversion to milliseconds a 64-bit
    // multiplication.
    fake.advance(qint64(IdTokenSigner::lifetimeSeconds - 1) * 1000);
    EXPECT_EQ(codeOf(auth->verifyIdToken(token)), QStringLiteral("ok"));
    fake.advance(1000);
    EXPECT_EQ(codeOf(auth->verifyIdToken(token)), AuthCode::IdTokenExpired);

    await(auth->signOut());
    EXPECT_EQ(codeOf(auth->idToken()), AuthCode::NoCurrentUser);
}

TEST_F(AuthServiceTest, IdToken_KeyFileOwnerOnly_ConfiguredKeyWins) {
    auto auth = open();
    await(auth->createAccount(kEmail, kPassword));
    const QString token = await(auth->idToken());
    QFile keyFile(QDir(dir.path()).filePath(IdTokenSigner::keyFileName()));
    ASSERT_TRUE(keyFile.exists());
    // Masks out the four group and other bits and expects none of them to be set; the owner's bits
    // are not looked at.
    EXPECT_EQ(keyFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                       QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // The key file is still in the folder, yet the token signed with it is refused, so the setting
    // takes precedence.
    settings.set(Setting::authIdTokenKey, QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    auto configured = open(QStringLiteral("configured"));
    EXPECT_EQ(codeOf(configured->verifyIdToken(token)), AuthCode::InvalidIdToken);
    // Eight base64 characters ending in one "=" hold 5 bytes, against 32 above. A key that short
    // is an error and does not fall back to the key file.
    settings.set(Setting::authIdTokenKey, QStringLiteral("c2hvcnQ="));
    EXPECT_THROW(IdTokenSigner::fromSettingsOrFolder(settings, dir.path(), fake), std::runtime_error);
}

TEST_F(AuthServiceTest, IdToken_TheServiceNeverReadsTheKeyItself) {
    // As a client of a remote back end runs it: no issuer in this process.
    LocalAuthService::setEmbeddedIssuer(nullptr);
    // Built without open(), so no issuer is passed in and none is embedded either.
    auto client = std::make_unique<LocalAuthService>(cheap(dir.path()), fake);
    await(client->createAccount(kEmail, kPassword));
    EXPECT_EQ(codeOf(client->idToken()), AuthCode::Internal);
    // Asking for a token must not create a key file as a side effect.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(IdTokenSigner::keyFileName())));
    settings.set(Setting::authIdTokenKey, QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    EXPECT_EQ(codeOf(client->idToken()), AuthCode::Internal) << "the key setting is the issuer's, not the client's";

    // In the embedded deployment the in-process back end's issuer is used.
    auto issuer = std::make_shared<const IdTokenSigner>(QByteArray(32, 'e'), fake);
    // The client already exists and now obtains a token, so the embedded issuer is looked up at
    // the time of the call.
    LocalAuthService::setEmbeddedIssuer(issuer);
    const QString token = await(client->idToken());
    EXPECT_EQ(issuer->verify(token).email, kEmail);
    // The embedded issuer is static and would otherwise carry over into later tests.
    LocalAuthService::setEmbeddedIssuer(nullptr);
}

TEST_F(AuthServiceTest, Session_RevokedByTheBackEndEndsHereToo) {
    // The admin works on the same folder as the services, which is how a revocation reaches them.
    LocalAuthAdmin::Options ao;
    ao.folder = dir.path();
    ao.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
    ao.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
    LocalAuthAdmin admin(ao, fake);
    // The instance that creates the account is gone when the lambda returns; only its stored
    // session remains for the next one.
    const AuthUser user = [&] {
        auto auth = open();
        return await(auth->createAccount(kEmail, kPassword));
    }();
    auto running = open();
    ASSERT_EQ(running->currentUser(), user);
    // Puts the revocation later than the sign-in that it has to end.
    fake.advance(1000);
    admin.revokeSessions(user.uid);

    // A restart does not bring the session back.
    EXPECT_FALSE(open()->currentUser());
    // The running instance gives no token for it and signs out.
    QSignalSpy changed(running.get(), &AuthService::authStateChanged);
    // Asking for a token is what makes the running instance notice the revocation; it then clears
    // its user and emits one change.
    EXPECT_EQ(codeOf(running->idToken()), AuthCode::SessionRevoked);
    EXPECT_FALSE(running->currentUser());
    EXPECT_EQ(changed.size(), 1);

    // A sign-in after the revocation is a new session, kept across a restart.
    fake.advance(1000);
    // The clock was moved first, so this session is dated after the revocation and is not covered
    // by it.
    await(running->signIn(kEmail, kPassword));
    EXPECT_EQ(await(running->idToken()).isEmpty(), false);
    EXPECT_EQ(open()->currentUser(), user);
}

TEST_F(AuthServiceTest, Storage_HoldsNoPasswordInTheClear) {
    {
        auto auth = open();
        await(auth->createAccount(kEmail, kPassword));
        // Goes through the calls that take a password, including a second named instance, so that
        // whatever they store is part of the search below.
        await(auth->reauthenticate(kPassword));
        await(auth->updatePassword(QStringLiteral("Matoto-5512")));
        await(open(QStringLiteral("createUser"))->createAccount(QStringLiteral("9@signin.test"), QStringLiteral("Dixinn-9901")));
    }
    QByteArray everything;
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) {
        QFile file(f.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        everything += file.readAll();
    }
    // These two checks show that the account data was really read; without them the searches below
    // would also pass on an empty folder.
    EXPECT_TRUE(everything.contains("$argon2id$"));
    EXPECT_TRUE(everything.contains(kEmail.toUtf8()));
    for (const char* secret : {"Kaloum-7731", "Matoto-5512", "Dixinn-9901"}) {
        EXPECT_FALSE(everything.contains(secret)) << secret;
        // Looks for the password encoded on its own in base64 as well, which the plain search
        // would miss.
        EXPECT_FALSE(everything.contains(QString::fromLatin1(secret).toUtf8().toBase64())) << secret;
    }
}

namespace {
// A service whose state is learnt later, as a remote one's would be.
class LateAuth : public LocalAuthService {
public:
    using LocalAuthService::LocalAuthService;
    // Stays false in the tests, so firstAuthState has to wait for an event or for its limit.
    bool known = false;
    bool isStateKnown() const override { return known; }
};
}  // namespace

TEST_F(AuthServiceTest, FirstAuthState_WaitsForTheFirstEventAtMostTheLimit) {
    LateAuth late(cheap(dir.path()), fake);
    // QCoro tasks start running when they are created, so the wait is counted from before the
    // clock moves.
    auto waiting = late.firstAuthState(4000);
    fake.advance(3999);
    EXPECT_FALSE(waiting.isReady());
    fake.advance(1);
    EXPECT_TRUE(waiting.isReady());
    // Reaching the limit is no error: the result is simply no user.
    EXPECT_FALSE(await(std::move(waiting)));

    // The wait has to start before the account is created, or it would miss the event. The clock
    // stands still here, so only the event can end it.
    auto second = late.firstAuthState(4000);
    const AuthUser user = await(late.createAccount(kEmail, kPassword));  // the event ends the wait
    EXPECT_EQ(await(std::move(second)), std::optional<AuthUser>(user));
}

TEST_F(AuthServiceTest, FinishesWithin_GivesUpAtTheLimit) {
    // The lambda is itself a coroutine and its captured this lives in the closure, so the closure
    // needs a name that outlasts the suspended work.
    auto slow = [this]() -> QCoro::Task<void> { co_await sleepFor(5000, fake); };
    auto bounded = finishesWithin(slow(), 2000, fake);
    fake.advance(2000);
    ASSERT_TRUE(bounded.isReady());
    EXPECT_FALSE(await(std::move(bounded)));
    // The total of 7000 ms passes the 5000 ms sleep, so the work left behind resumes while the
    // clock and closure still exist.
    fake.advance(5000);  // the abandoned work ends quietly

    // An exception inside the limit also gives false and is not rethrown, so callers cannot tell a
    // failure from a timeout by the result.
    auto failing = []() -> QCoro::Task<void> { throw AuthError(AuthCode::Internal); co_return; };
    EXPECT_FALSE(await(finishesWithin(failing(), 2000, fake)));
    auto quick = []() -> QCoro::Task<void> { co_return; };
    EXPECT_TRUE(await(finishesWithin(quick(), 2000, fake)));
}
