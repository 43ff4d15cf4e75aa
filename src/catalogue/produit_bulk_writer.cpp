/*
 * Applies many product patches in batches of at most 450 and sorts the products by how their batch
 * ended: written, pending or refused. The right is checked once, before the first batch, and a
 * refusal goes into the report so that later batches still run. A batch that was not refused also
 * starts a background refresh of the storefront copies its patches touch. The writer must outlive
 * the task, which reads its members again after each wait.
 */
#include "catalogue/produit_bulk_writer.h"

#include "catalogue/catalogue_rights.h"
#include "catalogue/storefront_produit_sync.h"
#include "foundation/batch_outcome.h"
#include "foundation/offline_safe.h"
#include "session/session_user_source.h"

#include <algorithm>

namespace K = ProduitKeys;

int ProduitBulkReport::refusedCount() const {
    int n = 0;
    for (const ProduitBulkRefusal& r : refused) n += int(r.productIds.size());
    return n;
}

bool ProduitBulkReport::landed(const QString& productId) const {
    return written.contains(productId) || pending.contains(productId);
}

ProduitBulkWriter::ProduitBulkWriter(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, StorefrontSync sync,
                                     UserAction right)
    : session_(&session), db_(std::move(db)), guard_(&guard), sync_(std::move(sync)), right_(right) {
    // Captures the database handle and the guard pointer rather than this, so the default sync of
    // a copied writer does not depend on the original object.
    if (!sync_) sync_ = [db = db_, guard = guard_](docdb::Map patch, Produit product) {
        return StorefrontProduitSync::applyProductPatch(*guard, db, std::move(patch), std::move(product));
    };
}

QCoro::Task<ProduitBulkReport> ProduitBulkWriter::write(std::vector<ProduitBulkPatch> changes, QString tag,
                                                        Progress progress) const {
    // Runs before the publication check, because a single empty patch would make that check false.
    std::erase_if(changes, [](const ProduitBulkPatch& c) { return c.patch.isEmpty() || c.product.id.isEmpty(); });
    const bool publicationOnly = std::all_of(changes.begin(), changes.end(), [](const ProduitBulkPatch& c) {
        return c.patch.size() == 1 && c.patch.find(K::publieEnLigne);
    });
    // The server gives the publication flag alone to the storefront managers.
    if (right_ == UserAction::gererSiteVitrine && publicationOnly && !session_->can(UserAction::ajouterModifierDesProduits))
        CatalogueRights::require(*session_, UserAction::gererSiteVitrine);
    else
        CatalogueRights::require(*session_, UserAction::ajouterModifierDesProduits);
    ProduitBulkReport report;
    const int total = int(changes.size());
    // 1000 changes run as 0 to 450, 450 to 900 and 900 to 1000, with progress reporting 450, 900
    // and 1000.
    for (int from = 0; from < total; from += kBatchSize) {
        const int to = std::min(total, from + kBatchSize);
        docdb::WriteBatch batch = db_.batch();
        QStringList ids;
        for (int i = from; i < to; ++i) {
            batch.update(db_.collection(K::collection).doc(changes[i].product.id), changes[i].patch);
            ids.append(changes[i].product.id);
        }
        const BatchResult outcome = co_await commitBatchOfflineSafeOutcome(*guard_, std::move(batch), tag);
        if (outcome.outcome == BatchOutcome::refused) {
            report.refused.push_back(ProduitBulkRefusal{ids, outcome.error});
        } else {
            (outcome.outcome == BatchOutcome::pending ? report.pending : report.written).append(ids);
            // The sync is not awaited: its failure is logged and leaves the report unchanged.
            for (int i = from; i < to; ++i)
                if (StorefrontProduitSync::touchesStorefront(changes[i].patch))
                    runInBackground(sync_(changes[i].patch, changes[i].product),
                                    logBackgroundFailure(QStringLiteral("storefront sync of a bulk product change")));
        }
        if (progress) progress(to, total);
    }
    co_return report;
}
