#pragma once

#include "docdb/value.h"

namespace platform {
class KeyValueStore;
}

#include <QString>

#include <optional>

// What an editor left with unsaved changes keeps on the device, to be taken up when the same
// form is opened again: one per shop and product (or per shop for a new product).
namespace EditorDraft {

QString key(const QString& boutiqueId, const std::optional<QString>& produitId);
std::optional<docdb::Map> read(platform::KeyValueStore& store, const QString& key);
void keep(platform::KeyValueStore& store, const QString& key, const docdb::Map& form);
void drop(platform::KeyValueStore& store, const QString& key);

}  // namespace EditorDraft
