/*
 * Rebuilds a lease's billing periods from its dates, amounts and transactions, and prepares the
 * writes that create, pay, regroup, cancel or mark late the transactions standing for them.
 * Periods and transactions are matched by number, numeroPeriode against numeroEcheance, so a new
 * rent transaction must carry its period's number to be found again. Payments and pending due
 * dates go through a prepare step that finishes its reads, refusals and reference before it
 * returns the writes to commit. Cancellations and the late sweep queue their updates straight into
 * batches, and commitAll sends these and the prepared writes of the creer methods.
 */
#include "real_estate/immobilier_echeance_service.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/offline_safe.h"
#include "ledger/ledger_batch.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immo_fields.h"
#include "real_estate/immobilier_reference_service.h"
#include "real_estate/transaction_immobiliere_keys.h"

#include <algorithm>
#include <map>

namespace EchK = TransactionImmobiliereKeys;
using docdb::Map;

// The period holds its type as label text, so it must be filled through TransactionLabels for this
// comparison to hold.
bool ProchainePeriodePaiement::estCaution() const { return type == TransactionLabels::type(TypeTransaction::caution); }

namespace {

// Still owed: neither paid nor cancelled. loadOuvertes asks the database for the same two
// statuses, so a change here belongs there too.
bool echOpen(const TransactionImmobiliere& t) {
    return t.statut == StatutTransaction::enAttente || t.statut == StatutTransaction::enRetard;
}

QDateTime echMidnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// Marked noreturn because the refusal leaves by exception: the code after a call can rely on the
// condition it checked.
[[noreturn]] void echRefuse(const QString& sentence) { ImmoErrors::fail(dorvik::Code::FailedPrecondition, sentence); }

}  // namespace

QDateTime ImmobilierEcheanceService::rolledDate(const QDate& start, qint64 months) {
    // Months are counted from year 0 so that a year change needs no special case: November 2025 +
    // 3 gives 24300 + 10 + 3 = 24313, which is year 2026, remainder 1, so February 2026.
    const qint64 index = qint64(start.year()) * 12 + (start.month() - 1) + months;
    const QDate first(int(index / 12), int(index % 12) + 1, 1);
    // Days are added to the 1st instead of using QDate::addMonths, which would stop at the month's
    // last day and not roll over.
    return echMidnight(first.addDays(start.day() - 1));
}

