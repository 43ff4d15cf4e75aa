#include "docdb/stored_document.h"

#include "docdb/doc_path.h"

#include <QVarLengthArray>

namespace docdb::detail {

const Map& StoredDocument::data() const {
    if (!built_.load(std::memory_order_acquire)) {
        const std::lock_guard lock(building_);
        if (!built_.load(std::memory_order_relaxed)) {
            // Checked when it was read: its bytes decode without fault.
            map_ = codec::decodeDocument(stored_->bytes);
            built_.store(true, std::memory_order_release);
        }
    }
    return map_;
}

const Value* StoredDocument::find(const QString& dottedPath, Value& scratch) const {
    if (built_.load(std::memory_order_acquire)) return map_.findPath(dottedPath);
    // The segments between the dots, in one pass; a quoted key goes through the path parser.
    QVarLengthArray<QStringView, 4> segments;
    const QChar* chars = dottedPath.constData();
    const qsizetype size = dottedPath.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && chars[i] == QLatin1Char('`')) {
            QStringList parsed;
            if (!paths::parseField(dottedPath, &parsed)) return nullptr;
            return find(parsed, scratch);
        }
        if (i < size && chars[i] != QLatin1Char('.')) continue;
        if (i == from) return nullptr;  // as findPath: an empty segment names nothing
        segments.append(QStringView(chars + from, i - from));
        from = i + 1;
    }
    return codec::readPath(*stored_, segments.constData(), segments.size(), &scratch) ? &scratch : nullptr;
}

const Value* StoredDocument::find(const QStringList& segments, Value& scratch) const {
    if (built_.load(std::memory_order_acquire)) return map_.findPath(segments);
    QVarLengthArray<QStringView, 4> views;
    for (const QString& s : segments) views.append(s);
    return codec::readPath(*stored_, views.constData(), views.size(), &scratch) ? &scratch : nullptr;
}

bool StoredDocument::sameData(const StoredDocument& other) const {
    // Equal bytes are equal fields, but for a NaN, equal to nothing; unequal bytes may still
    // hold equal fields (another key order, 5 and 5.0).
    if (stored_ && other.stored_ && !stored_->holdsNaN && (this == &other || stored_->bytes == other.stored_->bytes))
        return true;
    return data() == other.data();
}

}  // namespace docdb::detail
