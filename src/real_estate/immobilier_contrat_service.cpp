/*
 * Drives a lease from creation to its end and keeps the property's document in step with it.
 * Creation checks rights, rent and existing leases, asks for a reference, then commits the lease
 * and the property's occupation in one batch. Termination and expiry both move the lease out of
 * its active status and apply the same vacancy update to the property. They collect their writes
 * in a list of batches that the due-date service commits. The service keeps no state of its own
 * between calls beyond its sources.
 */
#include "real_estate/immobilier_contrat_service.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/offline_safe.h"
#include "ledger/ledger_batch.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immo_fields.h"
#include "real_estate/immobilier_audit_service.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/transaction_immobiliere_keys.h"

#include <vector>

namespace CtrK = ContratLocationKeys;
namespace CtrBK = BienImmobilierKeys;
using docdb::Map;

namespace {

// Shared by termination and expiry, and the reverse of the update made at creation. The tenant's
// field is deleted rather than blanked, so this map is meant for an update, not for a new
// document.
Map ctrVacant() {
    return Map{{CtrBK::statut, BienLabels::statut(StatutBien::vacant)}, {CtrBK::locataireActuel, docdb::FieldValue::deleteField()}};
}

}  // namespace

QDateTime ImmobilierContratService::computeDateFin(const QDateTime& dateDebut, qint64 months) {
    // Only the calendar day goes in, so the start's time of day has no effect on the end. 15 March
    // at 14:30 plus 12 months gives 15 March of the next year at midnight; 31 January plus 1 month
    // rolls into early March.
    return ImmobilierEcheanceService::rolledDate(dateDebut.date(), months);
}

QCoro::Task<bool> ImmobilierContratService::hasActiveContract(QString bienId, Boutique shop) const {
    // One match is enough to answer, hence the limit of 1. Terminated and expired leases carry
    // another status and do not block a new one.
    const docdb::Query q = s_.db.collection(CtrK::collection)
                               .whereEqualTo(CtrK::boutiqueId, shop.id)
                               .whereEqualTo(CtrK::bienId, bienId)
                               .whereEqualTo(CtrK::statut, ContratLabels::statut(StatutContrat::actif))
                               .limit(1);
    QCoro::Task<docdb::QuerySnapshot> read = getQueryOfflineSafe(s_.guard, q);
    const docdb::QuerySnapshot snap = co_await read;
    co_return !snap.docs().empty();
}

QCoro::Task<QString> ImmobilierContratService::createWithEcheances(BienImmobilier bien, Boutique shop, qint64 caution,
                                                                  QDateTime dateDebut, qint64 duree, ActeurImmobilier locataire,
                                                                  qint64 periodicite,
                                                                  std::optional<ActeurImmobilier> proprietaire) const {
    // Either right is enough. The check comes before any read or write.
    ImmoErrors::requireAny(s_.session, {UserAction::ajouterModifierContrats, UserAction::gererContrats});
    // A rent of 0 or less is refused, before the query for an active lease is spent.
    if (bien.loyerBase < 1) ImmoErrors::fail(dorvik::Code::FailedPrecondition, sansLoyer);
    QCoro::Task<bool> active = hasActiveContract(bien.id, shop);
    if (co_await active) ImmoErrors::fail(dorvik::Code::FailedPrecondition, dejaActif);
    const QDateTime fin = computeDateFin(dateDebut, duree);
    // Asked for only after both refusals, so a rejected lease never requests a reference.
    QCoro::Task<QString> reference = ContratLocation::generateReference(s_, shop);
    const QString ref = co_await reference;

    // The same map goes into the lease and into the property, so both describe the tenant
    // identically.
    const Map tenant = locataire.toJson();
    // The lease holds its own copy of the rent, charges and parties as they stand now. A missing
    // owner becomes an empty map, and a periodicity of 0 or -3 is stored as 1 while 3 stays 3.
    const Map map{{CtrK::reference, ref},
                  {CtrK::bien, bien.toJson()},
                  {CtrK::locataire, tenant},
                  {CtrK::proprietaire, proprietaire ? proprietaire->toJson() : Map{}},
                  {CtrK::dateDebut, dateDebut},
                  {CtrK::dateFin, fin},
                  {CtrK::duree, duree},
                  {CtrK::periodicitePaiementMois, periodicite > 0 ? periodicite : qint64(1)},
                  {CtrK::loyerMensuel, bien.loyerBase},
                  {CtrK::chargesMensuelles, bien.chargesBase},
                  {CtrK::caution, caution},
                  {CtrK::fraisAgence, qint64(0)},
                  {CtrK::statut, ContratLabels::statut(StatutContrat::actif)},
                  {CtrK::boutique, shop.toEmbeddedJson()},
                  {CtrK::dateCreation, s_.clock.now()},
                  {CtrK::documentsUrls, docdb::Array{}}};
    // The lease and its property's occupation stand or fall together.
    const docdb::DocumentReference leaseRef = s_.db.collection(CtrK::collection).doc();
    LedgerBatch ledger(s_.db, QStringLiteral("immo_contrat"));
    ledger.set(leaseRef, map);
    // Without an id there is no property document to update, and the lease is written alone.
    if (!bien.id.isEmpty())
        ledger.update(s_.db.collection(CtrBK::collection).doc(bien.id),
                      Map{{CtrBK::statut, BienLabels::statut(StatutBien::occupe)}, {CtrBK::locataireActuel, tenant}});
    QCoro::Task<bool> commit = ledger.commit(LedgerCommitter(s_.guard));
    // A refused commit ends here, so the audit entry and the returned id exist only for a lease
    // whose commit was accepted.
    if (!co_await commit) ImmoErrors::fail("aborted", ImmoErrors::enregistrementRefuse);
    ImmobilierAuditService(s_).log(QStringLiteral("contrat.created"), shop, leaseRef.id(), QStringLiteral("contrat"),
                                   Map{{QStringLiteral("bien_id"), bien.id}, {QStringLiteral("locataire_id"), locataire.id}});
    co_return leaseRef.id();
}

