/*
 * Builds the world in which the storefront settings tests run: a database, a settings service and
 * a file storage held in memory. Tests store shop B1 with putShop, open a page or call the
 * service, then read the document back with storedSite or shopDoc. writeMeanwhile changes the
 * stored settings behind a page that is already open. The world starts without a connection being
 * set up, so a test that needs the online path calls goOnline first.
 */
#pragma once

#include "app_indexes/application_indexes.h"
#include "clock/clock.h"
#include "platform/file_storage.h"
#include "roles/default_role_permissions.h"
#include "session/callable_functions.h"
#include "session/session_user_source.h"
#include "shop_admin/fake_currency_archiver.h"
#include "shop_admin/shop_settings_service.h"
#include "support/faulty_client.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

// The storefront settings pages' world: the application's indexes, a database that can fail on
// purpose, a storage that records its puts, the settings service of a user of a built-in role,
// shop B1 of enterprise E1.
class SiteWebSettingsFixture : public ::testing::Test {
protected:
    struct NoCallable : CallableFunctions {
        QCoro::Task<docdb::Map> call(QString, docdb::Map) override { co_return docdb::Map{}; }
    };
    struct RecordingStorage : platform::FileStorage {
        QCoro::Task<void> putBytes(QString path, QByteArray bytes, QString, platform::StorageCustomMetadata) override {
            // The failure is raised before the put is recorded, so puts lists successful uploads
            // alone.
            if (failing) throw platform::StorageError(QStringLiteral("unavailable"), QStringLiteral("storage away"));
            puts.push_back({path, bytes});
            co_return;
        }
        QCoro::Task<void> putFile(QString, QString, QString, platform::StorageCustomMetadata) override { co_return; }
        QCoro::Task<void> remove(QString) override { co_return; }
        QCoro::Task<platform::StorageMetadata> metadata(QString path) override { co_return platform::StorageMetadata{path, {}, 0, {}, {}}; }
        // The address is derived from the path, which lets a test work out the expected stored URL
        // from a recorded put.
        QCoro::Task<QString> downloadUrl(QString path) override { co_return QStringLiteral("https://files.test/") + path; }
        std::vector<std::pair<QString, QByteArray>> puts;
        bool failing = false;
    };

    SiteWebSettingsFixture() : world(faultyWorld()) {
        useSession(world);
        declareApplicationIndexes(*world.local);
    }
    // Static because the constructor calls it in its initialiser list, before any member of the
    // fixture exists.
    static TestWorld::Options faultyWorld() {
        TestWorld::Options o;
        o.faulty = true;
        return o;
    }
    // The user belongs to E1, the enterprise putShop gives the shop, so the role is what varies
    // between tests.
    static Utilisateur userOf(const QString& role) {
        return Utilisateur::fromJson("u1", docdb::Map{{"nom", "Awa"}, {"code", "1234"}, {"role", role}, {"entreprise", docdb::Map{{"id", "E1"}}}});
    }
    void goOnline() {
        await(world.guard().init(world.reach));
        ASSERT_TRUE(world.guard().isOnline());
    }
    // Writes the whole document and returns a record built from the same map. That record is a
    // snapshot: a later putShop or writeMeanwhile makes it stale, which several tests rely on. An
    // empty siteWeb leaves the key out altogether, and extra is inserted last, so it overrides the
    // defaults.
    Boutique putShop(docdb::Map siteWeb, docdb::Map extra = {}) {
        docdb::Map m{{"nom", "Boutique Kaloum"}, {"telephone", "620000001"}, {"devise", "GNF"}, {"entreprise", docdb::Map{{"id", "E1"}}}};
        if (!siteWeb.isEmpty()) m.insert("site_web", siteWeb);
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("boutiques").doc("B1").set(m));
        return Boutique::fromJson("B1", m);
    }
    docdb::Map shopDoc() { return await(world.db().collection("boutiques").doc("B1").get()).data(); }
    docdb::Map storedSite() { return shopDoc().value("site_web").toMap(); }
    // Another device's change of the stored settings.
    void writeMeanwhile(const QString& key, const docdb::Value& value) {
        // Reads the full map, changes one key and writes the map back, so the neighbouring
        // settings keep their values.
        docdb::Map site = storedSite();
        site.insert(key, value);
        await(world.db().collection("boutiques").doc("B1").update(docdb::Map{{"site_web", site}}));
    }

    // Members are built in the order they are declared. The service is constructed from the world,
    // session, callable and archive, so it has to stay below them.
    TestWorld world;
    FixedSessionUserSource session{userOf(RoleNames::administrateur)};
    NoCallable callable;
    FakeCurrencyArchiver archive;
    ShopSettingsService service{world.sessionServices(), session, callable, archive};
    RecordingStorage files;
};
