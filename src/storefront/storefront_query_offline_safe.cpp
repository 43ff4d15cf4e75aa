/*
 * Awaits a query from the default source and falls back to a cache read when that throws.
 */
#include "storefront/storefront_query_offline_safe.h"

#include <optional>

QCoro::Task<docdb::QuerySnapshot> getStorefrontQueryOfflineSafe(docdb::Query query) {
    std::optional<docdb::QuerySnapshot> first;
    try {
        auto reading = query.get(docdb::Source::Default);
        first = co_await reading;
    } catch (const std::exception&) {
        // Read again below from what the device holds.
    }
    // co_await is not allowed inside a catch block, so the retry waits until here.
    if (first) co_return std::move(*first);
    auto cached = query.get(docdb::Source::Cache);
    co_return co_await cached;
}
