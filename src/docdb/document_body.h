#pragma once

#include "docdb/value.h"
#include "docdb/value_codec.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace docdb::detail {

// A snapshot's document: built, or a stored document's checked bytes whose fields are read from
// them until something asks for the whole, which is then built once, whichever thread asks
// first. A page of a list reads the few fields its query and its test name, not all of them.
// (Not store::StoredDocument, the record a write reads back decoded with its version.)
class DocumentBody {
public:
    explicit DocumentBody(Map data) : map_(std::move(data)), built_(true) {}
    explicit DocumentBody(codec::CheckedDocument stored) : stored_(std::move(stored)) {}

    const Map& data() const;
    // The document built for the caller alone, this body left as it was: the store's cache
    // shares its bodies, and one built there stays built as long as the cache keeps it.
    Map dataCopy() const;
    // The value at a dotted field path as Map::findPath reads it: in the built document, else
    // read into scratch from the stored bytes; null when the document lacks it.
    const Value* find(const QString& dottedPath, Value& scratch) const;
    const Value* find(const QStringList& segments, Value& scratch) const;
    // The same fields with equal values: one comparison of the stored bytes when both read
    // the same ones (a query run again over unchanged documents builds none of them).
    bool sameData(const DocumentBody& other) const;
    // Whether it was read from these stored bytes.
    bool hasBytes(QByteArrayView bytes) const { return stored_ && QByteArrayView(stored_->bytes) == bytes; }
    // The memory its stored form holds: the bytes with the field tables read from them, and
    // the body itself. A map built from them later is not counted.
    qsizetype storedFootprint() const;

private:
    std::optional<codec::CheckedDocument> stored_;
    mutable Map map_;
    mutable std::atomic<bool> built_{false};
    mutable std::mutex building_;
};

}  // namespace docdb::detail
