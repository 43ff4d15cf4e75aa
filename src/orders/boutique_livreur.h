#pragma once

#include "docdb/database.h"
#include "docdb/value.h"
#include "roles/role_permissions.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class WriteGuardService;

// The national form of a delivery person's mobile number: nine digits beginning with 6. A longer
// number is taken only when what precedes its last nine digits is a leading "0", "224" or
// "00224"; another country's number would otherwise text a stranger here. None when not valid.
std::optional<QString> normalizeLivreurTelephone(const QString& text);

// A shop's delivery person, a document of "boutique_livreurs": a courier reached by text, not a
// user. Writes need the right to run the storefront, and are the guarded ones (queued offline,
// returning at once); a refusal or a bad number throws dorvik::Error with the key
// "access_denied" or "invalid_phone" before anything is written.
struct BoutiqueLivreur {
    QString id;
    QString nom;
    QString telephone;
    QString boutiqueId;
    QString entrepriseId;
    bool actif = true;  // true unless stored false

    static BoutiqueLivreur fromJson(const QString& id, const docdb::Map& map);
    docdb::Map toJson() const;

    // The shop's delivery people ordered by "nom".
    static docdb::Query paginate(const docdb::Database& db, const QString& boutiqueId);
    // The shop's active delivery people, by name, read once.
    static QCoro::Task<std::vector<BoutiqueLivreur>> activeOf(docdb::Database db, QString boutiqueId);

    static bool mayWrite(const std::optional<Utilisateur>& user, const RolePermissions& roles);
    // "search_terme" of a name and a phone: prefixes of "<nom> <telephone>".
    static docdb::Array searchTerme(const QString& nom, const QString& telephone);

    static docdb::DocumentReference create(docdb::Database db, WriteGuardService& guard, const std::optional<Utilisateur>& user,
                                           const RolePermissions& roles, const Boutique& shop, const QString& nom,
                                           const QString& telephone);
    // A "telephone" in the patch is normalised; "nom" or "telephone" rebuilds "search_terme"
    // with the record's other field.
    void update(docdb::Database db, WriteGuardService& guard, const std::optional<Utilisateur>& user, const RolePermissions& roles,
                docdb::Map patch) const;
    void remove(docdb::Database db, WriteGuardService& guard, const std::optional<Utilisateur>& user,
                const RolePermissions& roles) const;
};
