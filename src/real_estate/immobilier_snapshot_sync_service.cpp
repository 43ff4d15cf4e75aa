/*
 * Pushes an edited property or tenant into the documents that embed it. Each public method builds
 * the new copy with its id; rewrite then finds the shop's leases and transactions that carry this
 * id, queues one field update per document and commits once both searches are done.
 */
#include "real_estate/immobilier_snapshot_sync_service.h"

#include "foundation/offline_safe.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immo_fields.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/transaction_immobiliere_keys.h"

#include <vector>

namespace SnapK = ContratLocationKeys;
using docdb::Map;

// path is the field searched by id, key the field that copy replaces whole. The lease's field
// names serve for the transactions too, so both collections must keep the same ones.
QCoro::Task<void> ImmobilierSnapshotSyncService::rewrite(Boutique shop, QString path, QString key, Map copy) const {
    const QString idValue = ImmoFields::idOf(copy);
    std::vector<LedgerBatch> ledgers;
    for (const QString& collection : {SnapK::collection, TransactionImmobiliereKeys::collection}) {
        const docdb::Query q =
            s_.db.collection(collection).whereEqualTo(SnapK::boutiqueId, shop.id).whereEqualTo(path, idValue);
        QCoro::Task<docdb::QuerySnapshot> read = getQueryOfflineSafe(s_.guard, q);
        const docdb::QuerySnapshot snap = co_await read;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            ImmobilierEcheanceService::withRoom(ledgers, s_.db).update(s_.db.doc(doc.path()), Map{{key, copy}});
        }
    }
    QCoro::Task<bool> commit = ImmobilierEcheanceService(s_).commitAll(std::move(ledgers));
    co_await commit;
}

QCoro::Task<void> ImmobilierSnapshotSyncService::syncBienSnapshots(BienImmobilier bien, Boutique shop) const {
    if (bien.id.isEmpty()) co_return;
    Map copy = bien.toJson();
    // rewrite takes the id to search for out of this map, so it has to be there.
    copy.insert(BienImmobilierKeys::id, bien.id);
    QCoro::Task<void> run = rewrite(shop, SnapK::bienId, SnapK::bien, copy);
    co_await run;
}

QCoro::Task<void> ImmobilierSnapshotSyncService::syncLocataireSnapshots(ActeurImmobilier acteur, Boutique shop) const {
    if (acteur.id.isEmpty()) co_return;
    Map copy = acteur.toJson();
    copy.insert(SnapK::id, acteur.id);
    QCoro::Task<void> run = rewrite(shop, SnapK::locataireId, SnapK::locataire, copy);
    co_await run;
}
