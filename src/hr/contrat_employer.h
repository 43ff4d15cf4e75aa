#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One employment contract or amendment of one employee ("contrats_employes"). Created pending
// signature; it becomes the employee's active contract when its signed copy is filed.
class ContratEmployer {
public:
    QString id;
    QString employerId;
    QString entrepriseId;
    QDateTime dateEffet;  // local time
    bool actif = false;
    std::optional<QString> typeContrat;
    std::optional<qint64> salaireBase;
    std::optional<QString> poste;
    std::optional<QString> tempsTravail;
    std::optional<qint64> dureeMois;
    std::optional<QDateTime> dateFinPrevue;
    std::optional<QString> motif;
    std::optional<QString> documentUrl;
    std::optional<QString> creePar;
    std::optional<docdb::Map> employer;  // "id", "nom", "photo"

    // Throws records::RecordError without a timestamp "date_effet", or for a text field
    // holding another kind; a number that is not whole is truncated, a non-number is none.
    static ContratEmployer fromJson(const QString& id, const docdb::Map& map);
    // The fourteen read keys, nulls included.
    docdb::Map toJson() const;

    QDateTime dateDebut() const { return dateEffet; }
    // The stored planned end, else the end-date rule's.
    std::optional<QDateTime> dateFinEffective() const;

    // Local midnight of (start's year, month + months, start's day), a day past the month's end
    // rolling forward into the next; none for exactly "CDI" or without a positive duration.
    static std::optional<QDateTime> computeDateFinPrevue(const QDateTime& start, std::optional<qint64> months,
                                                         const std::optional<QString>& type);
    // A stored duration or salary: any number truncated toward zero, anything else none.
    static std::optional<qint64> wholeOrNone(const docdb::Value* value);
};
