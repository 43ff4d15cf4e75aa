/*
 * Keeps a page's layout choice as one of two exact words; whatever else is read, a value that is
 * not text included, gives the caller's default.
 */
#include "foundation/view_mode_store.h"

#include "platform/key_value_store.h"

namespace ViewModeStore {

bool isTable(const platform::KeyValueStore& store, const QString& key, bool whenOther) {
    const docdb::Value v = store.read(key);
    if (v.isString() && v.toString() == QLatin1String("table")) return true;
    if (v.isString() && v.toString() == QLatin1String("grid")) return false;
    return whenOther;
}

void write(platform::KeyValueStore& store, const QString& key, bool table) {
    store.write(key, docdb::Value(table ? QStringLiteral("table") : QStringLiteral("grid")));
}

}  // namespace ViewModeStore
