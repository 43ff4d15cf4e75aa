#include "docdb/document_body.h"

#include "docdb/doc_path.h"

#include <QVarLengthArray>

namespace docdb::detail {

const Map& DocumentBody::data() const {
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

Map DocumentBody::dataCopy() const {
    if (built_.load(std::memory_order_acquire)) return map_;
    return codec::decodeDocument(stored_->bytes);
}

qsizetype DocumentBody::storedFootprint() const {
    qsizetype n = qsizetype(sizeof(DocumentBody));
    if (stored_)
        n += stored_->bytes.capacity() + qsizetype(stored_->keyHashes.capacity() * sizeof(quint32)) +
             qsizetype(stored_->fields.capacity() * sizeof(codec::CheckedDocument::Field));
    return n;
}

namespace {

// A path naming a field of the document's own, as its bytes. A query looks the same few names
// up in each of its documents: the last few are kept by where their text stood, and a text
// found there is compared with them rather than converted again.
struct OwnName {
    const QChar* at = nullptr;
    qsizetype size = 0;
    char bytes[48];
};

const OwnName* ownName(const QString& path) {
    thread_local OwnName kept[4];
    thread_local unsigned next = 0;
    const qsizetype size = path.size();
    if (size == 0 || size > qsizetype(sizeof kept[0].bytes)) return nullptr;
    const char16_t* u = reinterpret_cast<const char16_t*>(path.constData());
    for (const OwnName& k : kept) {
        if (k.at != path.constData() || k.size != size) continue;
        qsizetype i = 0;
        while (i < size && u[i] == char16_t(quint8(k.bytes[i]))) ++i;
        if (i == size) return &k;
    }
    OwnName& slot = kept[next++ % 4];
    slot.at = nullptr;  // its bytes are written over below
    for (qsizetype i = 0; i < size; ++i) {
        if (u[i] >= 0x80 || u[i] == u'.' || u[i] == u'`') return nullptr;
        slot.bytes[i] = char(u[i]);
    }
    slot.at = path.constData();
    slot.size = size;
    return &slot;
}

}  // namespace

const Value* DocumentBody::find(const QString& dottedPath, Value& scratch) const {
    if (built_.load(std::memory_order_acquire)) return map_.findPath(dottedPath);
    // Most paths name a field of the document's own in a few ASCII letters: read by its bytes.
    const qsizetype size = dottedPath.size();
    if (const OwnName* own = ownName(dottedPath))
        return codec::readField(*stored_, own->bytes, size, &scratch) ? &scratch : nullptr;
    // The segments between the dots, in one pass; a quoted key goes through the path parser.
    QVarLengthArray<QStringView, 4> segments;
    const QChar* chars = dottedPath.constData();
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

const Value* DocumentBody::find(const QStringList& segments, Value& scratch) const {
    if (built_.load(std::memory_order_acquire)) return map_.findPath(segments);
    QVarLengthArray<QStringView, 4> views;
    for (const QString& s : segments) views.append(s);
    return codec::readPath(*stored_, views.constData(), views.size(), &scratch) ? &scratch : nullptr;
}

bool DocumentBody::sameData(const DocumentBody& other) const {
    // Equal bytes are equal fields, but for a NaN, equal to nothing; unequal bytes may still
    // hold equal fields (another key order, 5 and 5.0).
    if (stored_ && other.stored_ && !stored_->holdsNaN && (this == &other || stored_->bytes == other.stored_->bytes))
        return true;
    return data() == other.data();
}

}  // namespace docdb::detail
