#pragma once

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "errors/error.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "hr/hr_sources.h"
#include "roles/role_permissions.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "support/faulty_client.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// The kinds of database calls the tests count.
using HrCall = docdb::FaultyClient::Kind;

// Every right, or only those granted: the role of the signed-in user of the HR tests.
class HrGrantedRights final : public RolePermissions {
public:
    bool can(UserAction action, const QString&, bool, const std::optional<QString>&) const override {
        return !only || only->count(action) > 0;
    }
    std::optional<std::set<UserAction>> only;
};

// A device whose store keeps only the application's declared indexes (an HR query no index
// serves fails here as in the application), the manager u1 of shop B1 of enterprise E1 signed in.
class EmployerFixture : public ::testing::Test {
protected:
    TestWorld world{{.faulty = true}};
    HrGrantedRights rights;
    FixedSessionUserSource session{manager(), &rights};

    EmployerFixture() { declareApplicationIndexes(*world.local); }

    HrSources sources() { return HrSources{world.db(), world.clock, session, world.guard()}; }
    void grantOnly(std::set<UserAction> actions) { rights.only = std::move(actions); }

    static Utilisateur manager() {
        Utilisateur u;
        u.id = QStringLiteral("u1");
        u.nom = QStringLiteral("Awa");
        u.role = QStringLiteral("Gestionnaire RH");
        u.entreprise = docdb::Map{{QStringLiteral("id"), QStringLiteral("E1")}};
        u.boutique = docdb::Map{{QStringLiteral("id"), QStringLiteral("B1")}};
        return u;
    }
    // Shop B1 of E1, with its mobile-money credentials.
    static Boutique shop() {
        Boutique b;
        b.id = QStringLiteral("B1");
        b.nom = QStringLiteral("Boutique Kaloum");
        b.entreprise = docdb::Map{{QStringLiteral("id"), QStringLiteral("E1")}, {QStringLiteral("nom"), QStringLiteral("Kaloum SA")}};
        b.djomyClientId = QStringLiteral("djomy-id");
        b.djomyClientSecret = QStringLiteral("djomy-secret");
        return b;
    }

    void set(const QString& path, const docdb::Map& data) { await(world.db().doc(path).set(data)); }
    docdb::DocumentSnapshot get(const QString& path) { return await(world.db().doc(path).get()); }
    bool exists(const QString& path) { return get(path).exists(); }
    qint64 count(const QString& collection) { return qint64(await(world.db().collection(collection).get()).size()); }
    int calls(HrCall kind) const { return world.faulty->calls(kind); }
    // Offline-safe writes are started on the event loop: wait until the store shows them.
    template <typename F>
    static void waitFor(F done, const char* what, std::source_location at = std::source_location::current()) {
        waitOrFail(done, what, at);
    }
};

// Whether a stored array holds the value.
inline bool hrHolds(const docdb::Value& array, const docdb::Value& item) {
    const docdb::Array& a = array.toArray();
    return std::find(a.begin(), a.end(), item) != a.end();
}

// The translation key of the task's refusal, or "" when it succeeded.
template <typename T>
QString hrRefusal(QCoro::Task<T>&& task) {
    try {
        await(std::move(task));
    } catch (const dorvik::Error& e) {
        return e.translationKey();
    }
    return {};
}
// The same for a write that returns at once.
template <typename F>
QString hrRefusalOf(F&& write) {
    try {
        write();
    } catch (const dorvik::Error& e) {
        return e.translationKey();
    }
    return {};
}