// The deposit is settled first, then the transactions are grouped by period number, then the
// lease's months are walked period by period. A period without an open transaction gets its dates
// and amounts from the lease; one with open transactions gets them from those, so amounts or dates
// already agreed there win over the lease's current ones.
std::vector<ProchainePeriodePaiement> ImmobilierEcheanceService::listPeriodesFacturablesFromTransactions(
    const ContratLocation& lease, const std::vector<TransactionImmobiliere>& transactions) {
    std::vector<ProchainePeriodePaiement> out;
    const QDate start = lease.dateDebut.date();
    const QString loyer = TransactionLabels::type(TypeTransaction::loyer);

    if (lease.caution > 0) {
        // One paid deposit takes it off the list. Open ones only lend their ids, and a cancelled
        // one counts for nothing, so the deposit is then due again without ids.
        bool paid = false;
        QStringList open;
        for (const TransactionImmobiliere& t : transactions) {
            if (t.type != TypeTransaction::caution) continue;
            if (t.statut == StatutTransaction::paye) paid = true;
            else if (echOpen(t)) open << t.id;
        }
        if (!paid) {
            ProchainePeriodePaiement p;
            p.numeroPeriode = 0;
            p.nombreMois = 0;
            p.dateEcheance = p.periodeDebut = p.periodeFin = echMidnight(start);
            // The deposit travels in the rent field, at the lease's amount even when an open
            // transaction carries another.
            p.montantLoyer = lease.caution;
            p.type = TransactionLabels::type(TypeTransaction::caution);
            p.transactionIds = open;
            out.push_back(p);
        }
    }

    // At least one month per step: with 0 the walk below would never advance and would not end.
    const qint64 freq = std::max<qint64>(1, lease.periodicitePaiementMois);
    std::map<qint64, bool> paid;
    // These point into transactions, so they are good only while that vector is alive and
    // unchanged, which holds for this call.
    std::map<qint64, std::vector<const TransactionImmobiliere*>> open;
    for (const TransactionImmobiliere& t : transactions) {
        if (t.type != TypeTransaction::loyer && t.type != TypeTransaction::charges) continue;
        // A cancelled transaction frees its period, which is billed again from the lease.
        if (t.statut == StatutTransaction::annule) continue;
        // Without a positive number a transaction stands for no period of the schedule, as with
        // those made from buildPeriodeLibre, which uses number 0.
        const qint64 n = t.numeroEcheance.value_or(0);
        if (n <= 0) continue;
        if (t.statut == StatutTransaction::paye) paid[n] = true;
        else open[n].push_back(&t);
    }

    // n is the period's number and t the months already covered before it; both move on for paid
    // periods too, so the later ones keep their number and dates.
    qint64 n = 1;
    for (qint64 t = 0; t < lease.duree; ++n) {
        // The last period is cut to what is left: 14 months by 6 give periods of 6, 6 and 2
        // months.
        const qint64 d = std::min(freq, lease.duree - t);
        if (!paid.count(n)) {
            ProchainePeriodePaiement p;
            p.numeroPeriode = n;
            p.type = loyer;
            auto found = open.find(n);
            if (found == open.end() || found->second.empty()) {
                // Each date is rolled from the lease's start and not from the previous period, so
                // a 31st that rolled over once does not shift the periods after it.
                p.dateEcheance = p.periodeDebut = rolledDate(start, t);
                // The last day is the eve of the next period's start: a quarter from 15 January
                // rolls to 15 April and ends on 14 April.
                p.periodeFin = rolledDate(start, t + d).addDays(-1);
                p.nombreMois = d;
                p.montantLoyer = lease.loyerMensuel * d;
                p.montantCharges = lease.chargesMensuelles * d;
            } else {
                std::vector<const TransactionImmobiliere*> ts = found->second;
                // The earliest due date gives the period its dates below; equal dates keep the
                // order they were read in.
                std::stable_sort(ts.begin(), ts.end(), [](auto* a, auto* b) { return a->datePrevue < b->datePrevue; });
                const TransactionImmobiliere& first = *ts.front();
                // A lone transaction with a split is taken as split. If both parts come to
                // nothing, its whole amount becomes rent: an amount of 500 split 0 and 0 gives 500
                // of rent.
                if (ts.size() == 1 && (first.montantLoyer || first.montantCharges)) {
                    p.montantLoyer = first.montantLoyer.value_or(0);
                    p.montantCharges = first.montantCharges.value_or(0);
                    if (p.montantLoyer + p.montantCharges < 1) p.montantLoyer = first.montant;
                } else {
                    // Several transactions, or one without a split, are added up by kind: a
                    // charges transaction goes whole to the charges, one with a positive part is
                    // split, and one with neither goes whole to the rent.
                    for (const TransactionImmobiliere* o : ts) {
                        if (o->type == TypeTransaction::charges) {
                            p.montantCharges += o->montant;
                        } else if (o->montantCharges.value_or(0) > 0 || o->montantLoyer.value_or(0) > 0) {
                            // A missing rent part is what the charges leave of the amount: 550
                            // with 50 of charges gives 500 of rent.
                            p.montantLoyer += o->montantLoyer ? *o->montantLoyer : o->montant - o->montantCharges.value_or(0);
                            p.montantCharges += o->montantCharges.value_or(0);
                        } else {
                            p.montantLoyer += o->montant;
                        }
                    }
                }
                p.dateEcheance = first.datePrevue;
                // Without stored bounds the period shrinks to its due date alone.
                p.periodeDebut = first.periodeDebut.value_or(first.datePrevue);
                p.periodeFin = first.periodeFin.value_or(first.datePrevue);
                p.nombreMois = first.periodiciteMois.value_or(d);
                // The number of ids decides what the preparers do later: none creates, one reuses
                // that transaction, several are regrouped.
                for (const TransactionImmobiliere* o : ts) p.transactionIds << o->id;
            }
            out.push_back(p);
        }
        t += d;
    }
    return out;
}

