#pragma once

#include "docdb/database.h"
#include "hr/employer_copy.h"
#include "hr/hr_sources.h"
#include "hr/pointage.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// An entry a manager records by hand for any employee and day: validated at once.
struct PointageManuel {
    QDate jour;
    QDateTime entree;
    std::optional<QDateTime> sortie;  // on the entry's day as typed, before the entry or not
    qint64 pauseMinutes = 0;
    QString commentaire;
};

// Time entries: the self clock-in and clock-out (pointerSelf, and without gererPointages only
// one's own employee file), manual entries, validation and edits (gererPointages), the lists
// and the hours of a period. Every write checks its right before any read or write and goes
// through the guarded writes, which return at once.
class PointageService {
public:
    explicit PointageService(HrSources sources);

    bool canManage() const;
    bool canClock() const;

    // The employee's entry of today (the first the database gives), none without one.
    QCoro::Task<std::optional<Pointage>> today(EmployerCopy employee) const;
    // The entry a clock-out closes: today's, or when today has none, yesterday's entry that was
    // clocked in and never out (a night shift); none otherwise.
    QCoro::Task<std::optional<Pointage>> entryToClose(EmployerCopy employee) const;
    // Reuses today's entry (filling its missing entry time only) or adds one; the entry as stored.
    // Entry and exit times are the server's.
    QCoro::Task<Pointage> clockIn(EmployerCopy employee) const;
    // Sets the exit time of entryToClose (a second clock-out replaces the first); none, and
    // nothing written, without such an entry.
    QCoro::Task<std::optional<Pointage>> clockOut(EmployerCopy employee) const;

    // A validated entry filed under the day of entry.jour; a further entry beside any other of
    // that day. Throws records::RecordError for a negative break.
    docdb::DocumentReference addManual(const EmployerCopy& employee, const PointageManuel& entry) const;
    void valider(const Pointage& pointage) const;
    // The given keys written as they are.
    void update(const Pointage& pointage, const docdb::Map& data) const;

    // The company's entries of the days of from to to, of one employee when employerId is not
    // empty, newest day first (a query for the screen to page through).
    docdb::Query paginate(const QString& employerId, const QString& entrepriseId, const QDateTime& from,
                          const QDateTime& to) const;
    // Normal and overtime hours of the employee's validated entries of the days of from to to,
    // each entry split at seuil by itself; a period ending before it starts gives (0, 0). An
    // entry that does not read fails the whole.
    QCoro::Task<HeuresPointees> totalHeures(QString employerId, QDateTime from, QDateTime to, double seuil) const;

private:
    docdb::CollectionReference pointages() const;
    docdb::Query dayQuery(const QString& employerId, const QDateTime& day) const;
    void requireOwn(const EmployerCopy& employee) const;
    QCoro::Task<Pointage> readBack(docdb::DocumentReference ref) const;

    HrSources sources_;
};
