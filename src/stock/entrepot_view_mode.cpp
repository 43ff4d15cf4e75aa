/*
 * Reads the stored choice once, at construction, then answers from table_ and writes back on each
 * toggle.
 */
#include "stock/entrepot_view_mode.h"

#include "foundation/view_mode_store.h"

EntrepotViewMode::EntrepotViewMode(platform::KeyValueStore& store, QString storeKey) : store_(store), key_(std::move(storeKey)) {
    table_ = ViewModeStore::isTable(store_, key_, true);
}

void EntrepotViewMode::toggle() {
    table_ = !table_;
    ViewModeStore::write(store_, key_, table_);
}
