#pragma once

#include "cash/caisse.h"
#include "foundation/write_guard_service.h"
#include "app_indexes/application_indexes.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "support/faulty_client.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <map>

// A second till's local store, kept in memory.
class MemoryCaisseStore : public CaisseStore {
public:
    docdb::Value read(const QString& key) const override {
        auto it = values.find(key);
        return it == values.end() ? docdb::Value() : it->second;
    }
    void write(const QString& key, const docdb::Value& value) override { values[key] = value; }
    void remove(const QString& key) override { values.erase(key); }
    std::map<QString, docdb::Value> values;
};

inline docdb::Map userMap(const QString& id, const QString& nom, const std::optional<QString>& role = {}) {
    docdb::Map m{{QStringLiteral("id"), id}, {QStringLiteral("nom"), nom}};
    if (role) m.insert(QStringLiteral("role"), *role);
    return m;
}

// With a role, the user is bound to a shop (has a code) so that the role's rights apply.
inline Utilisateur makeUser(const QString& id, const QString& nom, const std::optional<QString>& role = {}) {
    docdb::Map m = ::userMap(id, nom, role);
    if (role) m.insert(QStringLiteral("code"), QStringLiteral("1234"));
    return Utilisateur::fromJson(id, m);
}

inline Boutique makeShop(const QString& id, bool caisse = true) {
    return Boutique::fromJson(id, docdb::Map{{QStringLiteral("id"), id},
                                             {QStringLiteral("nom"), QStringLiteral("Boutique ") + id},
                                             {QStringLiteral("caisse"), caisse},
                                             {QStringLiteral("entreprise"), docdb::Map{{QStringLiteral("id"), QStringLiteral("E1")}}}});
}

// The world's till signed in as user; its database checked against the declared indexes.
inline void signIn(const Utilisateur& user) {
    TestWorld::kv().write(LocalKeys::user, QString::fromUtf8(docdb::json::write(docdb::Value(user.toJson()))));
}

// Another till of a user over the same store as the world's: its own client on the world's
// engine (so it sees the same documents and listeners) and its own local store.
inline CashDevice secondTill(const std::shared_ptr<docdb::Client>& client, const Utilisateur& user, platform::Clock& clock,
                             WriteGuardService& guard) {
    return CashDevice{docdb::Database(client), std::make_shared<MemoryCaisseStore>(),
                      [user] { return std::optional<Utilisateur>(user); }, clock, guard};
}

// The world's till as the application hands it on, acting for the session given.
inline CashDevice worldTill(TestWorld& world, const SessionUserSource& session) {
    return CashDevice::of(world.db(), world.kv(), world.clock, session, world.guard());
}

// The world's till acting for whoever is signed in on its local store (signIn).
inline CashDevice signedInTill(TestWorld& world) {
    return worldTill(world, world.session());
}

