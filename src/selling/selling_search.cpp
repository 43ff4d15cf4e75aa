/*
 * Finds products by barcode in a list loaded from the device's cache and then refreshed, with a
 * direct lookup for codes the list lacks. Calls that arrive during a load wait for it instead of
 * starting a second one.
 */
#include "selling/selling_search.h"

#include "catalogue/offline_produit_cache.h"

#include <QCoro/QCoroSignal>

SellingSearch::SellingSearch(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& store,
                             platform::Clock& clock, QString boutiqueId, std::function<void()> changed, QObject* parent)
    : QObject(parent), db_(std::move(db)), guard_(guard), store_(store), clock_(clock), boutiqueId_(std::move(boutiqueId)), changed_(std::move(changed)) {}

QCoro::Task<std::optional<Produit>> SellingSearch::findByBarcode(QString code) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) co_return std::nullopt;
    co_await ensureLoaded();
    if (auto found = list_.byBarcode(trimmed)) co_return found;
    co_return co_await Produit::findByBarcodeInBoutique(guard_, db_, trimmed, boutiqueId_);
}

QCoro::Task<void> SellingSearch::ensureLoaded() {
    if (loaded_) co_return;
    if (loading_) {
        // Woken by failure as well as success; the waiter gets no exception and searches whatever
        // the list holds.
        co_await qCoro(this, &SellingSearch::loadSettled);
        co_return;
    }
    loading_ = true;
    std::exception_ptr failure;
    try {
        co_await load();
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the signal, so a woken caller does not find a finished load still marked as
    // running. After a failure loaded_ stays false and the next call tries again.
    loading_ = false;
    emit loadSettled();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> SellingSearch::load() {
    const std::vector<Produit> cached = OfflineProduitCache::load(store_, boutiqueId_);
    if (!cached.empty()) {
        list_.assign(cached);
        changed_();
    }
    const std::vector<Produit> fresh = co_await OfflineProduitCache::loadOrFetch(guard_, db_, store_, clock_, boutiqueId_);
    list_.assign(fresh);
    loaded_ = true;
    changed_();
}