std::optional<ProchainePeriodePaiement> ImmobilierEcheanceService::computeProchainePeriodeFromTransactions(
    const ContratLocation& lease, const std::vector<TransactionImmobiliere>& transactions) {
    // A lease not yet saved has no period to propose, even though its schedule could be computed.
    if (lease.id.isEmpty()) return std::nullopt;
    auto all = listPeriodesFacturablesFromTransactions(lease, transactions);
    if (all.empty()) return std::nullopt;
    // The list starts with an unpaid deposit, so that comes before the first unpaid rent period.
    return all.front();
}

ProchainePeriodePaiement ImmobilierEcheanceService::buildPeriodeLibre(const ContratLocation& lease, const QDateTime& startAt,
                                                                     const QDateTime& endAt) {
    const QDate start = startAt.date();
    const QDate end = endAt.date();
    if (end < start) echRefuse(fausseFin);
    // The fewest months whose end reaches past the last day: a period of exactly one month
    // starting after the 1st (15 January to 14 February) is one month, not two.
    const QDateTime after = echMidnight(end.addDays(1));
    qint64 months = 1;
    while (rolledDate(start, months) < after) ++months;
    ProchainePeriodePaiement p;
    // Number 0 keeps this period outside the numbered schedule: paying it leaves the lease's
    // numbered periods unpaid.
    p.numeroPeriode = 0;
    p.nombreMois = months;
    p.dateEcheance = p.periodeDebut = echMidnight(start);
    p.periodeFin = echMidnight(end);
    // A month begun is billed whole: 1 January to 10 February must reach 11 February, so one month
    // (1 February) is too short and 2 months of rent are counted.
    p.montantLoyer = months * lease.loyerMensuel;
    p.montantCharges = months * lease.chargesMensuelles;
    p.type = TransactionLabels::type(TypeTransaction::loyer);
    return p;
}

// Reads every status, since the schedule needs the paid transactions as much as the open ones.
// Parameters are taken by value because a coroutine that is suspended could outlive what a
// reference points to.
QCoro::Task<std::vector<TransactionImmobiliere>> ImmobilierEcheanceService::loadTransactions(QString shopId, QString contratId) const {
    const docdb::Query q =
        s_.db.collection(EchK::collection).whereEqualTo(EchK::boutiqueId, shopId).whereEqualTo(EchK::contratId, contratId);
    QCoro::Task<docdb::QuerySnapshot> read = getQueryOfflineSafe(s_.guard, q);
    const docdb::QuerySnapshot snap = co_await read;
    std::vector<TransactionImmobiliere> out;
    const QDateTime now = s_.clock.now();
    for (const docdb::DocumentSnapshot& doc : snap.docs()) out.push_back(TransactionImmobiliere::fromJson(doc.id(), doc.data(), now));
    co_return out;
}

QCoro::Task<std::vector<ProchainePeriodePaiement>> ImmobilierEcheanceService::listPeriodesFacturables(ContratLocation lease) const {
    // Checked before the read, so no query is sent for an empty contract id.
    if (lease.id.isEmpty()) co_return {};
    QCoro::Task<std::vector<TransactionImmobiliere>> load = loadTransactions(lease.boutiqueId(), lease.id);
    const std::vector<TransactionImmobiliere> ts = co_await load;
    co_return listPeriodesFacturablesFromTransactions(lease, ts);
}

