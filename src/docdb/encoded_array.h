#pragma once

#include "docdb/value.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <mutex>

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
}  // namespace docdb::codec
