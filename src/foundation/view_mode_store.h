#pragma once

#include <QString>

namespace platform {
class KeyValueStore;
}

// A list page's cards-or-table choice, kept on the device under the page's key as "table" or
// "grid", so that it is there again after a restart.
namespace ViewModeStore {

// "table" gives the table, "grid" the cards; no key or another text gives whenOther.
bool isTable(const platform::KeyValueStore& store, const QString& key, bool whenOther = false);
void write(platform::KeyValueStore& store, const QString& key, bool table);

}  // namespace ViewModeStore
