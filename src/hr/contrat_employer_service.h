#pragma once

#include "docdb/database.h"
#include "hr/hr_sources.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class Employer;

// The employment contracts of an enterprise's employees ("contrats_employes"). The first
// contract comes with the employee (queued into its batch); amendments, activation and removal
// of signed copies need gererContratsEmployes, asked before any read or write
// ("permission_denied"). A batch refused within its bounded wait raises its error: nothing of it
// was written.
class ContratEmployerService {
public:
    explicit ContratEmployerService(HrSources sources) : s_(sources) {}

    // The enterprise's contracts, of one employee when given, newest effective date first.
    docdb::Query paginate(const QString& entrepriseId, const std::optional<QString>& employerId = std::nullopt) const;

    // The first contract of a new employee, drawn from its file and queued into the batch that
    // writes the employee: effective at the hiring date (else now), "CDD" without a type.
    docdb::DocumentReference createInitial(docdb::WriteBatch& batch, const Employer& employee) const;
    // An amendment, stored pending signature whatever data says; with apply, the employee's
    // file takes its non-null terms (salary, job, type, duration, working time) in the same batch.
    QCoro::Task<docdb::DocumentReference> createAvenant(docdb::Map data, Employer employee, bool apply) const;
    // The contract becomes the employee's one active contract with its signed copy: the others
    // active when read are switched off (keeping their copy) in the same batch.
    QCoro::Task<void> activateWithSignedDocument(QString contratId, QString documentUrl, QString employerId) const;
    // The signed copy's address and date removed, the contract pending again; no other contract
    // is switched on.
    void deactivateSignedDocument(const QString& contratId) const;

    // The contract map of an employee as it is stored: the links, the employee's copy, inactive,
    // dated now without an effective date, the planned end when the rule gives one.
    docdb::Map contractFields(docdb::Map data, const Employer& employee) const;

private:
    HrSources s_;
};
