/*
 * Builds a temporary home directory for one application process and gives the environment that
 * points the process at it. Except for Shop::none, the constructor prepares a start already signed
 * in: it makes the folders, puts a database file in place, creates a local account, then writes
 * the owner's document and the stored session under that account's uid. These steps run in that
 * order because each uses the one before. The directory goes away with the object, so an AppHome
 * must outlive the process started on it.
 */
#include "app_home.h"

#include "bench_process.h"
#include "busy_shop.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "platform/local_auth_service.h"
#include "session/boutique_keys.h"
#include "session/session_user.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QDir>

#include <filesystem>
#include <stdexcept>

// For the two busy shops the home is made beside the template: section() drops the last path part,
// so "/a/b/shop.db" gives "/a/b". The copy below then stays within one parent folder instead of
// going to the system's temporary one.
AppHome::AppHome(Shop shop)
    : dir_((shop == Shop::busy || shop == Shop::busyWalk ? BusyShop::templateFile().section(QLatin1Char('/'), 0, -2)
                                                         : QDir::tempPath()) +
           QStringLiteral("/home-XXXXXX")) {
    if (!dir_.isValid()) throw std::runtime_error("no home for the application");
    // Nothing is created under the home here, not even the data folder.
    if (shop == Shop::none) return;
    QDir().mkpath(dataFolder());
    QDir().mkpath(dir_.path() + QStringLiteral("/Documents/Dorvik"));
    const bool busy = shop != Shop::fresh, walk = shop == Shop::busyWalk;
    const QString file = dataFolder() + QStringLiteral("/") + kApplicationDatabaseFile;
    // The copy must come before the client opens the same path; copy_file throws if the target
    // already exists.
    if (busy) std::filesystem::copy_file(BusyShop::templateFile().toStdString(), file.toStdString());

    platform::LocalAuthService::Options o;
    o.folder = dataFolder();
    platform::LocalAuthService auth(o, benchProcess().clock());
    const platform::AuthUser account =
        QCoro::waitFor(auth.createAccount(QStringLiteral("awa@kaloum.example"), QStringLiteral("kaloum-2026")));

    // The cashier's fields are the base, and the inserts replace its id with the account's uid, so
    // that account, document and session name the same user.
    docdb::Map owner = BusyShop::cashier().toJson();
    owner.insert(QStringLiteral("id"), account.uid);
    owner.insert(QStringLiteral("email"), account.email);
    owner.insert(QStringLiteral("role"), QStringLiteral("Administrateur"));
    owner.insert(QStringLiteral("boutique"), BusyShop::shopDocument());
    owner.insert(QStringLiteral("entreprise"), docdb::Map{{"id", "E1"}, {"nom", "Kaloum SARL"}});
    {
        auto client = docdb::LocalClient::open(file, benchProcess().clock());
        declareApplicationIndexes(*client);
        docdb::Database db(client);
        // busyWalk takes neither branch: its shop document stays as the template has it.
        if (busy && !walk) {
            // A till that has run before: the order back-fill is behind it.
            QCoro::waitFor(db.collection(BoutiqueKeys::collection).doc(BusyShop::shopId)
                               .update(docdb::Map{{BoutiqueKeys::commandeStatsDenormMigration, true}}));
        } else if (!busy) {
            // The fresh shop starts without a copied file, so its documents are set whole, where
            // the busy one updates a single field.
            QCoro::waitFor(db.collection("entreprises").doc("E1").set(docdb::Map{{"nom", "Kaloum SARL"}}));
            QCoro::waitFor(db.collection(BoutiqueKeys::collection).doc(BusyShop::shopId).set(BusyShop::shopDocument()));
        }
        QCoro::waitFor(db.collection("utilisateurs").doc(account.uid).set(owner));
    }
    platform::KeyValueStore store(benchProcess().clock());
    store.open(dir_.path() + QStringLiteral("/Documents/Dorvik"));
    LocalSession::setSessionUser(store, Utilisateur::fromJson(account.uid, owner));
    store.write(LocalKeys::connected, true);
    store.close();
}

// The system's variables are kept and only these replaced. XDG_DATA_HOME has to remain the parent
// of dataFolder(), or the process would look for its files elsewhere.
QProcessEnvironment AppHome::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}