QCoro::Task<std::optional<ProchainePeriodePaiement>> ImmobilierEcheanceService::computeProchainePeriode(ContratLocation lease) const {
    if (lease.id.isEmpty()) co_return std::nullopt;
    QCoro::Task<std::vector<TransactionImmobiliere>> load = loadTransactions(lease.boutiqueId(), lease.id);
    const std::vector<TransactionImmobiliere> ts = co_await load;
    co_return computeProchainePeriodeFromTransactions(lease, ts);
}

// The fields shared by each new transaction, with the lease embedded as it stands at this moment.
// The reference, the period's bounds and split, and the payment fields are not here: nouvelle adds
// the first and the preparers the others when they apply.
Map ImmobilierEcheanceService::payload(const Boutique& shop, const ContratLocation& lease, TypeTransaction type, qint64 montant,
                                       const QDateTime& datePrevue, StatutTransaction statut, qint64 numero) const {
    Map contrat = lease.toJson();
    contrat.insert(EchK::id, lease.id);
    return Map{{EchK::contrat, contrat},
               {EchK::bien, lease.bien},
               {EchK::locataire, lease.locataire},
               {EchK::type, TransactionLabels::type(type)},
               {EchK::montant, montant},
               {EchK::datePrevue, datePrevue},
               {EchK::statut, TransactionLabels::statut(statut)},
               {EchK::boutique, shop.toEmbeddedJson()},
               {EchK::dateCreation, s_.clock.now()},
               {EchK::numeroEcheance, numero}};
}

// Lets the preparers decide on a transaction's status as read again by id, since the period they
// are given may have been computed some time before. A document that does not exist gives nullopt,
// which they treat as no transaction at all.
QCoro::Task<std::optional<TransactionImmobiliere>> ImmobilierEcheanceService::readOne(QString id) const {
    QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(s_.guard, s_.db.collection(EchK::collection).doc(id));
    const docdb::DocumentSnapshot snap = co_await read;
    if (!snap.exists()) co_return std::nullopt;
    co_return TransactionImmobiliere::fromJson(id, snap.data(), s_.clock.now());
}

// Builds a new transaction from map and, in the same list of writes, the cancellation of those it
// replaces. They must be committed together: cancelling alone would lose the debt, and creating
// alone would leave it open twice.
QCoro::Task<ImmobilierEcheanceService::Prepared> ImmobilierEcheanceService::nouvelle(Boutique shop, Map map,
                                                                                     std::vector<TransactionImmobiliere> replaced) const {
    // The reference first: without the server nothing is written, the open due dates included.
    ImmobilierReferenceService references(s_);
    QCoro::Task<QString> next = references.next(shop, ImmobilierReferenceService::transactions, QStringLiteral("TRX"), 6);
    map.insert(EchK::reference, co_await next);
    // The document's id is taken before anything is written, so the transaction can be handed back
    // complete.
    const docdb::DocumentReference ref = s_.db.collection(EchK::collection).doc();
    Prepared p;
    // Parsed from the very map that will be written, so the returned transaction and the stored
    // one cannot drift apart.
    p.transaction = TransactionImmobiliere::fromJson(ref.id(), map, s_.clock.now());
    p.replaced = replaced;
    const QString regroupe = ImmobilierEcheanceService::regroupe;
    for (const TransactionImmobiliere& old : replaced)
        p.writes.push_back(LedgerEntry::update(LedgerKind::rent, s_.db.collection(EchK::collection).doc(old.id),
                                               Map{{EchK::statut, TransactionLabels::statut(StatutTransaction::annule)},
                                                   {EchK::remarques, regroupe}}));
    p.writes.push_back(LedgerEntry::set(LedgerKind::rent, ref, map));
    co_return p;
}

