#pragma once

#include "docdb/database.h"
#include "hr/employer.h"
#include "hr/hr_sources.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Boutique;

// Every data operation on "employes". Creation and edits need ajouterModifierEmployes, deletion
// supprimerEmployes, asked of the signed-in user before any read or write ("permission_denied").
// Edits and deletion are offline-safe and return at once; reads pass their errors on.
// The service must outlive the tasks it starts.
class EmployerService {
public:
    explicit EmployerService(HrSources sources) : s_(sources) {}

    // The employee (its id made on this device) and its first, unsigned contract in one batch:
    // both land or neither. data: the form's stored keys, "nom" a text. Raises the batch's
    // refusal when it came within the bounded wait. id: the one made beforehand (a photo stored
    // under it first), else a new one.
    QCoro::Task<docdb::DocumentReference> create(Boutique boutique, docdb::Map data, QString id = {}) const;
    // The patch's keys replace the stored ones; a new name rebuilds the search terms. Throws
    // records::RecordError, writing nothing, for a value the file could not read back.
    void update(const Employer& employer, docdb::Map patch) const;
    // The employee's document only: its contracts, time entries, absences, leave, bonuses and
    // payslips stay with their copies.
    void remove(const Employer& employer) const;
    QCoro::Task<std::optional<Employer>> find(QString id) const;

    // One shop's employees, optionally of a search term and a status as stored (an employee
    // stored with an empty status is not one of actif here).
    docdb::Query paginate(const Boutique& boutique, std::optional<EmployerStatus> status = std::nullopt,
                          const std::optional<QString>& search = std::nullopt) const;
    // A company's employees by their shop's company.
    docdb::Query paginateByEntreprise(const QString& entrepriseId, const std::optional<QString>& search = std::nullopt) const;
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> fetchByBoutique(QString boutiqueId,
                                                                      std::optional<EmployerStatus> status = std::nullopt) const;
    // Every employee of the company once, whether it carries the company in its own map, in
    // its shop's or only through its shop's id; in the order of the first query that found it.
    QCoro::Task<std::vector<docdb::DocumentSnapshot>> fetchByEntrepriseScope(
        QString entrepriseId, std::optional<EmployerStatus> status = std::nullopt) const;
    QCoro::Task<QStringList> boutiqueIdsForEntreprise(QString entrepriseId) const;
    // The signed-in user's own file: his "employer_id", else the file naming him.
    QCoro::Task<std::optional<Employer>> currentForAuth() const;

    // The shop as an HR document embeds it: without its mobile-money credentials.
    static docdb::Map boutiqueCopy(const Boutique& boutique);
    // The most ids one membership query takes.
    static constexpr int kShopsPerQuery = 30;

private:
    HrSources s_;
};
