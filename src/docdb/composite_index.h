#pragma once

#include "docdb/value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace docdb {

// A declared index over several fields of the documents of every collection whose id is
// collectionId (top-level or nested: "produits" also covers "boutiques/b1/produits"). Fields
// come in index order; at most one of them is an array-contains member. A document that lacks
// any of the fields (or whose array-contains member is not a non-empty array) is not in it.
// Its rows may also carry the numbers of a few "totals" fields, typed, so that a count and a
// sum over the documents the index selects are read from the rows alone.
struct CompositeIndex {
    enum class Mode { Ascending, Descending, ArrayContains };
    struct Field {
        QString path;  // dotted
        Mode mode = Mode::Ascending;
    };
    QString collectionId;
    std::vector<Field> fields;
    QStringList totals;  // field paths
};

namespace composite {

// Throws Error("invalid-argument") for an empty index, an empty field path, a field listed
// twice, more than one array-contains member, or totals on an index with one (its rows
// would count a document once per element).
void check(const CompositeIndex& index);

// A stable text naming the index and its key format: what the store records once built.
QString definition(const CompositeIndex& index);

// One key component: the value's sort key made prefix-free (0x00 escaped, 0x00 0x01 ends it)
// so that concatenated components compare field by field; inverted bytes for descending.
QByteArray component(const QByteArray& sortKey, bool descending);
// The first byte string past every string that starts with prefix (empty: no such bound).
QByteArray successor(QByteArray prefix);

// The document's keys in the index: one per distinct element of the array-contains member,
// sorted; none when the document is not in the index.
std::vector<QByteArray> keysOf(const CompositeIndex& index, const Map& data);
// The same from the document's value for each field of the index, in its order (null: the
// document lacks it), for a caller that looked them up once for several indexes.
std::vector<QByteArray> keysOf(const CompositeIndex& index, const Value* const* values);

// Whether two versions of a document hold the same values for every field of the index.
bool sameFields(const CompositeIndex& index, const Map& a, const Map& b);

// The document's totals as its rows carry them (empty when the index has none): per total,
// a kind byte ('i' an integer, 'r' a real, '-' no number) and for a number its 8 bytes.
QByteArray totalsOf(const CompositeIndex& index, const Map& data);
// Reads total `at` of totalsOf's form; false when it holds no number (or the bytes are short).
struct Number {
    bool isInt = false;
    qint64 i = 0;
    double r = 0;
};
bool totalAt(const char* data, qsizetype size, qsizetype at, Number* out);

}  // namespace composite

}  // namespace docdb
