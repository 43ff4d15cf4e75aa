#include "stock/entrepot_view_mode.h"

#include "platform/key_value_store.h"

EntrepotViewMode::EntrepotViewMode(QString storeKey) : key_(std::move(storeKey)) {
    const docdb::Value stored = platform::KeyValueStore::instance().read(key_);
    table_ = !(stored.isString() && stored.toString() == QStringLiteral("grid"));
}

void EntrepotViewMode::toggle() {
    table_ = !table_;
    platform::KeyValueStore::instance().write(key_, table_ ? QStringLiteral("table") : QStringLiteral("grid"));
}
