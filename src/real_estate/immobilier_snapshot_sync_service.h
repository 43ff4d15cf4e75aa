#pragma once

#include "real_estate/acteur_immobilier.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

// Rewrites the copies of an edited property or tenant in the shop's leases and transactions;
// the copies nested inside a transaction's "contrat" stay as they were written.
class ImmobilierSnapshotSyncService {
public:
    explicit ImmobilierSnapshotSyncService(ImmoSources sources) : s_(sources) {}

    QCoro::Task<void> syncBienSnapshots(BienImmobilier bien, Boutique shop) const;
    QCoro::Task<void> syncLocataireSnapshots(ActeurImmobilier acteur, Boutique shop) const;

private:
    QCoro::Task<void> rewrite(Boutique shop, QString path, QString key, docdb::Map copy) const;
    ImmoSources s_;
};