QCoro::Task<void> ImmobilierContratService::resilier(Boutique shop, ContratLocation lease, QString motif) const {
    ImmoErrors::requireAny(s_.session, {UserAction::resilierContrats});
    const ImmobilierEcheanceService echeances(s_);
    QCoro::Task<std::vector<TransactionImmobiliere>> load = echeances.loadOuvertes(shop, lease.id);
    const std::vector<TransactionImmobiliere> open = co_await load;

    std::vector<LedgerBatch> ledgers;
    // This reference points into the vector, so its last use must come before queueAnnulations,
    // which may add batches and move the elements.
    LedgerBatch& ledger = ImmobilierEcheanceService::withRoom(ledgers, s_.db);
    ledger.update(s_.db.collection(CtrK::collection).doc(lease.id),
                  Map{{CtrK::statut, ContratLabels::statut(StatutContrat::resilie)},
                      {CtrK::dateResiliation, s_.clock.now()},
                      {CtrK::motifResiliation, motif}});
    // The id comes from the copy of the property embedded in the lease; when it is empty, the
    // lease is still terminated but no property is touched.
    const QString bienId = ImmoFields::idOf(lease.bien);
    if (!bienId.isEmpty()) ledger.update(s_.db.collection(CtrBK::collection).doc(bienId), ctrVacant());
    ImmobilierEcheanceService::queueAnnulations(ledgers, s_.db, open, ImmobilierEcheanceService::contratResilie);
    // The batches are moved away here, so neither the vector's contents nor the reference taken
    // from it may be used afterwards.
    QCoro::Task<bool> commit = echeances.commitAll(std::move(ledgers));
    co_await commit;
    ImmobilierAuditService(s_).log(QStringLiteral("contrat.resilie"), shop, lease.id, QStringLiteral("contrat"),
                                   Map{{QStringLiteral("motif"), motif}});
}

// Expiry changes the lease and its property only; unlike termination, it leaves the open due dates
// as they are. An expired lease no longer matches the query, so a later run does not count it
// again.
QCoro::Task<int> ImmobilierContratService::syncContratsExpires(Boutique shop) const {
    // The strict comparison with midnight keeps a lease active through its last day: on the 10th
    // at 15:30 the bound is the 10th at 00:00, so an end on the 9th expires and one on the 10th
    // does not.
    const QDateTime startOfToday(s_.clock.now().date(), QTime(0, 0));
    const docdb::Query q = s_.db.collection(CtrK::collection)
                               .whereEqualTo(CtrK::boutiqueId, shop.id)
                               .whereEqualTo(CtrK::statut, ContratLabels::statut(StatutContrat::actif))
                               .whereLessThan(CtrK::dateFin, startOfToday);
    QCoro::Task<docdb::QuerySnapshot> read = getQueryOfflineSafe(s_.guard, q);
    const docdb::QuerySnapshot snap = co_await read;
    // Each lease's expiry and its property's vacancy in one batch: the shared server takes the
    // vacancy from a consulting user only beside the expiry that causes it.
    std::vector<LedgerBatch> ledgers;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        // Asks for room for 2 writes, the most one pass adds: the lease's, and the property's when
        // it has an id. The reference is taken afresh on each pass because the vector may have
        // grown.
        LedgerBatch& ledger = ImmobilierEcheanceService::withRoom(ledgers, s_.db, 2);
        ledger.update(s_.db.doc(doc.path()), Map{{CtrK::statut, ContratLabels::statut(StatutContrat::expire)}});
        const QString bienId = ImmoFields::idOf(ImmoFields::mapOr(doc.data(), CtrK::bien));
        if (!bienId.isEmpty()) ledger.update(s_.db.collection(CtrBK::collection).doc(bienId), ctrVacant());
    }
    const ImmobilierEcheanceService echeances(s_);
    QCoro::Task<bool> commit = echeances.commitAll(std::move(ledgers));
    co_await commit;
    // Counts the leases the query matched, including those without a property id; 0 when none had
    // ended.
    co_return int(snap.docs().size());
}