// Ends in one of three ways: a patch on the one transaction that stands for the period, a new paid
// transaction that replaces several open ones, or a new paid one alone. The deposit is never
// regrouped and takes its amount from the lease, not from the period.
QCoro::Task<ImmobilierEcheanceService::Prepared> ImmobilierEcheanceService::preparerPaiement(
    Boutique shop, ContratLocation lease, QDateTime datePaiement, QString mode, ProchainePeriodePaiement periode,
    QString remarques) const {
    const QString payeLabel = TransactionLabels::statut(StatutTransaction::paye);
    if (periode.estCaution()) {
        if (lease.caution < 1) echRefuse(sansCaution);
        // A paid deposit is never paid twice; a cancelled or vanished one is paid anew.
        if (!periode.transactionIds.isEmpty()) {
            QCoro::Task<std::optional<TransactionImmobiliere>> read = readOne(periode.transactionIds.front());
            std::optional<TransactionImmobiliere> found = co_await read;
            if (found && found->statut == StatutTransaction::paye) echRefuse(dejaPayee);
            if (found && echOpen(*found)) {
                Map patch{{EchK::statut, payeLabel},
                          {EchK::montant, lease.caution},
                          {EchK::datePaiement, datePaiement},
                          {EchK::modePaiement, mode}};
                // Empty remarks leave the stored ones as they are instead of erasing them.
                if (!remarques.isEmpty()) patch.insert(EchK::remarques, remarques);
                Prepared p;
                // The patch is repeated by hand on the copy, as nothing is read back after the
                // write. A field added to one must be added to the other, or the caller sees a
                // transaction that differs from the stored one.
                p.transaction = *found;
                p.transaction.statut = StatutTransaction::paye;
                p.transaction.montant = lease.caution;
                p.transaction.datePaiement = datePaiement;
                p.transaction.modePaiement = mode;
                if (!remarques.isEmpty()) p.transaction.remarques = remarques;
                const docdb::DocumentReference ref = s_.db.collection(EchK::collection).doc(found->id);
                p.writes = {LedgerEntry::update(LedgerKind::rent, ref, patch)};
                co_return p;
            }
        }
        // Reached with no id, or when the transaction named is gone or no longer open; number 0
        // since the deposit belongs to no rent period.
        Map map = payload(shop, lease, TypeTransaction::caution, lease.caution, periode.dateEcheance, StatutTransaction::paye, 0);
        map.insert(EchK::datePaiement, datePaiement);
        map.insert(EchK::modePaiement, mode);
        if (!remarques.isEmpty()) map.insert(EchK::remarques, remarques);
        QCoro::Task<Prepared> make = nouvelle(shop, map, {});
        co_return co_await make;
    }

    // Comes after the deposit's branch, which checks the lease's amount instead.
    if (periode.montant() < 1) echRefuse(montantNul);
    std::vector<TransactionImmobiliere> replaced;
    if (periode.transactionIds.size() == 1) {
        QCoro::Task<std::optional<TransactionImmobiliere>> read = readOne(periode.transactionIds.front());
        std::optional<TransactionImmobiliere> found = co_await read;
        if (found && found->statut == StatutTransaction::paye) echRefuse(dejaPayee);
        // A cancelled or vanished transaction falls through to a new one below, under the same
        // period number.
        if (found && found->statut != StatutTransaction::annule) {
            // The amounts paid are the period's, split included, and overwrite those the due date
            // was created with.
            Map patch{{EchK::statut, payeLabel},
                      {EchK::montant, periode.montant()},
                      {EchK::datePaiement, datePaiement},
                      {EchK::modePaiement, mode},
                      {EchK::montantLoyer, periode.montantLoyer},
                      {EchK::montantCharges, periode.montantCharges}};
            if (!remarques.isEmpty()) patch.insert(EchK::remarques, remarques);
            Prepared p;
            p.transaction = *found;
            p.transaction.statut = StatutTransaction::paye;
            p.transaction.montant = periode.montant();
            p.transaction.datePaiement = datePaiement;
            p.transaction.modePaiement = mode;
            p.transaction.montantLoyer = periode.montantLoyer;
            p.transaction.montantCharges = periode.montantCharges;
            if (!remarques.isEmpty()) p.transaction.remarques = remarques;
            const docdb::DocumentReference ref = s_.db.collection(EchK::collection).doc(found->id);
            p.writes = {LedgerEntry::update(LedgerKind::rent, ref, patch)};
            co_return p;
        }
    } else if (periode.transactionIds.size() > 1) {
        for (const QString& id : periode.transactionIds) {
            QCoro::Task<std::optional<TransactionImmobiliere>> read = readOne(id);
            std::optional<TransactionImmobiliere> found = co_await read;
            // Only those still open when read again are replaced, so a status settled since then
            // is not overwritten by a cancellation.
            if (found && echOpen(*found)) replaced.push_back(*found);
        }
    }
    // Keeping the period's number is what takes it off the schedule the next time it is computed.
    Map map = payload(shop, lease, TypeTransaction::loyer, periode.montant(), periode.dateEcheance, StatutTransaction::paye,
                      periode.numeroPeriode);
    map.insert(EchK::periodiciteMois, periode.nombreMois);
    map.insert(EchK::periodeDebut, periode.periodeDebut);
    map.insert(EchK::periodeFin, periode.periodeFin);
    map.insert(EchK::datePaiement, datePaiement);
    map.insert(EchK::modePaiement, mode);
    map.insert(EchK::montantLoyer, periode.montantLoyer);
    map.insert(EchK::montantCharges, periode.montantCharges);
    if (!remarques.isEmpty()) map.insert(EchK::remarques, remarques);
    QCoro::Task<Prepared> make = nouvelle(shop, map, replaced);
    co_return co_await make;
}

