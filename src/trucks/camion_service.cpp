/*
 * Carries out the reads and writes behind the truck screens, with the truck and operation writes
 * requiring the matching right first. Trucks are handled by Camion, whereas operations are built
 * here from the caller's values and handed to the ledger. Balances are not stored: calculerSolde
 * adds up the operations at each call, and dashboardStats joins that sum to a count of trucks by
 * status. The query methods only build a query, whose documents then go through the read methods.
 */
#include "trucks/camion_service.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "ledger/ledger_batch.h"
#include "session/session_user_source.h"
#include "trucks/camion_errors.h"
#include "trucks/camion_keys.h"
#include "trucks/camion_operation_keys.h"
#include "trucks/truck_rights.h"

#include <QUuid>

namespace {

QString camionServiceEntrepriseOf(const Boutique& shop) {
    return records::textForm(shop.entreprise.value(CamionKeys::id)).value_or(QString());
}

}  // namespace

CamionService::CamionService(TruckSources sources) : s_(std::move(sources)) {}

// These three only answer a question, for instance to decide what to offer; the writes below check
// the right themselves and do not rely on them.
bool CamionService::canEditCamions() const { return TruckRights::may(s_.session, UserAction::ajouterModifierCamions); }
bool CamionService::canDeleteCamions() const { return TruckRights::may(s_.session, UserAction::supprimerCamions); }
bool CamionService::canRecord(CamionOperationType type) const { return TruckRights::mayRecord(s_.session, type); }

QString CamionService::createCamion(const Boutique& shop, docdb::Map fields) const {
    TruckRights::require(s_.session, UserAction::ajouterModifierCamions);
    return Camion::create(s_.db, s_.guard, shop, std::move(fields));
}

void CamionService::updateCamion(const Camion& camion, docdb::Map fields) const {
    TruckRights::require(s_.session, UserAction::ajouterModifierCamions);
    camion.update(s_.db, s_.guard, std::move(fields));
}

void CamionService::deleteCamion(const Camion& camion) const {
    TruckRights::require(s_.session, UserAction::supprimerCamions);
    camion.remove(s_.db, s_.guard);
}

// The id is taken by value because the coroutine may resume after the caller's string is gone.
QCoro::Task<std::optional<Camion>> CamionService::getCamion(QString id) const {
    auto reading = Camion::getById(s_.db, s_.guard, std::move(id));
    co_return co_await reading;
}

docdb::Query CamionService::queryCamions(const Boutique& shop, std::optional<CamionStatut> statut, const QString& search) const {
    return Camion::queryByBoutique(s_.db, shop, statut, search);
}

Camion CamionService::readCamion(const docdb::DocumentSnapshot& doc) const { return Camion::fromJson(doc.id(), doc.data()); }

CamionOperation CamionService::enregistrerOperation(const Boutique& shop, const Camion& camion, const QString& categorie,
                                                    const QDateTime& date, qint64 montant, const std::optional<QString>& note,
                                                    CamionOperationType type) const {
    // The right comes before the amount, so a user without it is refused for that first, whatever
    // the amount.
    TruckRights::require(s_.session, TruckRights::rightToRecord(type));
    if (montant < 1)
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), CamionErrors::invalidAmount,
                            QStringLiteral("an operation of %1").arg(montant));
    const std::optional<Utilisateur> user = s_.session.user();  // present: the right was granted to him
    CamionOperation op;
    // Made here and not by the database, so the returned operation already has the id its document
    // is stored under.
    op.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    op.type = type;
    op.categorie = categorie;
    op.montant = montant;
    op.date = date;
    op.camionId = camion.id;
    // Copied into the operation, so its row can still show the plate once the truck is changed or
    // deleted.
    op.immatriculation = camion.immatriculation;
    op.boutiqueId = shop.id;
    op.entrepriseId = camionServiceEntrepriseOf(shop);
    // The shop's enterprise wins; the truck's is the fallback for a shop whose map gives no id.
    if (op.entrepriseId.isEmpty()) op.entrepriseId = camion.entrepriseId;
    op.note = note;
    op.utilisateur = docdb::Map{{CamionOperationKeys::id, user->id}, {CamionOperationKeys::nom, user->nom}};
    // Money of the truck: the ledger's, handed to the database at once like a single write, a
    // refusal reaching the guard.
    LedgerBatch ledger(s_.db, QStringLiteral("camion_operation"));
    ledger.set(s_.db.collection(CamionOperationKeys::collection).doc(op.id), op.toJson());
    ledger.commitInBackground(LedgerCommitter(s_.guard));
    return op;
}

