#pragma once

#include "docdb/database.h"
#include "real_estate/real_estate_sources.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Boutique;

enum class TypeActeur { proprietaire, locataire, gestionnaire };

// An owner, tenant or manager of a shop's real estate in "acteurs_immobiliers". Properties,
// leases and transactions embed toJson() ("locataire", "proprietaire", "locataire_actuel").
// Writes are guarded and check the session user's right first ("Permission refusée.").
class ActeurImmobilier {
public:
    QString id;
    QString nom;
    QString prenom;
    TypeActeur type = TypeActeur::locataire;
    std::optional<QString> telephone;
    std::optional<QString> email;
    std::optional<QString> adresse;
    std::optional<QString> pieceIdentite;
    std::optional<QString> numeroPieceIdentite;
    docdb::Map boutique;
    QDateTime dateCreation;
    QStringList searchTerme;

    // Strict: a key of the wrong kind fails with records::RecordError; an unknown kind reads as
    // a tenant; a missing "date_creation" as now.
    static ActeurImmobilier fromJson(const QString& id, const docdb::Map& map, const QDateTime& now = QDateTime::currentDateTime());
    // The 12 keys in their order, nulls written as null.
    docdb::Map toJson() const;

    QString typeLabel() const { return typeLabelFrom(type); }
    static QString typeLabelFrom(TypeActeur type);
    // "prenom", one space, "nom".
    QString nomComplet() const;
    // The same of an embedded copy (a lease's tenant, a building's owner), trimmed; a part that
    // is no text counts as empty.
    static QString nomCompletDe(const docdb::Map& copy);

    // Completes map in place ("search_terme" of "prenom nom", "date_creation") and adds it;
    // returns at once. Needs ajouterModifierActeurs or gererActeurs.
    static docdb::DocumentReference create(const ImmoSources& sources, docdb::Map* map);
    // Only the keys of map change; given "nom" or "prenom", the search terms are rebuilt from
    // the given ones and the record's own for the other. Same rights as create.
    void update(const ImmoSources& sources, docdb::Map map) const;
    // Copies elsewhere stay. Needs supprimerActeurs or gererActeurs.
    void remove(const ImmoSources& sources) const;

    // The shop's actors, of the kind when given, newest first.
    static docdb::Query getByBoutique(docdb::Database db, const Boutique& shop, std::optional<TypeActeur> type = std::nullopt);
    static docdb::Query search(docdb::Database db, const Boutique& shop, const QString& text);
};
