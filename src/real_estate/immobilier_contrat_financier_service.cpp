/*
 * Turns the flat list of a lease's transactions into due-date groups, then into totals. The rent
 * and charges are bucketed and each bucket gets one status; compute adds those groups up, then
 * makes a second pass over the remaining kinds, which are counted one by one. Both passes feed the
 * same running sum of what has fallen due, from which the balance is taken at the end.
 */
#include "real_estate/immobilier_contrat_financier_service.h"

#include <algorithm>
#include <map>

namespace {

bool finRentKind(const TransactionImmobiliere& t) {
    return t.type == TypeTransaction::loyer || t.type == TypeTransaction::charges;
}

}  // namespace

bool EcheanceContratGroupe::estEnRetard(const QDateTime& now) const {
    return statut != StatutTransaction::paye && statut != StatutTransaction::annule &&
           dateEcheance < ImmobilierContratFinancierService::startOfToday(now);
}

namespace ImmobilierContratFinancierService {

QDateTime startOfToday(const QDateTime& now) { return QDateTime(now.date(), QTime(0, 0)); }

std::vector<EcheanceContratGroupe> groupEcheances(const std::vector<TransactionImmobiliere>& transactions, const QDateTime& now) {
    std::map<qint64, std::vector<const TransactionImmobiliere*>> byKey;
    for (const TransactionImmobiliere& t : transactions) {
        if (!finRentKind(t)) continue;
        // The period number wins over the date, so rent and charges numbered 3 join even if their
        // dates differ. Without a number the key is the due date in milliseconds, and two such
        // lines join only when it is equal.
        const qint64 key = t.numeroEcheance ? *t.numeroEcheance : t.datePrevue.toMSecsSinceEpoch();
        byKey[key].push_back(&t);
    }
    std::vector<EcheanceContratGroupe> out;
    for (auto& [key, all] : byKey) {
        std::vector<const TransactionImmobiliere*> live;
        for (auto* t : all)
            if (t->statut != StatutTransaction::annule) live.push_back(t);
        // A period regrouped into one new transaction is that transaction's, not "Annulé".
        std::vector<const TransactionImmobiliere*>& ts = live.empty() ? all : live;
        // The earliest line lends the group its date and period; equal dates keep the input order.
        std::stable_sort(ts.begin(), ts.end(), [](auto* a, auto* b) { return a->datePrevue < b->datePrevue; });
        const TransactionImmobiliere& first = *ts.front();
        EcheanceContratGroupe g;
        g.numeroPeriode = first.numeroEcheance.value_or(key);
        g.dateEcheance = first.datePrevue;
        g.periodeDebut = first.periodeDebut;
        g.periodeFin = first.periodeFin;
        g.periodiciteMois = first.periodiciteMois;
        bool anyLate = false;
        bool oneStatus = true;
        for (auto* t : ts) {
            g.montantTotal += t->montant;
            if (t->statut == StatutTransaction::paye) g.montantPaye += t->montant;
            if (t->statut == StatutTransaction::enRetard) anyLate = true;
            if (t->statut != first.statut) oneStatus = false;
        }
        if (live.empty()) {
            g.statut = StatutTransaction::annule;
        } else if (g.montantTotal > 0 && g.montantPaye >= g.montantTotal) {
            // The total must be above zero, so a group of zero amounts is not taken as paid by
            // this sum.
            g.statut = StatutTransaction::paye;
        } else if (oneStatus && first.statut != StatutTransaction::enAttente) {
            g.statut = first.statut;
        } else {
            // With 100000 paid and 20000 pending the statuses differ, so the group lands here:
            // late if one line is stored late or the earliest reports itself late, else pending.
            g.statut = anyLate || first.estEnRetard(now) ? StatutTransaction::enRetard : StatutTransaction::enAttente;
        }
        out.push_back(g);
    }
    // The map's keys mix small period numbers with millisecond dates, so its order is not that of
    // the due dates.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.dateEcheance < b.dateEcheance; });
    return out;
}

ContratFinancierState compute(const std::vector<TransactionImmobiliere>& transactions, const QDateTime& now) {
    ContratFinancierState s;
    const QDateTime today = startOfToday(now);
    qint64 dueTotals = 0;
    for (const EcheanceContratGroupe& g : groupEcheances(transactions, now)) {
        if (g.statut == StatutTransaction::annule) continue;
        ++s.nombreEcheances;
        s.totalContractuel += g.montantTotal;
        s.totalPaye += g.montantPaye;
        const bool due = g.dateEcheance <= today;
        if (due) dueTotals += g.montantTotal;
        if (g.statut == StatutTransaction::paye) {
            ++s.nombreEcheancesPayees;
            continue;
        }
        // A part payment leaves the difference: 120000 billed and 100000 paid count 20000.
        const qint64 rest = g.montantTotal - g.montantPaye;
        if (due) {
            s.totalDu += rest;
            if (g.estEnRetard(now) || g.statut == StatutTransaction::enRetard) s.totalEnRetard += rest;
        } else {
            s.totalAVenir += rest;
            if (!s.prochaineEcheance || g.dateEcheance < *s.prochaineEcheance) {
                s.prochaineEcheance = g.dateEcheance;
                s.montantProchaineEcheance = rest;
            }
        }
    }
    for (const TransactionImmobiliere& t : transactions) {
        if (finRentKind(t) || t.statut == StatutTransaction::annule) continue;
        s.totalContractuel += t.montant;
        // A deposit paid is not an advance on the rent, nor one due and unpaid spared from the debt.
        if (t.datePrevue <= today) dueTotals += t.montant;
        if (t.statut == StatutTransaction::paye) {
            s.totalPaye += t.montant;
        } else if (t.datePrevue > today) {
            s.totalAVenir += t.montant;
        } else {
            s.totalDu += t.montant;
            if (t.statut == StatutTransaction::enRetard || t.estEnRetard(now)) s.totalEnRetard += t.montant;
        }
    }
    // With 200000 fallen due, 300000 paid gives 100000 in advance and 150000 paid gives -50000, a
    // debt.
    s.soldeLocataire = s.totalPaye - dueTotals;
    return s;
}

}  // namespace ImmobilierContratFinancierService