// Sums the operations of one truck, or of the whole shop when camionId is empty; the latter still
// counts those of deleted trucks, being selected by shop alone. Both parameters are copies because
// the coroutine can outlive the caller's objects.
QCoro::Task<CamionSolde> CamionService::calculerSolde(Boutique shop, std::optional<QString> camionId) const {
    namespace COK = CamionOperationKeys;
    docdb::Query q = s_.db.collection(COK::collection).whereEqualTo(COK::boutiqueId, shop.id);
    if (camionId) q = q.whereEqualTo(COK::camionId, *camionId);
    auto reading = getQueryOfflineSafe(s_.guard, q);
    const docdb::QuerySnapshot snapshot = co_await reading;
    CamionSolde solde;
    for (const docdb::DocumentSnapshot& doc : snapshot.docs()) {
        // Two fields of each, read without building the rest of the document.
        const qint64 montant = records::wholeNumber(doc.get(COK::montant));
        // Whatever is not exactly an income goes to the expenses: 500 as "recette", 200 as
        // "depense" and 50 without a type give 500, 250 and a count of 3.
        if (CamionOperationTypes::fromFirestore(doc.get(COK::type)) == CamionOperationType::recette)
            solde.totalRecettes += montant;
        else
            solde.totalDepenses += montant;
        ++solde.count;
    }
    co_return solde;
}

QCoro::Task<CamionFleetStats> CamionService::dashboardStats(Boutique shop) const {
    auto reading = getQueryOfflineSafe(s_.guard, s_.db.collection(CamionKeys::collection).whereEqualTo(CamionKeys::boutiqueId, shop.id));
    const docdb::QuerySnapshot camions = co_await reading;
    CamionFleetStats stats;
    const QString actif = CamionStatuts::storedText(CamionStatut::actif);
    const QString enPanne = CamionStatuts::storedText(CamionStatut::enPanne);
    const QString maintenance = CamionStatuts::storedText(CamionStatut::maintenance);
    for (const docdb::DocumentSnapshot& doc : camions.docs()) {
        // Counted by the stored text exactly: "EN_PANNE" reads actif but counts in neither.
        const QString statut = records::textForm(doc.get(CamionKeys::statut)).value_or(actif);
        // Counted whatever the status, so the two groups need not add up to it: "actif",
        // "maintenance" and a text matching none of the three give 3 trucks, 1 active and 1 on
        // alert.
        ++stats.camionsCount;
        if (statut == actif) ++stats.camionsActifs;
        else if (statut == enPanne || statut == maintenance) ++stats.camionsAlerte;
    }
    // No truck is given, so the totals cover the whole shop. This is a second read, made after the
    // trucks', so the figures do not come from one moment.
    auto summing = calculerSolde(shop);
    const CamionSolde solde = co_await summing;
    stats.totalRecettes = solde.totalRecettes;
    stats.totalDepenses = solde.totalDepenses;
    stats.operationsCount = solde.count;
    co_return stats;
}

docdb::Query CamionService::queryOperations(const Boutique& shop, const QString& camionId) const {
    namespace COK = CamionOperationKeys;
    return s_.db.collection(COK::collection)
        .whereEqualTo(COK::boutiqueId, shop.id)
        .whereEqualTo(COK::camionId, camionId)
        .orderBy(COK::date, true);
}

std::vector<CamionOperation> CamionService::readOperations(const docdb::QuerySnapshot& snapshot) const {
    // Read once for the whole snapshot, so all its documents without a readable date get the same
    // moment.
    const QDateTime now = s_.clock.now();
    std::vector<CamionOperation> out;
    for (const docdb::DocumentSnapshot& doc : snapshot.docs()) out.push_back(CamionOperation::fromJson(doc.id(), doc.data(), now));
    return out;
}

// Each call reads the clock, so an operation without a readable date can get a later one the next
// time it is read.
CamionOperation CamionService::readOperation(const docdb::DocumentSnapshot& doc) const {
    return CamionOperation::fromJson(doc.id(), doc.data(), s_.clock.now());
}
