// Two shared servers with data folders of their own, as on two machines behind a load
// balancer, over one PostgreSQL store: whatever one of them takes in (an account, a code, a
// guess, a key, a file) the other sees; and a server that still has a data folder of an earlier
// version moves its accounts and token key into the store once.
#include "backend/account_limits.h"
#include "backend/display_pairing_limits.h"
#include "backend/file_api.h"
#include "backend/verification_codes.h"
#include "backend/verification_limits.h"
#include "backend_fixture.h"
#include "raw_http_client.h"
#include "platform/database_file_storage.h"
#include "platform/http_client.h"
#include "platform/server_file_storage.h"
#include "platform/server_state_db.h"
#include "support/pg_test_cluster.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sodium.h>

#include <atomic>
#include <chrono>
#include <thread>

using docdb::Map;

namespace {
const QString kPhone = QStringLiteral("+224620000070");
const QString kEmail = QStringLiteral("224620000070@dorvik.test");

QString wrongCodeFor(const QString& code) { return code == "000000" ? "111111" : "000000"; }
}  // namespace

class ServersOnOneStoreTest : public ::testing::Test {
protected:
    static inline const QString kDomain = QStringLiteral("dorvik.test");

    // One server: its own data folder, store connection, tables' connection and console.
    struct Server {
        QTemporaryDir folder;
        std::shared_ptr<docdb::LocalClient> db;
        std::shared_ptr<platform::ServerStateDb> state;
        std::shared_ptr<platform::LocalAuthAdmin> admin;
        std::unique_ptr<backend::BackendServer> api;
        QStringList console;
    };

    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        world.useEmbeddedSettings(kDomain);
        world.atEnd([] { ApiService::setBaseUrl({}); });
        pg = testpg::freshSchema();
        start(a);
        start(b);
    }
    void TearDown() override {
        a.api.reset();
        b.api.reset();
        settlePosted();
    }

    // Started as dorvik-server starts it, with quick password hashes; folder: the one it keeps.
    void start(Server& s) {
        s.db = docdb::LocalClient::openShared(pg, world.clock);
        s.state = std::make_shared<platform::ServerStateDb>(pg);
        platform::LocalAuthAdmin::Options o;
        o.folder = s.folder.path();
        o.shared = s.state;
        o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
        o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
        s.admin = std::make_shared<platform::LocalAuthAdmin>(o, world.clock);
        backend::BackendDeps deps;
        deps.clock = &world.clock;
        deps.dataFolder = s.folder.path();
        deps.sharedState = s.state;
        deps.db = s.db;
        deps.auth = s.admin;
        deps.settings = &world.settings();
        deps.documentFeed = true;
        deps.writeNotifications = false;
        deps.console = [&s](const QString& line) { s.console << line; };
        deps.files = std::make_shared<platform::DatabaseFileStorage>(s.state, backend::kServerFilesBase, world.clock);
        s.api = std::make_unique<backend::BackendServer>(deps);
        ASSERT_NE(s.api->listen(), 0);
    }
    // A device's file storage through s, signed in as user.
    std::unique_ptr<platform::ServerFileStorage> filesThrough(Server& s, const platform::AuthUser& user) {
        const QString token = s.api->tokenIssuer()->sign(user);
        auto idToken = [token]() -> QCoro::Task<QString> { co_return token; };
        return std::make_unique<platform::ServerFileStorage>(QUrl(s.api->apiBaseUrl()).resolved(QUrl("/")), idToken, http);
    }

    ApiReply post(Server& s, const QString& path, const Map& body, const QString& bearer = {}) {
        ApiService::setBaseUrl(s.api->apiBaseUrl());
        ApiService api(world.http());
        try {
            return await(api.post(path, body, bearer));
        } catch (const ApiHttpFailure& f) {
            if (f.reply()) return *f.reply();
            ADD_FAILURE() << "no reply for " << path.toStdString();
            return {};
        }
    }
    static QString field(const ApiReply& r, const QString& key) { return r.body.toMap().value(key).toString(); }
    ApiReply signIn(Server& s, const QString& email, const QString& password) {
        return post(s, "auth/sign-in", Map{{"email", email}, {"password", password}});
    }
    // send-code on s; the code from its console.
    QString codeFrom(Server& s, const QString& phone) {
        const ApiReply r = post(s, "send-code", Map{{"phone_number", phone}});
        EXPECT_EQ(r.status, 200) << docdb::json::write(r.body).toStdString();
        return s.console.isEmpty() ? QString() : s.console.last().right(6);
    }
    ApiReply verify(Server& s, const QString& phone, const QString& code) {
        return post(s, "verify-code", Map{{"phone_number", phone}, {"verification_code", code}});
    }

    TestWorld world{{.start = QDateTime::currentDateTime()}};
    platform::FakeClock& fake = world.clock;
    docdb::store::PgSettings pg;
    Server a, b;
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
};

