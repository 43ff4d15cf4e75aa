#pragma once

#include "docdb/database.h"
#include "orders/customer.h"

#include <optional>

class Boutique;
class SessionUserSource;
class WriteGuardService;

// The shop's customer directory over the database and write guard it is given, for the session
// user whose rights its writes need: the search the
// list pages run, and the adds and deletes of the customer list.
class CustomerDirectory {
public:
    CustomerDirectory(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard)
        : session_(&session), db_(std::move(db)), guard_(&guard) {}

    // The shop's customers; a search keeps those with a name or a word of it starting with the
    // text, folded as the stored prefixes are (accents removed, lower case, not trimmed). No
    // order, no limit: the caller pages it.
    docdb::Query paginate(const Boutique& shop, const std::optional<QString>& search = std::nullopt) const;
    // A new customer under an id the database chooses, with a guarded add. Needs
    // ajouterModifierClients.
    docdb::DocumentReference create(const Boutique& shop, docdb::Map fields) const;
    // A guarded delete of the customer's document, and nothing else. Needs supprimerClient.
    void remove(const Customer& customer) const;

    const docdb::Database& database() const { return db_; }
    WriteGuardService& guard() const { return *guard_; }
    const SessionUserSource& session() const { return *session_; }

private:
    docdb::CollectionReference clients() const;

    const SessionUserSource* session_;
    docdb::Database db_;
    WriteGuardService* guard_;
};
