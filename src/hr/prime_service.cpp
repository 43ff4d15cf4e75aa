/*
 * Reads and writes bonus records along two paths. The form's path, create and update, hands
 * guarded writes straight to the database. The payroll's path runs a query first and then only
 * queues status changes into the caller's LedgerBatch, so nothing it does is stored until that
 * batch is committed. A bonus goes from validee to integree to payee, and two reverse moves take
 * it back one step at a time. Each move queries for the status it starts from, so bonuses in
 * another status stay untouched, and the moves after integration find their bonuses by the
 * bulletin_id set there.
 */
#include "hr/prime_service.h"

#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "hr/hr_rights.h"
#include "hr/prime_keys.h"
#include "session/session_user_source.h"

namespace PrimeFields = PrimeKeys;

PrimeService::PrimeService(HrSources sources) : sources_(std::move(sources)) {}

bool PrimeService::canManage() const { return HrRights::may(sources_.session, UserAction::gererPrimes); }

docdb::CollectionReference PrimeService::primes() const { return sources_.db.collection(PrimeFields::collection); }

// Builds the record in full, tries reading it back, and only then writes it, so a form value of
// the wrong kind throws before anything reaches the database.
docdb::DocumentReference PrimeService::create(docdb::Map data, const EmployerCopy& employee) const {
    HrRights::require(sources_.session, UserAction::gererPrimes);
    // The employee's three fields replace whatever the form put under the same keys, so the copy,
    // the id and the company cannot disagree.
    data.insert(PrimeFields::employer, employee.embedded());
    data.insert(PrimeFields::employerId, employee.id);
    data.insert(PrimeFields::entrepriseId, records::nullable(employee.entrepriseId()));
    // A null counts as not given here and for the grant date below, so both end up filled.
    if (data.value(PrimeFields::statut).isNull()) data.insert(PrimeFields::statut, StatutPrimes::key(StatutPrime::validee));
    if (data.value(PrimeFields::dateAttribution).isNull()) data.insert(PrimeFields::dateAttribution, docdb::FieldValue::serverTimestamp());
    const auto user = sources_.session.user();
    data.insert(PrimeFields::creePar, user ? user->id : QString());
    data.insert(PrimeFields::createdAt, docdb::FieldValue::serverTimestamp());
    // Checked as it will be read, the server's time standing for the grant's own.
    docdb::Map readable = data;
    // The server's time is a marker until the database resolves it, so it cannot be read as a
    // date. It is blanked in the copy only; data keeps the marker for the write. The bonus read
    // from the copy is thrown away, as just its exception matters.
    if (readable.value(PrimeFields::dateAttribution).isTransform()) readable.insert(PrimeFields::dateAttribution, docdb::Value());
    (void)Prime::fromJson(QString(), readable, sources_.clock.now().date().year());
    return guardedAdd(sources_.guard, primes(), data);
}

void PrimeService::update(const Prime& prime, docdb::Map data) const {
    HrRights::require(sources_.session, UserAction::gererPrimes);
    // Set last, so it replaces an "updated_at" the caller may have passed.
    data.insert(PrimeFields::updatedAt, docdb::FieldValue::serverTimestamp());
    guardedUpdate(sources_.guard, primes().doc(prime.id), data);
}

// Company and year always narrow the query; kind, status and month do so when given. An empty mois
// means the whole year.
docdb::Query PrimeService::paginate(int annee, const QString& entrepriseId, const QString& mois, std::optional<StatutPrime> statut,
                                    std::optional<TypePrime> type) const {
    docdb::Query q = primes().whereEqualTo(PrimeFields::entrepriseId, entrepriseId);
    if (type) q = q.whereEqualTo(PrimeFields::type, TypePrimes::key(*type));
    if (statut) q = q.whereEqualTo(PrimeFields::statut, StatutPrimes::key(*statut));
    q = q.whereEqualTo(PrimeFields::annee, annee);
    if (!mois.isEmpty()) q = q.whereEqualTo(PrimeFields::periode, mois);
    // The year is already fixed, so the month decides the order. Months are compared as text,
    // which works because they have two digits: "12" comes before "09", while a bare "9" would
    // come before "12".
    return q.orderBy(PrimeFields::annee, true).orderBy(PrimeFields::periode, true);
}

// Shared by the payslip's total and by the integration, so both look at the same employee and
// month.
docdb::Query PrimeService::ofPeriod(int annee, const QString& employerId, const QString& mois) const {
    return primes().whereEqualTo(PrimeFields::employerId, employerId).whereEqualTo(PrimeFields::annee, annee).whereEqualTo(PrimeFields::periode, mois);
}

