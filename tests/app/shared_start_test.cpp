#include "app/app_services.h"
#include "docdb/composite_indexes.h"
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "docdb/remote/remote_client.h"
#include "foundation/write_guard_service.h"
#include "platform/auth_service.h"
#include "platform/deployment_settings.h"
#include "platform/reachability.h"
#include "platform/server_file_storage.h"
#include "platform/local_auth_service.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace docdb;

namespace {

QString codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const dorvik::Error& e) {
        return e.code();
    }
    return QString();
}

// A till whose deployment names the shared server: the application's own start-up, headless.
class SharedStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(RemoteTestServer::openPolicy());
        platform::DeploymentSettings::instance().set(platform::Setting::apiBaseUrl, server->root.toString() + QStringLiteral("api/"));
        AppServices::setDataFolder(dir.path());
        AppServices::instance().setReachability(std::make_shared<platform::FakeReachability>());
        platform::FileStorage::setInstance(nullptr);
    }
    void TearDown() override {
        if (!server) return;
        AppServices::instance().stopForTests();
        Database::setInstance(nullptr);
        WriteGuardService::resetForTests();
        server.reset();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        Database::setInstance(LocalClient::openInMemory());
        platform::DeploymentSettings::instance().set(platform::Setting::apiBaseUrl, QString());
        AppServices::setDataFolder(QString());
        platform::FileStorage::setInstance(nullptr);
        platform::AuthService::setFactory([](const QString& name) {
            platform::LocalAuthService::Options o;
            o.folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            o.name = name;
            return std::make_shared<platform::LocalAuthService>(o);
        });
    }
    void start() {
        Database::setInstance(nullptr);
        WriteGuardService::resetForTests();
        await(AppServices::instance().start());
    }
    std::shared_ptr<remote::RemoteClient> device() const {
        return std::dynamic_pointer_cast<remote::RemoteClient>(Database::instance().client());
    }
    // Nothing in flight, so that the client (and its cache file) goes with the database.
    bool settled() {
        QElapsedTimer t;
        t.start();
        while (!device()->idle() && t.elapsed() < 30'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return device()->idle();
    }
    bool acknowledged(const QString& path) {
        QElapsedTimer t;
        t.start();
        while (!server->store->readNow(path) && t.elapsed() < 30'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return server->store->readNow(path).has_value();
    }

    QTemporaryDir dir;
    std::unique_ptr<RemoteTestServer> server;
};

TEST_F(SharedStartTest, ATillPointedAtTheServerSignsInThereAndItsWritesReachIt) {
    start();
    ASSERT_TRUE(device()) << "the database is the remote client";
    EXPECT_FALSE(QFile::exists(dir.filePath(QString(kApplicationDatabaseFile)))) << "no embedded store beside it";
    EXPECT_TRUE(dynamic_cast<platform::ServerFileStorage*>(&platform::FileStorage::instance())) << "files go to the server";
    auto& auth = platform::AuthService::instance();
    EXPECT_EQ(codeOf([&] { await(auth.signIn(QStringLiteral("till@dorvik.test"), QStringLiteral("wrong-1"))); }),
              QString(platform::AuthCode::WrongPassword));
    EXPECT_FALSE(auth.currentUser());

    // Written before the sign-in: queued, sent once a token can be had.
    auto early = Database::instance().client()->commit({Write{Write::Kind::Set, "produits/p1", Map{{"stock", 3}}, {}}}, newOperationId());
    (void)early;
    const platform::AuthUser user = await(auth.signIn(QStringLiteral("till@dorvik.test"), QStringLiteral("secret-1")));
    EXPECT_EQ(user.uid, server->uid);
    ASSERT_TRUE(acknowledged("produits/p1"));
    await(Database::instance().doc("commandes/c1").set(Map{{"total", 5000}}));
    EXPECT_EQ(server->store->readNow("commandes/c1")->value("total"), Value(5000));

    // Started again: still signed in, with a token renewed from the kept session.
    ASSERT_TRUE(settled());
    AppServices::instance().stopForTests();
    platform::AuthService::resetInstances();
    start();
    ASSERT_TRUE(platform::AuthService::instance().currentUser());
    await(Database::instance().doc("commandes/c2").set(Map{{"total", 700}}));
    EXPECT_TRUE(server->store->readNow("commandes/c2"));
    EXPECT_TRUE(await(Database::instance().doc("commandes/c1").get()).exists());
}

}  // namespace