TEST_F(ServersOnOneStoreTest, AnAccountMadeThroughOneSignsInThroughTheOtherWhoseTokensBothTake) {
    const ApiReply made = post(a, "auth/sign-up", Map{{"email", "caisse@elsewhere.test"}, {"password", "secret-1"}});
    ASSERT_EQ(made.status, 200) << docdb::json::write(made.body).toStdString();
    const QString uid = field(made, "uid");

    const ApiReply there = signIn(b, "caisse@elsewhere.test", "secret-1");
    ASSERT_EQ(there.status, 200);
    EXPECT_EQ(field(there, "uid"), uid);
    EXPECT_EQ(signIn(b, "caisse@elsewhere.test", "secret-2").status, 400);
    EXPECT_EQ(a.api->tokenIssuer()->verify(field(there, "id_token")).uid, uid) << "signed by the other";
    EXPECT_EQ(b.api->tokenIssuer()->verify(field(made, "id_token")).uid, uid);
    // A refresh token of one renews on the other.
    const ApiReply renewed = post(b, "auth/token", Map{{"refresh_token", field(made, "refresh_token")}});
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(a.api->tokenIssuer()->verify(field(renewed, "id_token")).uid, uid);

    // A password set through one ends the sessions on both: the old refresh token renews nowhere.
    fake.advance(1000);
    ASSERT_EQ(post(a, "auth/password", Map{{"password", "secret-3"}, {"refresh_token", field(there, "refresh_token")}}).status, 200);
    EXPECT_EQ(post(b, "auth/token", Map{{"refresh_token", field(made, "refresh_token")}}).status, 401);
    EXPECT_EQ(signIn(b, "caisse@elsewhere.test", "secret-3").status, 200);
    // One data folder for each, holding no account and no key.
    for (Server* s : {&a, &b})
        EXPECT_EQ(QDir(s->folder.path()).entryList(QDir::Files), QStringList()) << "the server's folder keeps none of it";
}