// Integrated and paid bonuses count too, so the total holds while the payroll moves them on: 5000
// validee and 2500 payee give 7500, and still 7500 once the first is integree.
QCoro::Task<qint64> PrimeService::totalPourPeriode(int annee, QString employerId, QString mois) const {
    docdb::Array counted;
    // StatutPrimes::counts alone decides which statuses are summed; a status added there is picked
    // up here.
    for (StatutPrime s : StatutPrimes::all())
        if (StatutPrimes::counts(s)) counted.push_back(docdb::Value(StatutPrimes::key(s)));
    auto reading = getQueryOfflineSafe(sources_.guard, ofPeriod(annee, employerId, mois).whereIn(PrimeFields::statut, counted));
    const docdb::QuerySnapshot found = co_await reading;
    qint64 total = 0;
    for (const docdb::DocumentSnapshot& d : found.docs()) total += Prime::montantOf(d.data().value(PrimeFields::montant));
    co_return total;
}

// The texts are taken by value because the coroutine still needs them after it suspends, when a
// caller's temporaries may be gone.
QCoro::Task<int> PrimeService::markIntegratedForPeriod(LedgerBatch& ledger, int annee, QString bulletinId, QString employerId,
                                                       QString mois) const {
    HrRights::require(sources_.session, UserAction::gererBulletins);
    // Only validee bonuses match, so once the batch is committed a second run does not take the
    // same bonus for another payslip.
    auto reading = getQueryOfflineSafe(
        sources_.guard, ofPeriod(annee, employerId, mois).whereEqualTo(PrimeFields::statut, StatutPrimes::key(StatutPrime::validee)));
    const docdb::QuerySnapshot found = co_await reading;
    // Status and payslip id go in one update, because the later moves need both to find the bonus
    // again.
    for (const docdb::DocumentSnapshot& d : found.docs())
        ledger.update(primes().doc(d.id()),
                      docdb::Map{{PrimeFields::statut, StatutPrimes::key(StatutPrime::integree)}, {PrimeFields::bulletinId, bulletinId}});
    co_return int(found.docs().size());
}

// Checks no right itself; its callers do so before they call it. The bulletin_id is left in place,
// which is what lets a paid bonus be found again and moved back.
QCoro::Task<int> PrimeService::moveForBulletin(LedgerBatch& ledger, QString bulletinId, StatutPrime from, StatutPrime to) const {
    auto reading = getQueryOfflineSafe(
        sources_.guard, primes().whereEqualTo(PrimeFields::bulletinId, bulletinId).whereEqualTo(PrimeFields::statut, StatutPrimes::key(from)));
    const docdb::QuerySnapshot found = co_await reading;
    for (const docdb::DocumentSnapshot& d : found.docs())
        ledger.update(primes().doc(d.id()), docdb::Map{{PrimeFields::statut, StatutPrimes::key(to)}});
    co_return int(found.docs().size());
}

// Not a coroutine itself, so an error from the rights check is thrown at the call and not when the
// task is awaited.
QCoro::Task<int> PrimeService::markPayeeForBulletin(LedgerBatch& ledger, QString bulletinId) const {
    HrRights::require(sources_.session, UserAction::validerBulletins);
    return moveForBulletin(ledger, std::move(bulletinId), StatutPrime::integree, StatutPrime::payee);
}

QCoro::Task<int> PrimeService::unpayForBulletin(LedgerBatch& ledger, QString bulletinId) const {
    HrRights::require(sources_.session, UserAction::validerBulletins);
    return moveForBulletin(ledger, std::move(bulletinId), StatutPrime::payee, StatutPrime::integree);
}

// A payee bonus does not match; it has to go back to integree through unpayForBulletin first.
QCoro::Task<int> PrimeService::releaseFromBulletin(LedgerBatch& ledger, QString bulletinId) const {
    HrRights::require(sources_.session, UserAction::gererBulletins);
    auto reading = getQueryOfflineSafe(sources_.guard, primes()
                                                           .whereEqualTo(PrimeFields::bulletinId, bulletinId)
                                                           .whereEqualTo(PrimeFields::statut, StatutPrimes::key(StatutPrime::integree)));
    const docdb::QuerySnapshot found = co_await reading;
    // Unlike moveForBulletin this also removes the payslip id, so the bonus is again as it was
    // before markIntegratedForPeriod, which can then find it by its validee status.
    for (const docdb::DocumentSnapshot& d : found.docs())
        ledger.update(primes().doc(d.id()), docdb::Map{{PrimeFields::statut, StatutPrimes::key(StatutPrime::validee)},
                                                       {PrimeFields::bulletinId, docdb::FieldValue::deleteField()}});
    co_return int(found.docs().size());
}
