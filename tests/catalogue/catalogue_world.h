#pragma once

#include "app_indexes/application_indexes.h"
#include "catalogue/catalogue_sources.h"
#include "catalogue/produit_image_loader.h"
#include "docdb/local_client.h"
#include "foundation/write_guard_service.h"
#include "platform/file_storage.h"
#include "platform/key_value_store.h"
#include "session/callable_functions.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "stock/stock_sources.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <memory>

// No role: an administrator. "Manager" may add and change products but delete none;
// "Collaborateur" only looks.
inline void signInCatalogueUser(std::optional<QString> role) {
    Utilisateur u;
    u.id = QStringLiteral("u1");
    u.nom = QStringLiteral("Awa");
    u.role = role;
    u.code = role ? QStringLiteral("1234") : QString();
    LocalSession::setSessionUser(TestWorld::kv(), u);
}

// The back end's callables of a world that calls none: each call fails as an unreachable back
// end does.
struct NoCallables : CallableFunctions {
    QCoro::Task<docdb::Map> call(QString name, docdb::Map) override {
        throw CallableTransportError(QStringLiteral("no back end for ") + name);
        co_return {};
    }
};

// A device for the catalogue's writes: the application's index declarations (so every query
// is checked against them), a file storage in the data folder, and a signed-in user of a role.
struct CatalogueWorld {
    explicit CatalogueWorld(TestWorld::Options options = {}) : world(options) {
        useSession(world);
        declareApplicationIndexes(*world.local);
        storage = std::make_shared<platform::EmbeddedFileStorage>(world.folder() + QStringLiteral("/files"),
                                                                  QStringLiteral("dorvik-storage://local/"));
        signInAs(std::nullopt);
    }

    void signInAs(std::optional<QString> role) { signInCatalogueUser(std::move(role)); }

    docdb::Database& db() { return world.db(); }
    WriteGuardService& guard() { return world.guard(); }
    // What the catalogue's services and screens are handed: this world's database, store, clock,
    // session and file storage; the callables and HTTP client given, else none that answers and
    // the network.
    CatalogueSources sources(CallableFunctions* callable = nullptr, platform::HttpClient* http = nullptr) {
        return CatalogueSources{db(), TestWorld::kv(), world.clock, session, storage.get(), callable ? *callable : noCallables,
                                world.guard(), http ? *http : world.http()};
    }
    bool exists(const QString& path) { return await(db().doc(path).get()).exists(); }
    docdb::Map data(const QString& path) { return await(db().doc(path).get()).data(); }
    void put(const QString& path, const docdb::Map& map) { await(db().doc(path).set(map)); }
    // Guarded writes and background steps run on from the event loop.
    static void spin(std::source_location at = std::source_location::current()) { settlePosted(at); }

    // What the product editor and the stock screens are handed, over this world.
    StockSources stockSources() { return StockSources{world.db(), TestWorld::kv(), world.clock, session, world.guard(), images, world.http()}; }

    TestWorld world;
    std::shared_ptr<platform::EmbeddedFileStorage> storage;
    const LocalSessionUserSource& session = world.session();
    NoCallables noCallables;
    ProduitImageLoader images{world.http(), QString()};  // pictures kept in memory only
};
