/*
 * Keeps unsaved product forms on the device as one map of drafts stored under a single local key.
 * Each change reads the whole map, alters one entry and writes the map back, so the other drafts
 * survive.
 */
#include "catalogue/editor/editor_draft.h"

#include "foundation/local_keys.h"
#include "platform/key_value_store.h"

namespace {
// Anything stored that is not a map counts as no drafts, and the next keep replaces it.
docdb::Map all(platform::KeyValueStore& store) {
    const docdb::Value stored = store.read(LocalKeys::productEditorDrafts);
    return stored.isMap() ? stored.toMap() : docdb::Map{};
}
}  // namespace

namespace EditorDraft {

// Shop "s1" with product "p4" gives "s1/p4", and a new product there gives "s1/new".
QString key(const QString& boutiqueId, const std::optional<QString>& produitId) {
    return boutiqueId + QLatin1Char('/') + produitId.value_or(QStringLiteral("new"));
}

std::optional<docdb::Map> read(platform::KeyValueStore& store, const QString& key) {
    const docdb::Value v = all(store).value(key);
    if (!v.isMap()) return std::nullopt;
    return v.toMap();
}

void keep(platform::KeyValueStore& store, const QString& key, const docdb::Map& form) {
    docdb::Map drafts = all(store);
    drafts.insert(key, form);
    store.write(LocalKeys::productEditorDrafts, drafts);
}

void drop(platform::KeyValueStore& store, const QString& key) {
    docdb::Map drafts = all(store);
    if (!drafts.contains(key)) return;
    drafts.remove(key);
    store.write(LocalKeys::productEditorDrafts, drafts);
}

}  // namespace EditorDraft
