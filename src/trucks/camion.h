#pragma once

#include "docdb/database.h"
#include "docdb/value.h"
#include "trucks/camion_statut.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

class Boutique;
class WriteGuardService;

// A truck of a shop, in "camions", under a version 4 UUID made at its creation. Its data
// operations are guarded single writes that return at once and check no right: the truck
// service does (CamionService). Deleting a truck leaves its operations, which keep counting in
// the shop's totals.
class Camion {
public:
    QString id;
    QString immatriculation;
    QString marque;
    std::optional<QString> modele;
    std::optional<qint64> annee;
    std::optional<QString> capacite;
    qint64 kilometrage = 0;
    std::optional<QString> chauffeurNom;
    std::optional<QString> chauffeurTelephone;
    CamionStatut statut = CamionStatut::actif;
    std::optional<QString> notes;
    std::optional<QDateTime> dateAcquisition;
    docdb::Map boutique;   // the owning shop's "id" and "nom" as they were at creation
    QString entrepriseId;  // empty when the document names none
    std::optional<QDateTime> createdAt;

    // Never fails: every field has its lenient reading and default.
    static Camion fromJson(const QString& id, const docdb::Map& map);
    // Every stored key: texts trimmed, the plate upper-cased, optional ones left out when none
    // or blank; the search terms rebuilt; "created_at" the held time or the server's;
    // "updated_at" the server's.
    docdb::Map toJson() const;

    // The make, the model when not blank, " · " and the plate: "Renault Midlum · AB-123".
    QString displayName() const;
    // The owning shop's id.
    QString boutiqueId() const;

    // The trucks' date rule: a timestamp or a date-time as it is, a whole number as milliseconds
    // since the epoch, a text in ISO 8601; none for anything else.
    static std::optional<QDateTime> readDate(const docdb::Value& value);
    // The "search_terme" of a truck: the prefixes of "plate make model driver" and of each word.
    static docdb::Array searchTermsOf(const QString& immatriculation, const QString& marque, const QString& modele,
                                      const QString& chauffeurNom);

    // The one truck, or none when it does not exist; a failed read goes to the caller.
    static QCoro::Task<std::optional<Camion>> getById(docdb::Database db, WriteGuardService& guard, QString id);
    // A new truck of the shop from the form's fields; returns its id at once. Texts are trimmed
    // and the plate upper-cased here too, a status read as stored (actif when none is given);
    // fields without a value are not stored. Throws
    // dorvik::Error "required" (invalid-argument) for a blank plate or make, writing nothing.
    static QString create(docdb::Database db, WriteGuardService& guard, const Boutique& shop, docdb::Map fields);
    // The given fields changed, the others kept; a field given as null is cleared, so is an
    // optional text given blank. Given the plate, make, model or driver, the search terms are
    // rebuilt from the given values and the truck's own for the rest. A blank plate or make
    // given throws "required", writing nothing.
    void update(docdb::Database db, WriteGuardService& guard, docdb::Map fields) const;
    // Only the truck's document goes.
    void remove(docdb::Database db, WriteGuardService& guard) const;

    // The truck list's query: the shop's trucks found by a search (trimmed, lower-cased, accents
    // folded as the terms are) in the database's order whatever the status, else those of the
    // status when one is given, ordered by plate.
    static docdb::Query queryByBoutique(docdb::Database db, const Boutique& shop, std::optional<CamionStatut> statut,
                                        const QString& search);
};
