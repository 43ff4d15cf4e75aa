#pragma once

#include "docdb/database.h"
#include "docdb/value.h"
#include "session/utilisateur.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The local values a till keeps for its open session (the seven mirror keys).
class CaisseStore {
public:
    virtual ~CaisseStore() = default;
    virtual docdb::Value read(const QString& key) const = 0;
    virtual void write(const QString& key, const docdb::Value& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// One till as the cash operations see it: its database, its local store and its signed-in
// user. The application has one; a test of two tills on one store builds a second.
struct CashDevice {
    docdb::Database db;
    std::shared_ptr<CaisseStore> store;
    std::function<std::optional<Utilisateur>()> user;

    // The process database, the local key-value store and the session user.
    static CashDevice current();
};