// When the period's open transaction is found, it comes back with no writes, so asking twice does
// not create a second pending one. Otherwise a new pending transaction is prepared, replacing the
// open ones when there are several.
QCoro::Task<ImmobilierEcheanceService::Prepared> ImmobilierEcheanceService::preparerEcheanceEnAttente(
    Boutique shop, ContratLocation lease, ProchainePeriodePaiement periode) const {
    if (periode.estCaution()) {
        if (lease.caution < 1) echRefuse(sansCaution);
        if (!periode.transactionIds.isEmpty()) {
            QCoro::Task<std::optional<TransactionImmobiliere>> read = readOne(periode.transactionIds.front());
            std::optional<TransactionImmobiliere> found = co_await read;
            if (found && found->statut != StatutTransaction::paye) co_return Prepared{*found, {}, {}};
        }
        Map map = payload(shop, lease, TypeTransaction::caution, lease.caution, periode.dateEcheance, StatutTransaction::enAttente, 0);
        QCoro::Task<Prepared> make = nouvelle(shop, map, {});
        co_return co_await make;
    }
    std::vector<TransactionImmobiliere> replaced;
    if (periode.transactionIds.size() == 1) {
        QCoro::Task<std::optional<TransactionImmobiliere>> read = readOne(periode.transactionIds.front());
        std::optional<TransactionImmobiliere> found = co_await read;
        if (found && found->statut == StatutTransaction::paye) echRefuse(dejaPayee);
        if (found) co_return Prepared{*found, {}, {}};
    } else if (periode.transactionIds.size() > 1) {
        // Several open due dates become one pending transaction for the period's total: those read
        // here are cancelled in the same writes that create it.
        for (const QString& id : periode.transactionIds) {
            QCoro::Task<std::optional<TransactionImmobiliere>> read = readOne(id);
            std::optional<TransactionImmobiliere> found = co_await read;
            if (found && echOpen(*found)) replaced.push_back(*found);
        }
    }
    // Checked this late so that a transaction already stored is still returned when its amount is
    // nil; only a new one needs an amount.
    if (periode.montant() < 1) echRefuse(montantNul);
    Map map = payload(shop, lease, TypeTransaction::loyer, periode.montant(), periode.dateEcheance, StatutTransaction::enAttente,
                      periode.numeroPeriode);
    map.insert(EchK::periodiciteMois, periode.nombreMois);
    // The schedule reads the bounds, months and split back from the transaction while it is open,
    // so they must be stored for the period to keep them.
    map.insert(EchK::periodeDebut, periode.periodeDebut);
    map.insert(EchK::periodeFin, periode.periodeFin);
    map.insert(EchK::montantLoyer, periode.montantLoyer);
    map.insert(EchK::montantCharges, periode.montantCharges);
    QCoro::Task<Prepared> make = nouvelle(shop, map, replaced);
    co_return co_await make;
}

