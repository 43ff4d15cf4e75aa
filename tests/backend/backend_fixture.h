#pragma once

#include "backend/backend_server.h"
#include "backend/djomy_payout_executor.h"
#include "backend/hosting_registrar.h"
#include "docdb/database.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "platform/local_auth_admin.h"
#include "clock/clock.h"
#include "platform/deployment_settings.h"
#include "platform/file_storage.h"
#include "platform/id_token.h"
#include "platform/local_auth_service.h"
#include "session/api_service.h"
#include "support/test_world.h"
#include "test_util.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// The code a file storage call fails with, or "" when it succeeds.
template <typename T>
QString storageCodeOf(QCoro::Task<T>&& task) {
    try {
        await(std::move(task));
    } catch (const platform::StorageError& e) {
        return e.code();
    }
    return QString();
}

// A back end on loopback over a fresh data folder and an in-memory document database, with
// its console captured and no SMS account: the embedded default.
class BackendTest : public ::testing::Test {
protected:
    static inline const QString kDomain = QStringLiteral("dorvik.test");

    void SetUp() override {
        world.useEmbeddedSettings(kDomain);
        world.atEnd([] { ApiService::setBaseUrl({}); });
        admin = world.makeAdmin();
        startServer(nullptr);
    }

    // shared: as the shared server starts it (the devices' feed and accounts).
    void startServer(std::shared_ptr<backend::SmsSender> sms, bool shared = false) {
        backend::BackendDeps deps;
        deps.clock = &world.clock;
        deps.documentFeed = shared;
        deps.dataFolder = world.folder();
        deps.db = serverDb ? serverDb : db;
        deps.auth = admin;
        deps.sms = std::move(sms);
        deps.settings = &world.settings();
        deps.smsSettings = backend::SmsSettings::from(world.settings());
        deps.console = [this](const QString& line) { console << line; };
        deps.codesToConsole = codesToConsole;
        deps.files = files;
        deps.storeWorkers = storeWorkers;
        deps.openWorkerStore = openWorkerStore;
        deps.payouts = payouts;
        deps.hosting = hosting;
        deps.http = http;
        deps.signInDomain = serverDomain;
        server = std::make_unique<backend::BackendServer>(deps);
        ASSERT_NE(server->listen(), 0);
        ApiService::setBaseUrl(server->apiBaseUrl());
    }

    // The reply whatever its status.
    ApiReply post(const QString& path, const docdb::Map& body, const QString& bearer = {}) {
        ApiService api(world.http());
        try {
            return await(api.post(path, body, bearer));
        } catch (const ApiHttpFailure& f) {
            if (f.reply()) return *f.reply();
            ADD_FAILURE() << "no reply for " << path.toStdString();
            return {};
        }
    }
    ApiReply del(const QString& path, const QString& bearer = {}) {
        ApiService api(world.http());
        try {
            return await(api.del(path, bearer));
        } catch (const ApiHttpFailure& f) {
            if (f.reply()) return *f.reply();
            ADD_FAILURE() << "no reply for " << path.toStdString();
            return {};
        }
    }
    static QString field(const ApiReply& r, const QString& key) { return r.body.toMap().value(key).toString(); }

    ApiReply sendCode(const QString& phone, bool forgot = false) {
        docdb::Map body;
        body.insert("phone_number", phone);
        if (forgot) body.insert("forgot-password", true);
        return post("send-code", body);
    }
    ApiReply verifyCode(const QString& phone, const QString& code) {
        docdb::Map body;
        body.insert("phone_number", phone);
        body.insert("verification_code", code);
        return post("verify-code", body);
    }
    // send-code, then the code from the console line.
    QString requestCode(const QString& phone, bool forgot = false) {
        docdb::Map body;
        body.insert("phone_number", phone);
        if (forgot) body.insert("forgot-password", true);
        const ApiReply r = post("send-code", body);
        EXPECT_EQ(r.status, 200) << docdb::json::write(r.body).toStdString();
        if (console.isEmpty()) return {};
        static const QRegularExpression tail(QStringLiteral(": (\\d{6})$"));
        return tail.match(console.last()).captured(1);
    }
    // The whole verification: the one-time token of the number.
    QString verifiedToken(const QString& phone, bool forgot = false) {
        const QString code = requestCode(phone, forgot);
        docdb::Map body;
        body.insert("phone_number", phone);
        body.insert("verification_code", code);
        const ApiReply r = post("verify-code", body);
        EXPECT_EQ(r.status, 200);
        return field(r, "verification_token");
    }

