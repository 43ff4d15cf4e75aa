#pragma once

#include "docdb/value.h"
#include "trucks/camion_operation_type.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One income or expense of a truck, in "camion_operations" under a version 4 UUID made when it
// is recorded. Operations are only ever created: nothing edits or deletes one, and they outlive
// their truck.
class CamionOperation {
public:
    QString id;  // the document's, for the lists' rows; not stored in the map
    CamionOperationType type = CamionOperationType::depense;
    QString categorie;
    qint64 montant = 0;
    QDateTime date;
    QString camionId;
    QString immatriculation;  // the truck's plate when the operation was recorded
    QString boutiqueId;
    QString entrepriseId;
    std::optional<QString> note;
    std::optional<docdb::Map> utilisateur;  // "id" and "nom" of who recorded it

    // Never fails: "Recette" or no type reads an expense, no category "autre", an amount that
    // does not read 0, and no readable date now (the clock of the caller's reading).
    static CamionOperation fromJson(const QString& id, const docdb::Map& map, const QDateTime& now);
    // "type", "categorie", "montant", "date", "camion", "boutique", "entreprise", "note" (trimmed,
    // only when not blank), "utilisateur" when held, "created_at" the server's time.
    docdb::Map toJson() const;

    // The label of a category of a kind: its translation under the kind's prefix, or the text
    // itself when there is none (a custom category).
    static QString labelForCategory(const QString& categorie, CamionOperationType type);
    QString categorieLabel() const { return labelForCategory(categorie, type); }

    // The categories offered for a kind: the built-in ones but "autre", then each custom entry
    // trimmed that is not blank and neither it nor its lower case already listed, then "autre".
    static QStringList categoriesWithCustom(const QStringList& custom, CamionOperationType type);
};
