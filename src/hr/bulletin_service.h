#pragma once

#include "docdb/database.h"
#include "foundation/app_translations.h"
#include "hr/bulletin.h"
#include "hr/hr_sources.h"
#include "ledger/ledger_batch.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Payslips: made with gererBulletins (one per employee and month, under the month's own id),
// validated with validerBulletins, deleted with gererBulletins, each right checked before any
// read or write. Writes are plain database writes whose errors reach the caller; they move no
// money (wages paid from a till would be an expense of the expense writer, not of this area).
// The service must outlive the tasks it starts.
class BulletinService {
public:
    explicit BulletinService(HrSources sources);

    bool canManage() const;
    bool canValidate() const;

    // The refusal of a second payslip for the same employee and month.
    static inline const QString alreadyExistsKey = trKey("payslip_already_exists");

    // "<employer_id>_<annee>_<MM>", the month on two digits whatever the text's padding.
    static QString idFor(const QString& employerId, int annee, int mois);
    // The map as it is stored: totals summed from "lignes" (those given replaced), "employer_id"
    // and "entreprise_id" from the "employe" copy (null without a company), "created_at", and
    // "statut" "brouillon" unless given. Throws records::RecordError without a list "lignes".
    static docdb::Map prepared(docdb::Map map);

    // Stores the payslip under idFor its employee, year and month, with the writes the caller
    // queued in ledger committed together, then reads it back. Throws dorvik::Error
    // already-exists "payslip_already_exists" when that month's payslip exists, writing nothing.
    QCoro::Task<Bulletin> create(docdb::Map map, LedgerBatch ledger) const;
    QCoro::Task<Bulletin> create(docdb::Map map) const;
    QCoro::Task<std::optional<Bulletin>> find(QString id) const;

    // One employee's payslips, latest first.
    docdb::Query paginate(const QString& employerId) const;
    // A company's, of one employee, year and month when given (an empty text filters nothing),
    // latest month first.
    docdb::Query paginateByEntreprise(const QString& entrepriseId, std::optional<int> annee = std::nullopt,
                                      const std::optional<QString>& employerId = std::nullopt,
                                      const std::optional<QString>& periode = std::nullopt) const;
    // Whether the employee has a payslip of that year and month stored under that text, in
    // whichever company.
    QCoro::Task<bool> existsForPeriod(int annee, QString employerId, QString periode) const;
    // The sum of "total_net" of the company's payslips of the year, drafts included (a value
    // that is no number counts 0), rounded to the stored unit.
    QCoro::Task<double> masseSalarialeAnnee(int annee, QString entrepriseId) const;

    // The given keys written as they are: gererBulletins, and validerBulletins as well for the
    // validation's own keys.
    QCoro::Task<void> update(Bulletin bulletin, docdb::Map data) const;
    // Validates a draft as stored: "statut", "valide_par" the signed-in user, "date_validation"
    // the server's time, and its integree bonuses made "payee", in one batch; then logs it in
    // the HR trail. A payslip stored as validated is left as it is: false then.
    QCoro::Task<bool> changerStatut(Bulletin bulletin) const;
    // Removes a draft; its integree bonuses return to "validee" in the same batch. A validated
    // payslip is settled: dorvik::Error failed-precondition "payslip_validated_not_deleted".
    QCoro::Task<void> remove(Bulletin bulletin) const;
    static inline const QString validatedNotDeletedKey = trKey("payslip_validated_not_deleted");

    // Whether the signed-in user may send a validated payslip back to draft: the owner only.
    bool canReturnToDraft() const;
    // Sends a validated payslip back to draft with the reason, who and when kept on it, its
    // paid bonuses back to integree, in one batch. Throws permission-denied for anyone but the
    // owner, invalid-argument "payslip_draft_reason_required" without a reason; false when the
    // stored payslip is a draft already.
    QCoro::Task<bool> revenirEnBrouillon(Bulletin bulletin, QString motif) const;
    static inline const QString reasonRequiredKey = trKey("payslip_draft_reason_required");

private:
    docdb::CollectionReference bulletins() const;
    QCoro::Task<Bulletin> readBack(docdb::DocumentReference ref) const;
    int currentYear() const;

    HrSources sources_;
};