    // An account with (optionally) its user document in an enterprise.
    platform::AuthUser makeUser(const QString& email, const QString& password, const QString& entrepriseId,
                                const docdb::Map& extra = {}) {
        const platform::AuthUser u = admin->createAccount(email, password);
        if (entrepriseId.isEmpty()) return u;
        docdb::Map entreprise;
        entreprise.insert("id", entrepriseId);
        entreprise.insert("nom", "Entreprise " + entrepriseId);
        docdb::Map doc;
        doc.insert("nom", "Utilisateur");
        doc.insert("entreprise", entreprise);
        for (const QString& k : extra.keys()) doc.insert(k, extra.value(k));
        await(docdb::Database(db).doc("utilisateurs/" + u.uid).set(doc));
        return u;
    }
    // As a sign-in now would give it.
    QString tokenFor(const platform::AuthUser& u) {
        return server->tokenIssuer()->sign(u, admin->sessionGeneration(u.uid));
    }
    bool signsIn(const QString& email, const QString& password) {
        platform::LocalAuthService::Options o;
        o.folder = world.folder();
        o.name = QStringLiteral("probe");
        platform::LocalAuthService auth(o, world.clock);
        try {
            await(auth.signIn(email, password));
            return true;
        } catch (const platform::AuthError&) {
            return false;
        }
    }

    // Codes, limits and tokens run on it; the loopback traffic itself needs no time to pass.
    TestWorld world{{.start = QDateTime::currentDateTime()}};
    platform::FakeClock& fake = world.clock;
    std::shared_ptr<platform::LocalAuthAdmin> admin;
    std::shared_ptr<docdb::LocalClient>& db = world.local;
    std::unique_ptr<backend::BackendServer> server;
    std::shared_ptr<platform::EmbeddedFileStorage> files;  // set before SetUp: the server serves files
    // Set before SetUp: device requests on worker threads, each with a store of its own.
    int storeWorkers = 0;
    std::function<std::shared_ptr<docdb::LocalClient>()> openWorkerStore;
    // Set before SetUp: who carries out recorded payouts (none: the operator's, which waits).
    std::shared_ptr<backend::DjomyPayoutExecutor> payouts;
    // Set before SetUp: the web server told of custom domains (none: the settings' Caddy, if any).
    std::shared_ptr<backend::HostingRegistrar> hosting;
    // Set before startServer: what the back end sends outside requests on (none: its own).
    platform::HttpClient* http = nullptr;
    bool codesToConsole = true;  // the embedded default; a shared server's development setting
    // Set before startServer: the server's own sign-in domain (none: the deployment's, kDomain),
    // and the store it writes to in place of db (a wrapper of it).
    QString serverDomain;
    std::shared_ptr<docdb::Client> serverDb;
    QStringList console;
};

// The back end as the shared server starts it: with the devices' feed and accounts ("auth/...").
class SharedServerTest : public BackendTest {
protected:
    void SetUp() override {
        world.useEmbeddedSettings(kDomain);
        world.atEnd([] { ApiService::setBaseUrl({}); });
        admin = world.makeAdmin();
        startServer(nullptr, true);
    }
    ApiReply signIn(const QString& email, const QString& password) {
        return post("auth/sign-in", docdb::Map{{"email", email}, {"password", password}});
    }
};
