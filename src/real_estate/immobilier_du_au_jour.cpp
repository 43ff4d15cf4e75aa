/*
 * Works out what a lease's tenant owes today and later from its computed schedule, and writes
 * nothing. compute takes the billable periods that no open transaction covers, sorts them by due
 * date against the start of today, adds up the due ones and turns each period it keeps into a
 * transaction through dajPrevue. The other functions add those to transactions already loaded, or
 * collect them over a shop's active leases after reading each lease's own transactions.
 */
#include "real_estate/immobilier_du_au_jour.h"

#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "real_estate/immobilier_contrat_financier_service.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "session/boutique.h"

namespace {

TransactionImmobiliere dajPrevue(const ContratLocation& lease, const ProchainePeriodePaiement& p, bool late) {
    TransactionImmobiliere t;
    docdb::Map contrat = lease.toJson();
    contrat.insert(TransactionImmobiliereKeys::id, lease.id);
    t.contrat = contrat;
    t.bien = lease.bien;
    t.locataire = lease.locataire;
    t.boutique = lease.boutique;
    t.type = p.estCaution() ? TypeTransaction::caution : TypeTransaction::loyer;
    t.montant = p.montant();
    t.datePrevue = p.dateEcheance;
    // The clock is not read here, so the same arguments give the same transaction at each call.
    t.dateCreation = p.dateEcheance;
    t.statut = late ? StatutTransaction::enRetard : StatutTransaction::enAttente;
    t.numeroEcheance = p.numeroPeriode;
    // A deposit has no months and no split: its amount sits in the period's rent field, and
    // copying it would make it read as rent.
    if (!p.estCaution()) {
        t.periodiciteMois = p.nombreMois;
        t.periodeDebut = p.periodeDebut;
        t.periodeFin = p.periodeFin;
        t.montantLoyer = p.montantLoyer;
        t.montantCharges = p.montantCharges;
    }
    return t;
}

}  // namespace

std::vector<TransactionImmobiliere> DuAuJour::enRetard() const {
    std::vector<TransactionImmobiliere> out;
    for (const TransactionImmobiliere& t : echeancesPrevues)
        if (t.statut == StatutTransaction::enRetard) out.push_back(t);
    return out;
}

namespace ImmobilierDuAuJour {

DuAuJour compute(const ContratLocation& lease, const std::vector<TransactionImmobiliere>& transactions, const QDateTime& now) {
    DuAuJour out;
    if (lease.statut == StatutContrat::resilie) return out;
    const QDateTime today = ImmobilierContratFinancierService::startOfToday(now);
    for (const ProchainePeriodePaiement& p : ImmobilierEcheanceService::listPeriodesFacturablesFromTransactions(lease, transactions)) {
        // A period with ids is counted through its stored transaction; keeping it here would show
        // it twice in avecEcheancesPrevues.
        if (!p.transactionIds.isEmpty() || p.montant() < 1) continue;
        // A due date of 10 March at midnight is due on the 10th and late from the 11th.
        const bool due = p.dateEcheance <= today;
        const bool late = p.dateEcheance < today;
        if (due) {
            out.dues.push_back(p);
            out.montantDu += p.montant();
            if (late) out.montantEnRetard += p.montant();
            if (p.estCaution()) out.cautionDue += p.montant();
        } else {
            out.aVenir.push_back(p);
        }
        out.echeancesPrevues.push_back(dajPrevue(lease, p, late));
    }
    return out;
}

std::vector<TransactionImmobiliere> avecEcheancesPrevues(const ContratLocation& lease,
                                                         const std::vector<TransactionImmobiliere>& transactions,
                                                         const QDateTime& now) {
    std::vector<TransactionImmobiliere> out = transactions;
    // The loop keeps compute's temporary result alive, so its elements can be moved out.
    for (TransactionImmobiliere& t : compute(lease, transactions, now).echeancesPrevues) out.push_back(std::move(t));
    return out;
}

QCoro::Task<std::vector<TransactionImmobiliere>> echeancesPrevuesBoutique(ImmoSources sources, Boutique shop) {
    auto reading = getQueryOfflineSafe(sources.guard, ContratLocation::getActifs(sources.db, shop));
    const docdb::QuerySnapshot leases = co_await reading;
    const ImmobilierEcheanceService echeances(sources);
    // One reading for the whole run, so leases read on either side of midnight share the same
    // today.
    const QDateTime now = sources.clock.now();
    std::vector<TransactionImmobiliere> out;
    for (const docdb::DocumentSnapshot& doc : leases.docs()) {
        const ContratLocation lease = ContratLocation::fromJson(doc.id(), doc.data(), now);
        auto loading = echeances.loadTransactions(shop.id, lease.id);
        const std::vector<TransactionImmobiliere> stored = co_await loading;
        for (TransactionImmobiliere& t : compute(lease, stored, now).echeancesPrevues) out.push_back(std::move(t));
    }
    co_return out;
}

}  // namespace ImmobilierDuAuJour