// The limits' counts are rows of the shared database: a sign-in whose check waits for them (a
// busy database, here their table locked by another connection) holds no other request of the
// server it came to.
TEST_F(ServersOnOneStoreTest, ASignInWaitingForItsLimitsHoldsNoOtherRequest) {
    a.admin->createAccount("224620000072@dorvik.test", "secret-1");
    std::atomic<bool> locked{false}, release{false};
    std::thread holder([&] {
        platform::ServerStateDb other(pg);
        other.inTransaction([&](docdb::store::SqlEngine& e) {
            e.exec(QStringLiteral("LOCK TABLE server_events IN ACCESS EXCLUSIVE MODE"));
            locked = true;
            // Let go in any case, so that a listener held by the lock does not hang the test.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(test_wait::kDeadlineSeconds + 5);
            while (!release && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    });
    platform::ServerStateDb probe(pg);
    const auto waitingForALock = [&probe] {
        return probe.with([](docdb::store::SqlEngine& e) {
            auto st = e.prepare(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted"));
            return st->step() && st->integer(0) > 0;
        });
    };
    const quint16 port = quint16(QUrl(a.api->apiBaseUrl()).port());
    EXPECT_TRUE(waitUntil([&] { return locked.load(); }, "the limits' rows locked"));

    RawHttpClient signingIn(port);
    const QByteArray body = docdb::json::write(docdb::Value(Map{{"email", "224620000072@dorvik.test"}, {"password", "guess-1"}}));
    signingIn.send("POST /api/auth/sign-in HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                   "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(waitUntil(waitingForALock, "the sign-in's check waiting for the lock"));
    RawHttpClient asking(port);
    asking.send("GET /api/config HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(asking.status(), 200) << "answered while the sign-in waits";
    EXPECT_TRUE(signingIn.received.isEmpty()) << "the sign-in is answered once its limits are read";

    release = true;
    holder.join();
    EXPECT_EQ(signingIn.status(), 400);
    EXPECT_TRUE(signingIn.received.contains(platform::AuthCode::WrongPassword));
}

TEST_F(ServersOnOneStoreTest, ACodeSentByOneIsCheckedByTheOtherAndItsTokenSpentOnce) {
    const QString code = codeFrom(a, kPhone);
    ASSERT_EQ(code.size(), 6);
    EXPECT_EQ(verify(b, kPhone, wrongCodeFor(code)).status, 422);
    const ApiReply verified = verify(b, kPhone, code);
    ASSERT_EQ(verified.status, 200);
    EXPECT_EQ(verify(a, kPhone, code).status, 422) << "checked once, on whichever server";
    const QString token = field(verified, "verification_token");
    const Map registration{{"phone_number", kPhone}, {"password", "secret1"}, {"password_confirmation", "secret1"},
                           {"verification_token", token}};
    ASSERT_EQ(post(a, "user/register", registration).status, 200);
    EXPECT_EQ(post(b, "user/register", registration).status, 401) << "the token is spent on both";
    EXPECT_EQ(signIn(b, kEmail, "secret1").status, 200);
}

// What a guesser spreads over the servers counts as on one: the wrong codes of a code, those of
// a number across its codes, the wrong passwords of an account from one address.
TEST_F(ServersOnOneStoreTest, GuessesSpreadOverBothServersAreLimitedAsOnOne) {
    const QString code = codeFrom(a, kPhone);
    for (int i = 0; i < backend::VerificationCodes::kMaxAttempts; ++i)
        EXPECT_EQ(verify(i % 2 ? a : b, kPhone, wrongCodeFor(code)).status, 422) << i;
    EXPECT_NE(verify(a, kPhone, code).status, 200) << "the code's attempts are spent, whichever server took them";

    int wrong = backend::VerificationCodes::kMaxAttempts + 1;
    while (wrong < backend::VerificationLimits::kFailuresBeforeLock) {
        fake.advance(qint64(backend::VerificationLimits::kFirstWaitSecs) * 1000 * 16);
        const QString next = codeFrom(wrong % 2 ? b : a, kPhone);
        ASSERT_EQ(next.size(), 6);
        EXPECT_EQ(verify(wrong % 2 ? a : b, kPhone, wrongCodeFor(next)).status, 422);
        ++wrong;
    }
    const ApiReply locked = verify(b, kPhone, "123456");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(field(locked, "error"), "phone_locked");
    EXPECT_EQ(field(post(a, "send-code", Map{{"phone_number", kPhone}}), "error"), "phone_locked");

    a.admin->createAccount("224620000071@dorvik.test", "secret-1");
    for (int i = 0; i < backend::AccountLimits::kFreeFailures; ++i)
        EXPECT_EQ(signIn(i % 2 ? a : b, "224620000071@dorvik.test", QStringLiteral("guess-%1").arg(i)).status, 400) << i;
    EXPECT_EQ(signIn(a, "224620000071@dorvik.test", "guess-x").status, 400) << "the first wait starts now";
    for (Server* s : {&a, &b})
        EXPECT_EQ(signIn(*s, "224620000071@dorvik.test", "secret-1").status, 429) << "both servers make the guesser wait";
    fake.advance(qint64(backend::AccountLimits::kFirstWaitSecs) * 1000);
    EXPECT_EQ(signIn(b, "224620000071@dorvik.test", "secret-1").status, 200);

    // A display guessing pairing codes, its guesses sent to each server in turn.
    const auto pair = [this](Server& s) { return post(s, "customer-display/pair", Map{{"code", "100000"}}).status; };
    for (int i = 0; i < backend::DisplayPairingLimits::kFailuresPerAddress; ++i) EXPECT_EQ(pair(i % 2 ? a : b), 403) << i;
    EXPECT_EQ(pair(a), 429);
    EXPECT_EQ(pair(b), 429);
}

// The newest key signs; a key made later by one server is taken by the other at its first
// token, and a replaced key's tokens verify everywhere until they expire.
TEST_F(ServersOnOneStoreTest, TheKeySetRotatesAndEveryServerTakesTheOthersTokens) {
    const platform::AuthUser user = a.admin->createAccount("rotation@elsewhere.test", "secret-1");
    const QString before = a.api->tokenIssuer()->signRefresh(user);
    fake.advance(qint64(platform::IdTokenSigner::keyRotationDays) * 86'400'000 + 1000);
    const QString fresh = a.api->tokenIssuer()->sign(user);  // a's set is read again: a new key
    EXPECT_EQ(b.api->tokenIssuer()->verify(fresh).uid, user.uid) << "b reads the set again for it";
    EXPECT_EQ(a.api->tokenIssuer()->verifyRefresh(before).uid, user.uid) << "the replaced key still verifies";
    EXPECT_EQ(b.api->tokenIssuer()->verifyRefresh(before).uid, user.uid);

    // Once the old key's last refresh token is long expired, the key is gone.
    fake.advance((qint64(platform::IdTokenSigner::refreshLifetimeSeconds) + 2 * 86'400) * 1000);
    const QString newest = b.api->tokenIssuer()->sign(user);
    EXPECT_EQ(a.api->tokenIssuer()->verify(newest).uid, user.uid);
    const qint64 keys = a.state->with([](docdb::store::SqlEngine& e) {
        auto st = e.prepare(QStringLiteral("SELECT COUNT(*) FROM server_token_keys"));
        st->step();
        return st->integer(0);
    });
    EXPECT_EQ(keys, 2) << "the one signing and the one it replaced";
    // A token no key of the deployment signed is refused, after a fresh look at the set.
    const platform::IdTokenSigner stranger(QByteArray(32, 'x'), fake);
    EXPECT_THROW(a.api->tokenIssuer()->verify(stranger.sign(user)), platform::AuthError);
}

// A server's data folder of an earlier version: its accounts (their sessions' ends too) and its
// token key move into the store once; what it signed still counts.
TEST_F(ServersOnOneStoreTest, AnOldDataFolderIsMovedInOnceAndItsTokensStillCount) {
    QTemporaryDir old;
    platform::AuthUser kept, ended;
    QString oldToken;
    {
        platform::LocalAuthAdmin::Options o;
        o.folder = old.path();
        o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
        o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
        platform::LocalAuthAdmin admin(o, fake);
        kept = admin.createAccount("kept@elsewhere.test", "secret-1");
        ended = admin.createAccount("ended@elsewhere.test", "secret-2");
        const qint64 generation = admin.revokeSessions(ended.uid);
        ASSERT_EQ(generation, 1);
        oldToken = platform::IdTokenSigner::fromSettingsOrFolder(world.settings(), old.path(), fake).signRefresh(kept);
    }
    const QString accountsFile = QDir(old.path()).filePath(platform::LocalAuthService::accountsFileName());
    const QString keyFile = QDir(old.path()).filePath(platform::IdTokenSigner::keyFileName());
    ASSERT_TRUE(QFile::exists(accountsFile) && QFile::exists(keyFile));

    a.api.reset();
    a.admin.reset();
    platform::LocalAuthAdmin::Options o;
    o.folder = old.path();
    o.shared = a.state;
    auto moved = std::make_shared<platform::LocalAuthAdmin>(o, fake);
    EXPECT_EQ(moved->byEmail("kept@elsewhere.test")->uid, kept.uid);
    EXPECT_EQ(moved->sessionGeneration(ended.uid), 1) << "an ended session stays ended";
    EXPECT_FALSE(QFile::exists(accountsFile));
    EXPECT_TRUE(QFile::exists(accountsFile + ".imported")) << "kept aside for the operator";

    backend::BackendDeps deps;
    deps.clock = &fake;
    deps.dataFolder = old.path();
    deps.sharedState = a.state;
    deps.db = a.db;
    deps.auth = moved;
    deps.settings = &world.settings();
    deps.documentFeed = true;
    deps.writeNotifications = false;
    a.api = std::make_unique<backend::BackendServer>(deps);
    ASSERT_NE(a.api->listen(), 0);
    EXPECT_FALSE(QFile::exists(keyFile)) << "no copy of a key stays on the machine";
    EXPECT_EQ(signIn(b, "kept@elsewhere.test", "secret-1").status, 200) << "through the other server";
    fake.advance(1000);  // b reads the key set again at most once a second for a token it can't place
    EXPECT_EQ(post(b, "auth/token", Map{{"refresh_token", oldToken}}).status, 200) << "the old key's token";
    EXPECT_EQ(a.api->tokenIssuer()->verify(b.api->tokenIssuer()->sign(kept)).uid, kept.uid);

    // Deleted since, the account does not come back from a copy of the old file put back.
    ASSERT_TRUE(moved->deleteByEmail("kept@elsewhere.test"));
    ASSERT_TRUE(QFile::copy(accountsFile + ".imported", accountsFile));
    platform::LocalAuthAdmin again(o, fake);
    EXPECT_FALSE(again.byEmail("kept@elsewhere.test")) << "moved in once only";
}

TEST_F(ServersOnOneStoreTest, AFileUploadedThroughOneIsReadThroughTheOther) {
    const platform::AuthUser user = a.admin->createAccount("photos@elsewhere.test", "secret-1");
    docdb::Database db(a.db);
    await(db.doc("utilisateurs/" + user.uid).set(Map{{"nom", "Caissier"}, {"entreprise", Map{{"id", "A"}}}}));
    await(db.doc("boutiques/sa").set(Map{{"nom", "Boutique A"}, {"entreprise", Map{{"id", "A"}}}}));
    await(db.doc("produits/pa").set(Map{{"nom", "P A"}, {"categorie", Map{{"boutique", Map{{"id", "sa"}}}}}}));
    auto throughA = filesThrough(a, user);
    auto throughB = filesThrough(b, user);

    const QByteArray picture("\xff\xd8 a picture", 11);
    await(throughA->putBytes("images/produits/pa.jpg", picture, "image/jpeg", {{"prise", "caisse 1"}}));
    const platform::StorageMetadata meta = await(throughB->metadata("images/produits/pa.jpg"));
    EXPECT_EQ(meta.contentType, "image/jpeg");
    EXPECT_EQ(meta.size, picture.size());
    EXPECT_EQ(meta.custom, (platform::StorageCustomMetadata{{"prise", "caisse 1"}}));
    // Each server's address of it serves the bytes; so does the other's path with its token.
    const QString viaA = await(throughA->downloadUrl("images/produits/pa.jpg"));
    const QString viaB = await(throughB->downloadUrl("images/produits/pa.jpg"));
    EXPECT_EQ(viaA.section('?', 1), viaB.section('?', 1)) << "one object, one token";
    for (const QString& url : {viaA, viaB}) {
        platform::HttpRequest r;
        r.url = QUrl(url);
        const platform::HttpResponse got = await(http.send(r));
        EXPECT_EQ(got.status, 200) << url.toStdString();
        EXPECT_EQ(got.body, picture);
    }
    await(throughB->remove("images/produits/pa.jpg"));
    EXPECT_EQ(storageCodeOf(throughA->metadata("images/produits/pa.jpg")), QString(dorvik::Code::NotFound));
    for (Server* s : {&a, &b})
        EXPECT_FALSE(QDir(s->folder.path()).exists("files")) << "no server keeps a copy";
}

// The storage kept in the database answers as the folder's does.
TEST_F(ServersOnOneStoreTest, TheDatabasesFilesAnswerAsAFoldersDo) {
    platform::DatabaseFileStorage files(a.state, "http://files.test", fake);
    await(files.putBytes("images/x.png", "one", "image/png"));
    const QString url = await(files.downloadUrl("images/x.png"));
    EXPECT_TRUE(url.startsWith("http://files.test/images/x.png?token=")) << url.toStdString();
    EXPECT_EQ(await(files.readDownloadUrl(url)), QByteArray("one"));
    const QString token = url.section('=', 1);
    const QString otherToken = QString(token.front() == '0' ? '1' : '0') + token.mid(1);
    await(files.putBytes("digital/book.pdf", "goods", "application/pdf"));
    struct Case {
        const char* what;
        QString url;
    };
    for (const Case& c : {Case{"no token", "http://files.test/images/x.png"}, Case{"an empty token", "http://files.test/images/x.png?token="},
                          Case{"another token", "http://files.test/images/x.png?token=" + otherToken},
                          Case{"another object's path", "http://files.test/images/y.png?token=" + token},
                          Case{"goods sold to buyers", "http://files.test/digital/book.pdf?token=" + token}})
        EXPECT_EQ(storageCodeOf(files.readDownloadUrl(c.url)), QString(dorvik::Code::NotFound)) << c.what;
    EXPECT_EQ(storageCodeOf(files.downloadUrl("digital/book.pdf")), QString(dorvik::Code::FailedPrecondition));
    EXPECT_EQ(storageCodeOf(files.putBytes("../x", "no", "text/plain")), QString(dorvik::Code::InvalidArgument));

    await(files.putBytes("images/x.png", "two", "image/png"));
    EXPECT_EQ(storageCodeOf(files.readDownloadUrl(url)), QString(dorvik::Code::NotFound)) << "a new version, a new address";
    EXPECT_EQ(await(files.metadata("images/x.png")).size, 3);
    await(files.remove("images/x.png"));
    EXPECT_EQ(storageCodeOf(files.remove("images/x.png")), QString(dorvik::Code::NotFound));
    EXPECT_EQ(storageCodeOf(files.metadata("images/x.png")), QString(dorvik::Code::NotFound));
}

// A server's files folder of an earlier version moves in once, the addresses handed out still
// serving; put back afterwards, it brings nothing back.
TEST_F(ServersOnOneStoreTest, AnOldFilesFolderMovesInOnceAndItsAddressesStillServe) {
    QTemporaryDir old;
    const QString folder = old.path() + "/files";
    platform::EmbeddedFileStorage before(folder, "http://files.test");
    await(before.putBytes("images/produits/p1.jpg", "picture", "image/jpeg", {{"prise", "caisse 2"}}));
    await(before.putBytes("digital/book.pdf", "goods", "application/pdf"));
    const QString handedOut = await(before.downloadUrl("images/produits/p1.jpg"));

    platform::DatabaseFileStorage files(a.state, "http://files.test", fake);
    files.importFolder(folder);
    EXPECT_EQ(await(files.readDownloadUrl(handedOut)), QByteArray("picture"));
    const platform::StorageMetadata meta = await(files.metadata("images/produits/p1.jpg"));
    EXPECT_EQ(meta.contentType, "image/jpeg");
    EXPECT_EQ(meta.custom, (platform::StorageCustomMetadata{{"prise", "caisse 2"}}));
    EXPECT_EQ(await(files.metadata("digital/book.pdf")).size, 5);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo(folder + ".imported").isDir()) << "kept aside for the operator";

    await(files.remove("images/produits/p1.jpg"));
    ASSERT_TRUE(QDir().rename(folder + ".imported", folder));
    files.importFolder(folder);
    EXPECT_EQ(storageCodeOf(files.metadata("images/produits/p1.jpg")), QString(dorvik::Code::NotFound)) << "moved in once only";
}