QCoro::Task<TransactionImmobiliere> ImmobilierEcheanceService::creerEtPayerProchaine(Boutique shop, ContratLocation lease,
                                                                                     QDateTime datePaiement, QString mode,
                                                                                     ProchainePeriodePaiement periode,
                                                                                     QString remarques) const {
    QCoro::Task<Prepared> prepare = preparerPaiement(shop, lease, datePaiement, mode, periode, remarques);
    Prepared p = co_await prepare;
    if (!p.writes.empty()) {
        std::vector<LedgerBatch> ledgers;
        // The vector is empty, so withRoom opens one batch, and all the writes go into it
        // together, the cancellations with the new transaction.
        withRoom(ledgers, s_.db).add(p.writes);
        QCoro::Task<bool> commit = commitAll(std::move(ledgers));
        // The result can be dropped: commitAll throws on a refused write, so the return below is
        // reached only without one.
        co_await commit;
    }
    co_return p.transaction;
}

QCoro::Task<TransactionImmobiliere> ImmobilierEcheanceService::creerEcheanceEnAttente(Boutique shop, ContratLocation lease,
                                                                                      ProchainePeriodePaiement periode) const {
    QCoro::Task<Prepared> prepare = preparerEcheanceEnAttente(shop, lease, periode);
    Prepared p = co_await prepare;
    // No writes means the transaction was already stored; no batch is opened and it is returned as
    // read.
    if (!p.writes.empty()) {
        std::vector<LedgerBatch> ledgers;
        withRoom(ledgers, s_.db).add(p.writes);
        QCoro::Task<bool> commit = commitAll(std::move(ledgers));
        co_await commit;
    }
    co_return p.transaction;
}

// The status filter is left to the query, so paid and cancelled transactions are not loaded.
QCoro::Task<std::vector<TransactionImmobiliere>> ImmobilierEcheanceService::loadOuvertes(Boutique shop, QString contratId) const {
    docdb::Array open{TransactionLabels::statut(StatutTransaction::enAttente), TransactionLabels::statut(StatutTransaction::enRetard)};
    const docdb::Query q = s_.db.collection(EchK::collection)
                               .whereEqualTo(EchK::boutiqueId, shop.id)
                               .whereEqualTo(EchK::contratId, contratId)
                               .whereIn(EchK::statut, open);
    QCoro::Task<docdb::QuerySnapshot> read = getQueryOfflineSafe(s_.guard, q);
    const docdb::QuerySnapshot snap = co_await read;
    std::vector<TransactionImmobiliere> out;
    const QDateTime now = s_.clock.now();
    for (const docdb::DocumentSnapshot& doc : snap.docs()) out.push_back(TransactionImmobiliere::fromJson(doc.id(), doc.data(), now));
    co_return out;
}

// Pass needed when several writes must share a batch: with 449 queued, one more fits in 450, but
// two would make 451 and open a new one. The returned reference must be used at once, since the
// next call may grow the vector and move its batches.
LedgerBatch& ImmobilierEcheanceService::withRoom(std::vector<LedgerBatch>& ledgers, const docdb::Database& db, int needed) {
    if (ledgers.empty() || ledgers.back().size() + needed > kBatchLimit) ledgers.emplace_back(db, QStringLiteral("immo_echeances"));
    return ledgers.back();
}

