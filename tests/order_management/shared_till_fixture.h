#pragma once

// Tills of the shared server, on both engines: the back end with its device feed and its rule
// table on loopback, the SMS gateway's stand-in and the system's account, a signed-in user of enterprise "E1", and that
// user's tills (remote clients), the first of which is the process database.
#include "app_indexes/application_indexes.h"
#include "backend/backend_fixture.h"
#include "backend/sms_stand_in.h"
#include "docdb/json.h"
#include "docdb/remote/remote_client.h"
#include "docdb/remote/remote_transport.h"
#include "foundation/app_translations.h"
#include "order_management_fixture.h"
#include "support/pg_test_cluster.h"
#include "support/wait_until.h"

#include <QElapsedTimer>

#include <vector>

class SharedTillTest : public BackendTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres) db = openTestEngine(Engine::Postgres, world.clock);
        world.useEmbeddedSettings(kDomain);
        world.setSetting(platform::Setting::smsApiBaseUrl, api.base());
        // The shared deployment's own account, which must never carry a shop's texts.
        world.setSetting(platform::Setting::smsServiceId, "system-sid");
        world.setSetting(platform::Setting::smsSecretToken, "system-token");
        world.atEnd([] { ApiService::setBaseUrl({}); });
        admin = world.makeAdmin();
        startServer(nullptr, true);
        declareApplicationIndexes(*db);
        platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
        world.atEnd([] { platform::LocalAuthService::setEmbeddedIssuer(nullptr); });
        const platform::AuthUser u = makeUser("224620000009@dorvik.test", "secret-1", "E1");
        await(world.auth().signIn(u.email, "secret-1"));
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        till = newTill();
        ASSERT_TRUE(till);
        world.useDatabase(till);
    }
    void TearDown() override {
        world.useDatabase(world.local);
        for (auto& t : tills) {
            auto off = t->disableNetwork();
            (void)off;
        }
        tills.clear();
        till.reset();
        settlePosted();  // the tills' sockets go on a later turn
    }

    // A till of the signed-in user: its documents from the server over HTTP and its feed, once
    // the feed is up; none when it did not come up.
    std::shared_ptr<docdb::remote::RemoteClient> newTill() {
        auto token = [this] { return world.auth().idToken(); };
        auto transport = std::make_shared<docdb::remote::HttpTransport>(
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(QUrl(server->apiBaseUrl()).port())), token, world.clock);
        docdb::remote::RemoteClient::Options o;
        o.retryFirstMs = 20;
        o.retryMaxMs = 200;
        auto t = docdb::remote::RemoteClient::create(docdb::LocalClient::openInMemory(world.clock), transport, o);
        tills.push_back(t);
        QElapsedTimer bound;
        bound.start();
        while (!t->isReachable() && bound.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return t->isReachable() ? t : nullptr;
    }
    // A document as the server stores it, written there.
    void onServer(const QString& path, const docdb::Map& data) { await(docdb::Database(db).doc(path).set(data)); }
    docdb::Map onServer(const QString& path) { return await(docdb::Database(db).doc(path).get()).data(); }
    // The document on the server once it holds key: a till's writes go out after they return.
    docdb::Map onServerWith(const QString& path, const QString& key) {
        QElapsedTimer bound;
        bound.start();
        docdb::Map m = onServer(path);
        while (!m.contains(key) && bound.elapsed() < 10'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            m = onServer(path);
        }
        return m;
    }
    // The shop as the till reads it: never with its SMS token.
    Boutique shopOnTill(const QString& id) {
        const docdb::DocumentSnapshot seen = await(docdb::Database(till).doc("boutiques/" + id).get());
        EXPECT_TRUE(seen.exists());
        EXPECT_FALSE(seen.data().contains("token")) << "the till never holds the shop's SMS token";
        return Boutique::fromJson(id, seen.data());
    }
    docdb::Map sent() const { return docdb::json::read(api.body).toMap(); }

    SmsStandIn api;
    std::shared_ptr<docdb::remote::RemoteClient> till;
    std::vector<std::shared_ptr<docdb::remote::RemoteClient>> tills;
};
