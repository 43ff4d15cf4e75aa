#pragma once

#include "docdb/database.h"
#include "hr/employer_copy.h"
#include "hr/hr_sources.h"
#include "hr/prime.h"
#include "ledger/ledger_batch.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Bonuses: created and edited with gererPrimes (checked before any write, guarded writes that
// return at once); the payroll's moves to integrated (gererBulletins) and paid
// (validerBulletins) are queued into the payroll's own batch, committed with its payslip.
class PrimeService {
public:
    explicit PrimeService(HrSources sources);

    bool canManage() const;

    // A new bonus from the form's fields for the employee: its copy, id and company, "statut"
    // "validee" and "date_attribution" the server's time unless given, "cree_par" the signed-in
    // user. Throws records::RecordError for fields a bonus cannot be read back from.
    docdb::DocumentReference create(docdb::Map data, const EmployerCopy& employee) const;
    // The given fields and "updated_at".
    void update(const Prime& prime, docdb::Map data) const;

    // The bonuses page's query: the company's of the year, of the month when not empty, of one
    // status and kind when given, latest month first.
    docdb::Query paginate(int annee, const QString& entrepriseId, const QString& mois, std::optional<StatutPrime> statut,
                          std::optional<TypePrime> type) const;
    // What the employee's payslip of the month counts: the amounts of its validee, integree
    // and payee bonuses.
    QCoro::Task<qint64> totalPourPeriode(int annee, QString employerId, QString mois) const;
    // Queues into batch, for each validee bonus of the employee's month, {"statut": "integree",
    // "bulletin_id"}; how many were queued. The batch must outlive the task.
    QCoro::Task<int> markIntegratedForPeriod(LedgerBatch& ledger, int annee, QString bulletinId, QString employerId,
                                             QString mois) const;
    // Queues {"statut": "payee"} for each integree bonus of the payslip; how many.
    QCoro::Task<int> markPayeeForBulletin(LedgerBatch& ledger, QString bulletinId) const;
    // The reverse, for a payslip sent back to draft: each payee bonus of it integree again.
    QCoro::Task<int> unpayForBulletin(LedgerBatch& ledger, QString bulletinId) const;
    // Queues the return of each integree bonus of a deleted draft payslip to "validee" without
    // its "bulletin_id", so that the month's next payslip takes and pays it; how many.
    QCoro::Task<int> releaseFromBulletin(LedgerBatch& ledger, QString bulletinId) const;

private:
    docdb::CollectionReference primes() const;
    QCoro::Task<int> moveForBulletin(LedgerBatch& ledger, QString bulletinId, StatutPrime from, StatutPrime to) const;
    docdb::Query ofPeriod(int annee, const QString& employerId, const QString& mois) const;

    HrSources sources_;
};