void ImmobilierEcheanceService::queueAnnulations(std::vector<LedgerBatch>& ledgers, const docdb::Database& db,
                                                 const std::vector<TransactionImmobiliere>& open, const QString& remarque) {
    // Opens a batch even when no due date is open, so the caller can count on a first one for its
    // own writes.
    if (ledgers.empty()) withRoom(ledgers, db);
    // Room is asked for at each update, so a long list spills over: one write of the caller's and
    // 460 cancellations make batches of 450 and 11.
    for (const TransactionImmobiliere& t : open)
        withRoom(ledgers, db).update(db.collection(EchK::collection).doc(t.id),
                                     Map{{EchK::statut, TransactionLabels::statut(StatutTransaction::annule)}, {EchK::remarques, remarque}});
}

QCoro::Task<bool> ImmobilierEcheanceService::commitAll(std::vector<LedgerBatch> ledgers) const {
    bool all = true;
    // Due dates are money owed: each batch is the ledger's, as every write of money is.
    for (LedgerBatch& ledger : ledgers) {
        // An empty batch is normal here, as queueAnnulations opens one before it knows of any
        // update.
        if (ledger.size() == 0) continue;
        QCoro::Task<bool> commit = ledger.commit(LedgerCommitter(s_.guard));
        // A refusal is only noted, so the batches after it are still tried; those that went
        // through are not undone here.
        if (!co_await commit) all = false;
    }
    // A refused write is the caller's failure, never a success it reports: what it moved did not move.
    if (!all) ImmoErrors::fail("aborted", ImmoErrors::enregistrementRefuse);
    co_return all;
}

// Reads the open due dates before queueing anything, so a failed read leaves them all untouched.
// With none open, the single empty batch is skipped by commitAll.
QCoro::Task<void> ImmobilierEcheanceService::annulerEcheancesFutures(Boutique shop, QString contratId) const {
    QCoro::Task<std::vector<TransactionImmobiliere>> load = loadOuvertes(shop, contratId);
    const std::vector<TransactionImmobiliere> open = co_await load;
    std::vector<LedgerBatch> ledgers;
    queueAnnulations(ledgers, s_.db, open, contratResilie);
    QCoro::Task<bool> commit = commitAll(std::move(ledgers));
    co_await commit;
}

QCoro::Task<int> ImmobilierEcheanceService::syncStatutsRetard(Boutique shop) const {
    // With a strict comparison against this midnight, a due date of today stays pending until
    // tomorrow, the same limit compute uses for late.
    const QDateTime startOfToday = echMidnight(s_.clock.now().date());
    const docdb::Query q = s_.db.collection(EchK::collection)
                               .whereEqualTo(EchK::boutiqueId, shop.id)
                               .whereEqualTo(EchK::statut, TransactionLabels::statut(StatutTransaction::enAttente))
                               .whereLessThan(EchK::datePrevue, startOfToday);
    QCoro::Task<docdb::QuerySnapshot> read = getQueryOfflineSafe(s_.guard, q);
    const docdb::QuerySnapshot snap = co_await read;
    if (snap.docs().empty()) co_return 0;
    std::vector<LedgerBatch> ledgers;
    for (const docdb::DocumentSnapshot& doc : snap.docs())
        withRoom(ledgers, s_.db).update(s_.db.doc(doc.path()), Map{{EchK::statut, TransactionLabels::statut(StatutTransaction::enRetard)}});
    QCoro::Task<bool> commit = commitAll(std::move(ledgers));
    co_await commit;
    // Reached only when no batch was refused, so the number read is also the number updated.
    co_return int(snap.docs().size());
}
