#pragma once

#include "docdb/database.h"
#include "hr/absence.h"
#include "hr/hr_sources.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Absences: recorded and edited with gererAbsences, approved and refused with validerAbsences,
// each checked before any read or write. A creation is a guarded add that returns at once;
// edits and decisions wait for the database and raise its errors.
class AbsenceService {
public:
    explicit AbsenceService(HrSources sources);

    bool canManage() const;
    bool canDecide() const;

    // A new absence from the form's fields ("employer" the employee's copy with its "id", the
    // two days, "type", ...): the employee's id and company taken from the copy, "status"
    // "en_attente" unless given. Throws records::RecordError for fields an absence cannot be
    // read back from, "end_before_start" for an end before the start; nothing is written then.
    docdb::DocumentReference create(docdb::Map data) const;
    // The same under an id made beforehand (newId), so that files sent before the first write
    // already lie under it.
    docdb::DocumentReference create(docdb::Map data, const QString& id) const;
    // An id for an absence not yet written, made on the device.
    QString newId() const;
    // The given fields written as they are; dates given are checked against the kept ones.
    QCoro::Task<void> update(Absence absence, docdb::Map data) const;
    // A decision from any status replaces the earlier one: its status, author and server time.
    QCoro::Task<void> approuver(Absence absence) const;
    QCoro::Task<void> refuser(Absence absence) const;

    // One employee's absences, latest start first.
    docdb::Query paginate(const QString& employerId) const;
    // A company's, of one status and kind when given, latest start first.
    docdb::Query paginateByEntreprise(const QString& entrepriseId, const std::optional<QString>& status,
                                      std::optional<TypeAbsence> type) const;
    // The company's absences stored as pending ("status" itself: one without reads pending but
    // is not counted).
    QCoro::Task<qint64> countEnAttente(QString entrepriseId) const;

private:
    docdb::CollectionReference absences() const;
    QCoro::Task<void> decide(Absence absence, QString status) const;

    HrSources sources_;
};
