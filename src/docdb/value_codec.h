#pragma once

#include "docdb/value.h"

#include <QByteArray>
#include <QStringView>

#include <vector>

namespace docdb::codec {

// How deep values may nest below a document's own fields (a field's value is at depth 1),
// and how large a stored document may be once encoded; writes past either are refused.
inline constexpr int kMaxDepth = 100;
// The levels a message of the document API may add around a document.
inline constexpr int kWireEnvelopeDepth = 8;
inline constexpr qsizetype kMaxDocumentBytes = 1024 * 1024;
// How many fields a document may hold, those of its nested maps counted (not those of maps
// inside arrays, which no field path names): at two index entries a field, within the 40,000
// entries a document may have. A map of a request holds no more keys than that.
inline constexpr int kMaxFields = 20000;
inline constexpr int kMaxMapKeys = kMaxFields;

// Compact tagged binary form of a document: keeps int and real apart, map key order and
// timestamps to the nanosecond. Decoding malformed bytes throws Error("internal").
// Throws Error("invalid-argument") when the encoded form passes kMaxDocumentBytes.
QByteArray encodeDocument(const Map& data);
Map decodeDocument(const QByteArray& bytes);
// A stored document checked as decodeDocument checks it (the same bytes are refused the same
// way), with where each of its own fields stands: a field is read without building the others.
struct CheckedDocument {
    struct Field {
        quint32 key, keySize, value;  // offsets into bytes
    };
    QByteArray bytes;
    std::vector<quint32> keyHashes;  // one per field, in stored order: what a look-up scans
    std::vector<Field> fields;
    bool holdsNaN = false;  // at any depth: the document is then not equal to itself
};
CheckedDocument checkDocument(const QByteArray& bytes);
// The value at a path of a checked document (its segments, the first a field of its own, the
// others keys of nested maps), as decodeDocument would have built it. False when it lacks one.
bool readPath(const CheckedDocument& doc, const QStringView* segments, qsizetype count, Value* out);
// The same for a field of its own, named by its UTF-8 bytes.
bool readField(const CheckedDocument& doc, const char* name, qsizetype size, Value* out);
QByteArray encodeValue(const Value& v);
Value decodeValue(const QByteArray& bytes);
// The same form with field transforms (increments, array unions and removes, server time,
// field deletes) kept as such: what a device sends to the server. Malformed bytes throw
// Error("invalid-argument"), and so do a map of more than kMaxMapKeys keys and a key given twice
// in one map.
QByteArray encodeWire(const Value& v);
Value decodeWire(const QByteArray& bytes);

// Order-preserving key of a value for the index tables: byte-wise comparison of two keys
// follows docdb::compare for scalars. Arrays and maps get only their kind's rank byte, so
// every array (or map) ties with every other and callers sort those exactly themselves.
// A key holds at most kIndexKeyBytes bytes: a longer text or byte string keeps the first
// ones, so it ties with every value of the same prefix (an index row stays within what
// PostgreSQL can index) and the document decides between them.
inline constexpr qsizetype kIndexKeyBytes = 1500;
QByteArray sortKey(const Value& v);
// Whether sortKey(v) orders v exactly: false for arrays, maps and values cut to a prefix.
bool hasExactKey(const Value& v);
// Whether sortKey(v) bounds v, exactly or by its prefix: every value but arrays and maps.
bool hasKey(const Value& v);
// Whether a key may be a prefix shared by several values (a bound on it is inclusive).
inline bool isPrefixKey(const QByteArray& key) { return key.size() >= kIndexKeyBytes; }
// The first key a range within a kind can hold (past NaN for numbers), and the first key past
// the kind: the bounds of a range that stays within one kind.
QByteArray rankStart(Value::Type t);
QByteArray rankEnd(Value::Type t);

}  // namespace docdb::codec
