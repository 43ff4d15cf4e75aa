#pragma once

#include "real_estate/contrat_location.h"
#include "real_estate/prochaine_periode_paiement.h"
#include "real_estate/real_estate_sources.h"
#include "real_estate/transaction_immobiliere.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <vector>

class Boutique;

// What a lease's schedule says its tenant owes, whether or not a transaction was ever written
// for it: a landlord who invoices nothing by hand still sees the months passed unpaid and the
// deposit. Periods a stored open transaction already stands for are that transaction's.
struct DuAuJour {
    // Unpaid and without a stored transaction: due (by today), the deposit first, then to come.
    std::vector<ProchainePeriodePaiement> dues;
    std::vector<ProchainePeriodePaiement> aVenir;
    qint64 montantDu = 0;        // the dues'
    qint64 montantEnRetard = 0;  // the dues' whose date is before today
    qint64 cautionDue = 0;
    // Each unpaid period without a stored transaction, as a pending ("En Attente") or late
    // ("En Retard") transaction without id, never stored: the figures, the calendar and the
    // alerts read them beside the stored ones.
    std::vector<TransactionImmobiliere> echeancesPrevues;

    std::vector<TransactionImmobiliere> enRetard() const;
};

namespace ImmobilierDuAuJour {
// A terminated lease owes nothing more through its schedule (its open due dates were cancelled).
DuAuJour compute(const ContratLocation& lease, const std::vector<TransactionImmobiliere>& transactions, const QDateTime& now);
// The stored transactions followed by the lease's unstored due dates.
std::vector<TransactionImmobiliere> avecEcheancesPrevues(const ContratLocation& lease,
                                                         const std::vector<TransactionImmobiliere>& transactions,
                                                         const QDateTime& now);

// The unstored due dates of each of the shop's active leases, read lease by lease.
QCoro::Task<std::vector<TransactionImmobiliere>> echeancesPrevuesBoutique(ImmoSources sources, Boutique shop);
}  // namespace ImmobilierDuAuJour
