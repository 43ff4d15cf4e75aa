/*
 * Turns a document's field values into byte keys whose plain byte order follows the fields of an
 * index, descending ones reversed. keysOf encodes each field through appendComponent and joins the
 * results; component and successor give the matching bounds for a range over such keys. totalsOf
 * and totalAt write and read the typed numbers that rows carry. The functions share no state, and
 * keysOf does not call check itself, so it relies on an index that has already passed.
 */
#include "docdb/composite_index.h"

#include "docdb/types.h"
#include "docdb/value_codec.h"

#include <QSet>

#include <algorithm>
#include <bit>

namespace docdb::composite {

namespace {

// Bumped whenever the key layout changes, so that stored rows of an older layout are rebuilt.
constexpr int kKeyFormat = 1;

// These words become part of definition's text, so changing one changes the definition of each
// index that uses the mode.
const char* modeName(CompositeIndex::Mode m) {
    switch (m) {
    case CompositeIndex::Mode::Ascending: return "asc";
    case CompositeIndex::Mode::Descending: return "desc";
    case CompositeIndex::Mode::ArrayContains: return "contains";
    }
    return "asc";
}

[[noreturn]] void invalid(const QString& why) { throw Error(Code::InvalidArgument, why); }

}  // namespace

void check(const CompositeIndex& index) {
    if (index.collectionId.isEmpty() || index.collectionId.contains(QLatin1Char('/')))
        invalid(QStringLiteral("A composite index names one collection id"));
    if (index.fields.empty()) invalid(QStringLiteral("A composite index needs at least one field"));
    QSet<QString> seen;
    int contains = 0;
    for (const auto& f : index.fields) {
        if (f.path.isEmpty() || f.path == kDocumentIdField)
            invalid(QStringLiteral("A composite index field needs a document field path"));
        if (seen.contains(f.path)) invalid(QStringLiteral("Field %1 is listed twice in an index").arg(f.path));
        seen.insert(f.path);
        if (f.mode == CompositeIndex::Mode::ArrayContains) ++contains;
    }
    if (contains > 1) invalid(QStringLiteral("A composite index has at most one array-contains field"));
    // Totals have a set of their own, so one path may be both an index field and a total.
    QSet<QString> totals;
    for (const auto& t : index.totals) {
        if (t.isEmpty() || t == kDocumentIdField) invalid(QStringLiteral("A composite index total needs a document field path"));
        if (totals.contains(t)) invalid(QStringLiteral("Total %1 is listed twice in an index").arg(t));
        totals.insert(t);
    }
    if (!index.totals.isEmpty() && contains > 0)
        invalid(QStringLiteral("A composite index with an array-contains field carries no totals"));
}

// Fields are written in index order, so reordering them gives another definition. Example:
// "v1|caisses|boutique.id:asc|date_only:desc".
QString definition(const CompositeIndex& index) {
    QString out = QStringLiteral("v%1|%2").arg(kKeyFormat).arg(index.collectionId);
    for (const auto& f : index.fields) out += QStringLiteral("|%1:%2").arg(f.path, QLatin1String(modeName(f.mode)));
    for (const auto& t : index.totals) out += QStringLiteral("|%1:total").arg(t);
    return out;
}

namespace {

// Zero bytes are counted first so that the buffer is resized once and filled through a raw
// pointer. A 0x00 becomes 0x00 0xFF, which sorts after the 0x00 0x01 ending, so a shorter key
// comes before a longer one that starts with it: 61 gives 61 00 01, and 61 00 gives 61 00 FF 00
// 01.
void appendComponent(QByteArray& out, const QByteArray& sortKey, bool descending) {
    const qsizetype from = out.size();
    const char* p = sortKey.constData();
    const qsizetype n = sortKey.size();
    qsizetype zeros = 0;
    for (qsizetype i = 0; i < n; ++i) zeros += p[i] == '\0';
    out.resize(from + n + zeros + 2);
    char* dst = out.data() + from;
    for (qsizetype i = 0; i < n; ++i) {
        *dst++ = p[i];
        if (p[i] == '\0') *dst++ = char(0xFF);
    }
    *dst++ = '\0';
    *dst++ = char(0x01);
    // Inverts from this component's start only, since out may already hold ascending ones. The
    // ending is inverted too, to FF FE, which puts a longer key before its own prefix.
    if (descending)
        for (char* c = out.data() + from; c != dst; ++c) *c = char(~*c);
}

}  // namespace

QByteArray component(const QByteArray& sortKey, bool descending) {
    QByteArray out;
    out.reserve(sortKey.size() + 4);
    appendComponent(out, sortKey, descending);
    return out;
}

// A trailing 0xFF cannot be raised, so it is dropped and the byte before it goes up by one: 61 FF
// gives 62.
QByteArray successor(QByteArray prefix) {
    while (!prefix.isEmpty() && quint8(prefix.back()) == 0xFF) prefix.chop(1);
    if (!prefix.isEmpty()) prefix.back() = char(quint8(prefix.back()) + 1);
    return prefix;
}

std::vector<QByteArray> keysOf(const CompositeIndex& index, const Map& data) {
    std::vector<const Value*> values;
    values.reserve(index.fields.size());
    for (const auto& f : index.fields) {
        values.push_back(data.findPath(f.path));
        if (!values.back()) return {};
    }
    return keysOf(index, values.data());
}

// values must hold one entry per index field. Components before the array-contains field gather in
// head and later ones in tail, so that each element's component lands in its field's place.
std::vector<QByteArray> keysOf(const CompositeIndex& index, const Value* const* values) {
    QByteArray head;
    const Array* elements = nullptr;  // the array-contains member
    QByteArray tail;                  // the components after it
    for (size_t i = 0; i < index.fields.size(); ++i) {
        const auto& f = index.fields[i];
        const Value* v = values[i];
        if (!v) return {};
        if (f.mode == CompositeIndex::Mode::ArrayContains) {
            if (!v->isArray() || v->toArray().empty()) return {};
            // Relies on check's limit of one array-contains field: a second would replace these
            // elements.
            elements = &v->toArray();
            continue;
        }
        appendComponent(elements ? tail : head, codec::sortKey(*v), f.mode == CompositeIndex::Mode::Descending);
    }
    std::vector<QByteArray> keys;
    if (!elements) {
        keys.push_back(head);
        return keys;
    }
    // A product writes a key per search prefix: each built in one buffer.
    keys.reserve(elements->size());
    for (const auto& e : *elements) {
        const QByteArray element = codec::sortKey(e);
        QByteArray k;
        // Room for the worst case, an element key made of zero bytes that each take two, plus the
        // two ending bytes.
        k.reserve(head.size() + 2 * element.size() + 2 + tail.size());
        k += head;
        appendComponent(k, element, false);
        k += tail;
        keys.push_back(std::move(k));
    }
    // unique drops only neighbours, so equal keys must first be sorted together: 5, 7 and 5 leave
    // two keys.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

bool sameFields(const CompositeIndex& index, const Map& a, const Map& b) {
    for (const auto& f : index.fields) {
        const Value* x = a.findPath(f.path);
        const Value* y = b.findPath(f.path);
        if (!x || !y) {
            // Missing from both is null against null and counts as the same; missing from one is a
            // difference.
            if (x != y) return false;
            continue;
        }
        // A change of type alone counts as a difference, whatever == says of the two values.
        if (x->type() != y->type() || !(*x == *y)) return false;
    }
    return true;
}

QByteArray totalsOf(const CompositeIndex& index, const Map& data) {
    QByteArray out;
    for (const auto& t : index.totals) {
        const Value* v = data.findPath(t);
        if (!v || !v->isNumber()) {
            out.append('-');
            continue;
        }
        // Kept typed: the index key holds 5 and 5.0 alike, a sum must not.
        out.append(v->isInt() ? 'i' : 'r');
        const quint64 bits = v->isInt() ? quint64(v->toInt()) : std::bit_cast<quint64>(v->toDouble());
        // Lowest byte first, whatever the machine's own order: integer 258 is stored as 'i', 02,
        // 01 and six zero bytes.
        for (int i = 0; i < 8; ++i) out.append(char(quint8(bits >> (8 * i))));
    }
    return out;
}

// Entries take one byte or nine, so the walk starts at the first and steps over each one before
// `at`. An `at` past the last total runs out of bytes and gives false. out is written only on
// success.
bool totalAt(const char* data, qsizetype size, qsizetype at, Number* out) {
    qsizetype p = 0;
    for (qsizetype i = 0;; ++i) {
        if (p >= size) return false;
        const char kind = data[p++];
        if (kind == '-') {
            if (i == at) return false;
            continue;
        }
        // Checked for skipped entries as well, so a cut-off number ends the walk before p passes
        // size.
        if (p + 8 > size) return false;
        if (i == at) {
            quint64 bits = 0;
            for (int b = 0; b < 8; ++b) bits |= quint64(quint8(data[p + b])) << (8 * b);
            out->isInt = kind == 'i';
            if (out->isInt) out->i = qint64(bits);
            else out->r = std::bit_cast<double>(bits);
            return true;
        }
        p += 8;
    }
}

}  // namespace docdb::composite
