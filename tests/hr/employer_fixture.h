#pragma once

#include "hr_fixture.h"
#include "errors/error.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "session/boutique.h"
#include "session/utilisateur.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// The kinds of database calls the tests count.
using HrCall = docdb::FaultyClient::Kind;

// The HR fixture as the employee file's tests use it: the manager u1 of shop B1, without an
// employee file of his own.
class EmployerFixture : public HrFixture {
protected:
    EmployerFixture() { session.setUser(manager()); }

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

    bool exists(const QString& path) { return get(path).exists(); }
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
