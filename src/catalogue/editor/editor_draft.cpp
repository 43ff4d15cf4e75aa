#include "catalogue/editor/editor_draft.h"

#include "foundation/local_keys.h"
#include "platform/key_value_store.h"

namespace {
platform::KeyValueStore& store() { return platform::KeyValueStore::instance(); }

docdb::Map all() {
    const docdb::Value stored = store().read(LocalKeys::productEditorDrafts);
    return stored.isMap() ? stored.toMap() : docdb::Map{};
}
}  // namespace

namespace EditorDraft {

QString key(const QString& boutiqueId, const std::optional<QString>& produitId) {
    return boutiqueId + QLatin1Char('/') + produitId.value_or(QStringLiteral("new"));
}

std::optional<docdb::Map> read(const QString& key) {
    const docdb::Value v = all().value(key);
    if (!v.isMap()) return std::nullopt;
    return v.toMap();
}

void keep(const QString& key, const docdb::Map& form) {
    docdb::Map drafts = all();
    drafts.insert(key, form);
    store().write(LocalKeys::productEditorDrafts, drafts);
}

void drop(const QString& key) {
    docdb::Map drafts = all();
    if (!drafts.contains(key)) return;
    drafts.remove(key);
    store().write(LocalKeys::productEditorDrafts, drafts);
}

}  // namespace EditorDraft
