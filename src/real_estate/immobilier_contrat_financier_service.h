#pragma once

#include "real_estate/transaction_immobiliere.h"

#include <QDateTime>

#include <optional>
#include <vector>

// The transactions of one due date of a lease.
struct EcheanceContratGroupe {
    qint64 numeroPeriode = 0;
    QDateTime dateEcheance;
    qint64 montantTotal = 0;
    qint64 montantPaye = 0;
    StatutTransaction statut = StatutTransaction::enAttente;
    std::optional<QDateTime> periodeDebut;
    std::optional<QDateTime> periodeFin;
    std::optional<qint64> periodiciteMois;

    // Neither paid nor cancelled, and due before today's start.
    bool estEnRetard(const QDateTime& now) const;
};

// A lease's money: billed, paid, due by today, late, still to come, the tenant's balance
// (positive an advance) and the next due date.
struct ContratFinancierState {
    qint64 totalContractuel = 0;
    qint64 totalPaye = 0;
    qint64 totalDu = 0;
    qint64 totalAVenir = 0;
    qint64 totalEnRetard = 0;
    int nombreEcheances = 0;
    int nombreEcheancesPayees = 0;
    qint64 soldeLocataire = 0;
    std::optional<QDateTime> prochaineEcheance;
    qint64 montantProchaineEcheance = 0;
};

// Summarises a lease's transactions as of now (the device's local time); reads nothing.
namespace ImmobilierContratFinancierService {
// The rent and charges transactions by due date, earliest first. A regrouped period keeps
// only its live transactions: its cancelled ones count only in a group that is all cancelled.
std::vector<EcheanceContratGroupe> groupEcheances(const std::vector<TransactionImmobiliere>& transactions, const QDateTime& now);
ContratFinancierState compute(const std::vector<TransactionImmobiliere>& transactions, const QDateTime& now);
QDateTime startOfToday(const QDateTime& now);
}  // namespace ImmobilierContratFinancierService
