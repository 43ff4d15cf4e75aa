/*
 * Compares field paths with a list of hidden ones, segment by segment, to tell whether a path
 * touches any, and strips those fields from a document. Both split paths with the same function,
 * so they agree on spelling.
 */
#include "backend/hidden_fields.h"

#include "docdb/doc_path.h"
#include "docdb/types.h"

namespace backend::access {

namespace {

bool startsWith(const QStringList& whole, const QStringList& prefix) {
    if (prefix.size() > whole.size()) return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (whole[i] != prefix[i]) return false;
    return true;
}

void removeAt(docdb::Map& data, const QStringList& segments, qsizetype from = 0) {
    if (from == segments.size() - 1) {
        data.remove(segments[from]);
        return;
    }
    docdb::Value* inner = data.find(segments[from]);
    if (!inner || !inner->isMap()) return;
    docdb::Map below = inner->toMap();
    // The inner map is a copy, so it is written back afterwards. Removing a.b from {a: {b: 1}}
    // leaves {a: {}}.
    removeAt(below, segments, from + 1);
    *inner = docdb::Value(std::move(below));
}

}  // namespace

bool reachesHidden(const QStringList& hiddenFields, const QString& fieldPath) {
    if (hiddenFields.isEmpty() || fieldPath == docdb::kDocumentIdField) return false;
    const QStringList asked = docdb::paths::splitField(fieldPath);
    for (const QString& hidden : hiddenFields) {
        const QStringList h = docdb::paths::splitField(hidden);
        // With a.b hidden, a.b.c lies inside it and a holds it, so both match; a.bc does not.
        if (startsWith(asked, h) || startsWith(h, asked)) return true;
    }
    return false;
}

docdb::Map withoutHidden(const QStringList& hiddenFields, docdb::Map data) {
    for (const QString& hidden : hiddenFields) removeAt(data, docdb::paths::splitField(hidden));
    return data;
}

}  // namespace backend::access
