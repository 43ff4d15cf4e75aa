#pragma once

#include "docdb/value.h"

#include <QString>

#include <map>
#include <optional>

// The order screens' figures of a period kept in memory, shared by the screens of one window,
// under keys that begin with "stats_", the shop id and "_". A change that the figures would
// hide (an order moved to the trash, a payment) drops every entry of its shop.
class OrderStatsCache {
public:
    // "stats_<shop>_<rest>"
    static QString keyFor(const QString& shopId, const QString& rest);

    void put(const QString& key, docdb::Map figures);
    std::optional<docdb::Map> get(const QString& key) const;
    void dropShop(const QString& shopId);
    int size() const { return int(entries_.size()); }

private:
    std::map<QString, docdb::Map> entries_;
};
