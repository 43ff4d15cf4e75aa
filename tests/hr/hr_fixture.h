#pragma once

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "errors/error.h"
#include "foundation/record_fields.h"
#include "hr/employer_copy.h"
#include "hr/hr_sources.h"
#include "roles/role_permissions.h"
#include "session/session_user_source.h"
#include "support/faulty_client.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <set>

// The rights a test grants: every action, or only those listed.
class HrTestRights : public RolePermissions {
public:
    bool can(UserAction action, const QString&, bool, const std::optional<QString>&) const override {
        return all || granted.contains(action);
    }
    bool all = true;
    QSet<UserAction> granted;
};

// A device with the application's indexes only, a manager of enterprise E1 signed in with every
// right, and the employee Awa of shop B1 whose records the tests write.
class HrFixture : public ::testing::Test {
protected:
    HrFixture() { declareApplicationIndexes(*world.local); }

    HrSources sources() { return HrSources{world.db(), world.clock, session, world.guard()}; }
    // The same on the engine itself, without the test's fault wrapper: what answers counts and
    // sums from its own rows, as a till's file does.
    HrSources engineSources() { return HrSources{docdb::Database(world.local), world.clock, session, world.guard()}; }

    static Utilisateur manager() {
        Utilisateur u;
        u.id = QStringLiteral("u1");
        u.nom = QStringLiteral("Mariama");
        u.code = QStringLiteral("1234");
        u.role = QStringLiteral("RH");
        u.entreprise = docdb::Map{{"id", "E1"}};
        u.employerId = QStringLiteral("e1");
        return u;
    }
    // Only these rights from now on.
    void grantOnly(std::initializer_list<UserAction> actions) { grantOnly(std::set<UserAction>(actions)); }
    void grantOnly(const std::set<UserAction>& actions) {
        rights.all = false;
        rights.granted = QSet<UserAction>(actions.begin(), actions.end());
    }
    static docdb::Map shopCopy() { return docdb::Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"entreprise", docdb::Map{{"id", "E1"}}}}; }
    // The employee as the employee file's toJson writes it.
    static EmployerCopy awa(const QString& id = QStringLiteral("e1")) {
        return EmployerCopy{id, docdb::Map{{"nom", "Awa Camara"},
                                           {"photo", docdb::Value()},
                                           {"poste", "Caissière"},
                                           {"salaire_base", 1500000},
                                           {"status", "actif"},
                                           {"boutique", shopCopy()},
                                           {"entreprise", docdb::Map{{"id", "E1"}}}}};
    }

    void set(const QString& path, const docdb::Map& data) { await(world.db().doc(path).set(data)); }
    docdb::DocumentSnapshot get(const QString& path) { return await(world.db().doc(path).get()); }
    docdb::Map stored(const QString& path) { return get(path).data(); }
    qint64 count(const QString& collection) { return qint64(await(world.db().collection(collection).get()).size()); }
    // Guarded writes run on the event loop.
    void waitFor(std::function<bool()> done, const char* what) { ASSERT_TRUE(waitUntil(done, what)); }

    // Why a call was refused: its error's code and key, empty when it passed.
    template <typename F>
    static QString refusalOf(F&& call) {
        try {
            call();
        } catch (const dorvik::Error& e) {
            return e.code() + QLatin1Char(' ') + e.translationKey();
        }
        return {};
    }

    int calls(docdb::FaultyClient::Kind kind) const { return world.faulty->calls(kind); }

    TestWorld world{{.faulty = true}};
    HrTestRights rights;
    FixedSessionUserSource session{manager(), &rights};
};
