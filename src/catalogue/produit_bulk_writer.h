#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "roles/user_action.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

class SessionUserSource;
class WriteGuardService;

// One change of many products: a patch per product, written in offline-safe batches one after
// another. Each batch lands whole or not at all; callers write absolute values, so running the
// same change again writes only what a refused batch left.
struct ProduitBulkPatch {
    Produit product;
    docdb::Map patch;
};

struct ProduitBulkRefusal {
    QStringList productIds;
    std::exception_ptr reason;
};

struct ProduitBulkReport {
    QStringList written;  // committed within the wait
    QStringList pending;  // applied to the cache, still queued for the server
    std::vector<ProduitBulkRefusal> refused;

    int refusedCount() const;
    // Written or pending: what the user may count as done.
    int landedCount() const { return int(written.size() + pending.size()); }
    bool landed(const QString& productId) const;
};

class ProduitBulkWriter {
public:
    // The catalogue's bound on the writes of one batch, below the database's 500.
    static constexpr int kBatchSize = 450;

    using StorefrontSync = std::function<QCoro::Task<void>(docdb::Map patch, Produit product)>;
    // (products handled so far, products to write), after each batch.
    using Progress = std::function<void(int done, int total)>;

    // sync refreshes a product's storefront copy; the default is StorefrontProduitSync's.
    // session: whose right to change products the writes need. right: the one the caller asks;
    // gererSiteVitrine lets a storefront manager write the publication flag alone.
    ProduitBulkWriter(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, StorefrontSync sync = {},
                      UserAction right = UserAction::ajouterModifierDesProduits);

    // Raises "action_not_permitted" before anything without the right to change products (with
    // gererSiteVitrine asked: without it, or for a patch of any other field than the publication
    // flag, unless the user may change products). Empty patches are dropped. A refused batch does not stop the ones after it.
    const docdb::Database& db() const { return db_; }
    WriteGuardService& guard() const { return *guard_; }
    const SessionUserSource& session() const { return *session_; }

    QCoro::Task<ProduitBulkReport> write(std::vector<ProduitBulkPatch> changes, QString tag,
                                         Progress progress = {}) const;

private:
    const SessionUserSource* session_;
    docdb::Database db_;
    WriteGuardService* guard_;
    StorefrontSync sync_;
    UserAction right_;
};
