#include "stock/entrepot_view_mode.h"

#include "platform/key_value_store.h"

EntrepotViewMode::EntrepotViewMode(platform::KeyValueStore& store, QString storeKey) : store_(store), key_(std::move(storeKey)) {
    const docdb::Value stored = store_.read(key_);
    table_ = !(stored.isString() && stored.toString() == QStringLiteral("grid"));
}

void EntrepotViewMode::toggle() {
    table_ = !table_;
    store_.write(key_, table_ ? QStringLiteral("table") : QStringLiteral("grid"));
}
