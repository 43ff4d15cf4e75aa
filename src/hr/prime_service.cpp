#include "hr/prime_service.h"

#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "hr/hr_rights.h"
#include "hr/prime_keys.h"
#include "session/session_user_source.h"

namespace PRK = PrimeKeys;

PrimeService::PrimeService(HrSources sources) : sources_(std::move(sources)) {}

bool PrimeService::canManage() const { return HrRights::may(sources_.session, UserAction::gererPrimes); }

docdb::CollectionReference PrimeService::primes() const { return sources_.db.collection(PRK::collection); }

docdb::DocumentReference PrimeService::create(docdb::Map data, const EmployerCopy& employee) const {
    HrRights::require(sources_.session, UserAction::gererPrimes);
    data.insert(PRK::employer, employee.embedded());
    data.insert(PRK::employerId, employee.id);
    data.insert(PRK::entrepriseId, records::nullable(employee.entrepriseId()));
    if (data.value(PRK::statut).isNull()) data.insert(PRK::statut, StatutPrimes::key(StatutPrime::validee));
    if (data.value(PRK::dateAttribution).isNull()) data.insert(PRK::dateAttribution, docdb::FieldValue::serverTimestamp());
    const auto user = sources_.session.user();
    data.insert(PRK::creePar, user ? user->id : QString());
    data.insert(PRK::createdAt, docdb::FieldValue::serverTimestamp());
    // Checked as it will be read, the server's time standing for the grant's own.
    docdb::Map readable = data;
    if (readable.value(PRK::dateAttribution).isTransform()) readable.insert(PRK::dateAttribution, docdb::Value());
    (void)Prime::fromJson(QString(), readable, sources_.clock.now().date().year());
    return guardedAdd(sources_.guard, primes(), data);
}

void PrimeService::update(const Prime& prime, docdb::Map data) const {
    HrRights::require(sources_.session, UserAction::gererPrimes);
    data.insert(PRK::updatedAt, docdb::FieldValue::serverTimestamp());
    guardedUpdate(sources_.guard, primes().doc(prime.id), data);
}

docdb::Query PrimeService::paginate(int annee, const QString& entrepriseId, const QString& mois, std::optional<StatutPrime> statut,
                                    std::optional<TypePrime> type) const {
    docdb::Query q = primes().whereEqualTo(PRK::entrepriseId, entrepriseId);
    if (type) q = q.whereEqualTo(PRK::type, TypePrimes::key(*type));
    if (statut) q = q.whereEqualTo(PRK::statut, StatutPrimes::key(*statut));
    q = q.whereEqualTo(PRK::annee, annee);
    if (!mois.isEmpty()) q = q.whereEqualTo(PRK::periode, mois);
    return q.orderBy(PRK::annee, true).orderBy(PRK::periode, true);
}

docdb::Query PrimeService::ofPeriod(int annee, const QString& employerId, const QString& mois) const {
    return primes().whereEqualTo(PRK::employerId, employerId).whereEqualTo(PRK::annee, annee).whereEqualTo(PRK::periode, mois);
}

QCoro::Task<qint64> PrimeService::totalPourPeriode(int annee, QString employerId, QString mois) const {
    docdb::Array counted;
    for (StatutPrime s : StatutPrimes::all())
        if (StatutPrimes::counts(s)) counted.push_back(docdb::Value(StatutPrimes::key(s)));
    auto reading = getQueryOfflineSafe(sources_.guard, ofPeriod(annee, employerId, mois).whereIn(PRK::statut, counted));
    const docdb::QuerySnapshot found = co_await reading;
    qint64 total = 0;
    for (const docdb::DocumentSnapshot& d : found.docs()) total += Prime::montantOf(d.data().value(PRK::montant));
    co_return total;
}

QCoro::Task<int> PrimeService::markIntegratedForPeriod(docdb::WriteBatch& batch, int annee, QString bulletinId, QString employerId,
                                                       QString mois) const {
    HrRights::require(sources_.session, UserAction::gererBulletins);
    auto reading = getQueryOfflineSafe(
        sources_.guard, ofPeriod(annee, employerId, mois).whereEqualTo(PRK::statut, StatutPrimes::key(StatutPrime::validee)));
    const docdb::QuerySnapshot found = co_await reading;
    for (const docdb::DocumentSnapshot& d : found.docs())
        batch.update(primes().doc(d.id()),
                     docdb::Map{{PRK::statut, StatutPrimes::key(StatutPrime::integree)}, {PRK::bulletinId, bulletinId}});
    co_return int(found.docs().size());
}

QCoro::Task<int> PrimeService::markPayeeForBulletin(docdb::WriteBatch& batch, QString bulletinId) const {
    HrRights::require(sources_.session, UserAction::validerBulletins);
    auto reading = getQueryOfflineSafe(sources_.guard, primes()
                                                           .whereEqualTo(PRK::bulletinId, bulletinId)
                                                           .whereEqualTo(PRK::statut, StatutPrimes::key(StatutPrime::integree)));
    const docdb::QuerySnapshot found = co_await reading;
    for (const docdb::DocumentSnapshot& d : found.docs())
        batch.update(primes().doc(d.id()), docdb::Map{{PRK::statut, StatutPrimes::key(StatutPrime::payee)}});
    co_return int(found.docs().size());
}
