#pragma once

#include "docdb/value.h"
#include "platform/auth_service.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

struct SessionServices;
namespace platform {
class KeyValueStore;
}  // namespace platform

// The signed-in session's mirror in the local key-value store: restored at boot, refreshed
// from the user's document, followed by live listeners while the session lasts, ended by
// disconnectSession().
namespace LocalSession {

inline constexpr int kAuthStateWaitMs = 4000;
inline constexpr int kSignOutWaitMs = 2000;

// The keys sign-out removes; "locale", printers and carts stay.
const QStringList& signOutKeys();

// Hooks for what lives above this library: the sign-in page shown after a disabled account
// is seen, the start-up statistics back-fill, and services disposed at sign-out.
void setSignedOutHandler(std::function<void()> handler);
void setMigrationScheduler(std::function<void()> scheduler);
void addSignOutDisposer(std::function<QCoro::Task<void>()> disposer);
void resetHooksForTests();

// The session's services outlive what these start: its listeners and background work.
QCoro::Task<std::optional<platform::AuthUser>> resolveInitialAuthUser(const SessionServices& session);
// Yes when the session is usable; a disabled account is signed out.
QCoro::Task<bool> restoreLocalSessionFromFirebase(const SessionServices& session);
QCoro::Task<docdb::Map> repairUserDocDataIfNeeded(const SessionServices& session, QString userId, docdb::Map data);
QCoro::Task<void> updateUserLocalData(const SessionServices& session, bool all = true);
QCoro::Task<void> saveBoutiqueToLocal(const SessionServices& session);

std::vector<Boutique> getLocalBoutiques(platform::KeyValueStore& store);
std::optional<Boutique> getLocalBoutiqueById(platform::KeyValueStore& store, const QString& id);
void setFavorisStore(platform::KeyValueStore& store, const Boutique& shop, bool on);
std::optional<Boutique> getFavorisStore(platform::KeyValueStore& store);
Boutique applyLocalBoutiqueUpdate(platform::KeyValueStore& store, const Boutique& shop, const docdb::Map& patch);

void listenUserUpdate(const SessionServices& session);
void listenEntrepriseModuleUpdates(const SessionServices& session);
void listenStoreUpdate(const SessionServices& session, const Boutique& shop);
QCoro::Task<void> cancelSessionListeners(const SessionServices& session);
QCoro::Task<void> disconnectSession(const SessionServices& session);
// Stops the user's, enterprise's and shops' listeners at once, for services about to go.
void dropListeners();
void syncRolePermissions(const SessionServices& session);
void runMigration(platform::KeyValueStore& store);

// The session user's enterprise id: his enterprise map's "id", else his shop's enterprise's.
QString sessionEntrepriseId(const Utilisateur& user);
// JSON text of user.toJson(), timestamps written as "Timestamp(seconds=…, nanoseconds=…)".
QString encodeUserForStorage(const Utilisateur& user);

// Tests: how many listeners of each kind run.
struct ListenerCounts {
    bool user = false;
    bool entreprise = false;
    int shops = 0;
};
ListenerCounts listenerCounts();

}  // namespace LocalSession
