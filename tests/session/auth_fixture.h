#pragma once

#include "backend/backend_server.h"
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "platform/local_auth_admin.h"
#include "platform/auth_service.h"
#include "platform/deployment_settings.h"
#include "platform/key_value_store.h"
#include "platform/local_auth_service.h"
#include "session/api_service.h"
#include "foundation/navigator.h"
#include "session/auth_routes.h"
#include "session/local_session.h"
#include "support/session_world.h"
#include "support/test_util.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// What a page asked of the host.
struct RecordingNavigator : Navigator {
    struct Step {
        QString kind;  // "push", "replaceAll", "back"
        QString page;
        docdb::Map args;
    };
    std::vector<Step> steps;
    void push(const QString& page, const docdb::Map& args) override { steps.push_back({"push", page, args}); }
    void replaceAll(const QString& page, const docdb::Map& args) override { steps.push_back({"replaceAll", page, args}); }
    void back() override { steps.push_back({"back", {}, {}}); }
};

struct RecordingFeedback : ApiFeedback {
    QStringList calls;
    QString message, title;
    void showWait() override { calls << "wait"; }
    void closeWait() override { calls << "close"; }
    void showError(const QString& m, const QString& t) override {
        calls << "error";
        message = m;
        title = t;
    }
};

// The real back end on loopback, the embedded authentication service and an in-memory
// document database, all over one temporary data folder; codes are read from its console.
class AuthFlowTest : public ::testing::Test {
protected:
    static inline const QString kDomain = QStringLiteral("dorvik.test");

    void SetUp() override {
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        world.useEmbeddedSettings(kDomain);
        useSession(world);
        world.atEnd([] { ApiService::setBaseUrl({}); });
        admin = world.makeAdmin();

        backend::BackendDeps deps;

        deps.clock = &world.servicesClock();
        deps.dataFolder = world.folder();
        deps.settings = &world.settings();
        deps.db = db;
        deps.auth = admin;
        deps.console = [this](const QString& line) { console << line; };
        server = std::make_unique<backend::BackendServer>(deps);
        ASSERT_NE(server->listen(), 0);
        ApiService::setBaseUrl(server->apiBaseUrl());
    }
    static platform::AuthService& auth() { return TestWorld::auth(); }
    static platform::KeyValueStore& kv() { return TestWorld::kv(); }
    static QString T(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

    // The code of the last "send-code", as the back end wrote it on its console.
    QString lastCode() const {
        static const QRegularExpression tail(QStringLiteral("(\\d{6})\\s*$"));
        return console.isEmpty() ? QString() : tail.match(console.last()).captured(1);
    }

    // An account, with its user document when doc is given.
    platform::AuthUser makeUser(const QString& email, const QString& password, std::optional<docdb::Map> doc) {
        const platform::AuthUser u = admin->createAccount(email, password);
        if (doc) await(world.db().doc("utilisateurs/" + u.uid).set(*doc));
        return u;
    }

    // Real time: the pages talk to the back end over loopback.
    TestWorld world{{.installClock = false}};
    std::shared_ptr<platform::LocalAuthAdmin> admin;
    std::shared_ptr<docdb::LocalClient>& db = world.local;
    std::unique_ptr<backend::BackendServer> server;
    QStringList console;
    RecordingNavigator nav;
    RecordingFeedback feedback;
};
