#pragma once

#include "docdb/value.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <mutex>
#include <optional>

namespace docdb::detail {

// An array of a stored document kept as its encoded bytes (a share of the document's, not a
// copy) until something reads it: a page of orders is shown without building their lines and
// payments. Every copy of the value holds this one, and whichever thread reads first decodes
// it, once. The bytes were checked when the document was read, so decoding them cannot fail.
class EncodedArray : public Array {
public:
    EncodedArray(QByteArray document, qsizetype from, qsizetype size, int depth, bool holdsNaN)
        : document_(std::move(document)), from_(from), size_(size), depth_(depth), holdsNaN_(holdsNaN) {}

    // The array as stored: its tag, its count and its elements.
    QByteArrayView bytes() const { return QByteArrayView(document_.constData() + from_, size_); }
    // A NaN among its elements at any depth: the array is then not equal to itself.
    bool holdsNaN() const { return holdsNaN_; }
    // How deep in its document it was read: its elements decode one level below.
    int depth() const { return depth_; }
    const Array& elements();

private:
    QByteArray document_;
    qsizetype from_, size_;
    int depth_;
    bool holdsNaN_;
    std::atomic<bool> decoded_{false};
    std::mutex decoding_;
};

}  // namespace docdb::detail

namespace docdb::codec {
// The elements of an array kept encoded at [from, from + size) of a stored document's bytes.
Array decodeArrayAt(const QByteArray& document, qsizetype from, qsizetype size, int depth);
// An array union (Transform::Kind::ArrayUnion) of texts into an array kept encoded, made from
// its bytes: the stored elements are not built to be compared. nullopt when it does not apply
// (an array built already, or an element to add other than a text).
std::optional<Value> unionEncoded(const Value& previous, const Array& elements);
// Whether an encoded value standing at depth (and what it holds, one level deeper each) nests
// no deeper than maxDepth and holds no timestamp of seconds outside [minSeconds, maxSeconds]:
// what a write's storable check asks, answered without building the values. False too for
// bytes it cannot walk.
bool encodedWithin(QByteArrayView bytes, int depth, int maxDepth, qint64 minSeconds, qint64 maxSeconds);
}  // namespace docdb::codec
