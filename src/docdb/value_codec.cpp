#include "docdb/value_codec.h"

#include "docdb/encoded_array.h"
#include "docdb/types.h"

#include <QHashFunctions>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace docdb::codec {

namespace {

enum Tag : quint8 {
    TNull = 0, TFalse, TTrue, TInt, TDouble, TTimestamp, TString, TBytes, TReference, TArray, TMap,
    TTransform  // the wire form only: never stored
};

void putVarint(QByteArray& out, quint64 v) {
    while (v >= 0x80) {
        out.append(char(quint8(v) | 0x80));
        v >>= 7;
    }
    out.append(char(quint8(v)));
}

quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
qint64 unzigzag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

// Field names and most values are ASCII: those are copied as they stand, without building a
// UTF-8 copy first.
bool isAscii(const QString& s) {
    const ushort* p = s.utf16();
    for (qsizetype i = 0, n = s.size(); i < n; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

void appendAscii(QByteArray& out, const QString& s) {
    const qsizetype at = out.size();
    out.resize(at + s.size());
    char* dst = out.data() + at;
    const ushort* p = s.utf16();
    for (qsizetype i = 0, n = s.size(); i < n; ++i) dst[i] = char(p[i]);
}

void appendUtf8(QByteArray& out, const QString& s) {
    if (isAscii(s)) appendAscii(out, s);
    else out.append(s.toUtf8());
}

void putText(QByteArray& out, const QString& s) {
    if (isAscii(s)) {
        putVarint(out, quint64(s.size()));
        appendAscii(out, s);
        return;
    }
    const QByteArray u = s.toUtf8();
    putVarint(out, quint64(u.size()));
    out.append(u);
}

void put(QByteArray& out, const Value& v, bool wire = false);

void putMap(QByteArray& out, const Map& m, bool wire = false) {
    out.append(char(TMap));
    putVarint(out, quint64(m.size()));
    for (const auto& [k, val] : m) {
        putText(out, k);
        put(out, val, wire);
    }
}

void putTransform(QByteArray& out, const Transform& t) {
    out.append(char(TTransform));
    out.append(char(t.kind));
    switch (t.kind) {
    case Transform::Kind::Increment:
        put(out, t.incrementIsInt ? Value(t.intAmount) : Value(t.realAmount));
        break;
    case Transform::Kind::ArrayUnion:
    case Transform::Kind::ArrayRemove: put(out, Value(t.elements ? *t.elements : Array{})); break;
    case Transform::Kind::ServerTimestamp:
    case Transform::Kind::Delete: break;
    }
}

void put(QByteArray& out, const Value& v, bool wire) {
    switch (v.type()) {
    case Value::Type::Null: out.append(char(TNull)); break;
    case Value::Type::Bool: out.append(char(v.toBool() ? TTrue : TFalse)); break;
    case Value::Type::Int:
        out.append(char(TInt));
        putVarint(out, zigzag(v.toInt()));
        break;
    case Value::Type::Double: {
        out.append(char(TDouble));
        const quint64 bits = std::bit_cast<quint64>(v.toDouble());
        for (int i = 0; i < 8; ++i) out.append(char(quint8(bits >> (8 * i))));
        break;
    }
    case Value::Type::Timestamp:
        out.append(char(TTimestamp));
        putVarint(out, zigzag(v.toTimestamp().seconds));
        putVarint(out, quint64(quint32(v.toTimestamp().nanoseconds)));
        break;
    case Value::Type::String:
        out.append(char(TString));
        putText(out, v.toString());
        break;
    case Value::Type::Bytes: {
        out.append(char(TBytes));
        const QByteArray b = v.toBytes();
        putVarint(out, quint64(b.size()));
        out.append(b);
        break;
    }
    case Value::Type::Reference:
        out.append(char(TReference));
        putText(out, v.toString());
        break;
    case Value::Type::Array:
        if (const detail::EncodedArray* kept = v.encodedArray()) {
            out.append(kept->bytes());
            break;
        }
        out.append(char(TArray));
        putVarint(out, quint64(v.toArray().size()));
        for (const auto& e : v.toArray()) put(out, e, wire);
        break;
    case Value::Type::Map: putMap(out, v.toMap(), wire); break;
    case Value::Type::Transform:
        if (wire) return putTransform(out, v.toTransform());
        throw Error(Code::InvalidArgument, QStringLiteral("A field value cannot be stored as it stands"));
    }
}

// Field names repeat in every document, and so do short texts (a shop's id, a method of
// payment, a product's search prefixes): those of pure ASCII are made once per thread and
// shared, instead of one allocation each time they are read.
// A quick hash of bytes, eight at a time, for the tables below: a collision costs a comparison,
// never a wrong value. high gets every byte's bits or-ed together (0x80 set in one: not ASCII).
quint64 quickHash(const char* p, qsizetype n, quint64* high = nullptr) {
    quint64 h = quint64(n) * 0x9E3779B97F4A7C15ull;
    quint64 bits = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        bits |= w;
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    }
    if (i < n) {
        quint64 w = 0;
        std::memcpy(&w, p + i, size_t(n - i));
        bits |= w;
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    }
    if (high) *high = bits;
    return h ^ (h >> 29);
}

// A cheaper hash for a document's own field names, which a look-up compares anyway: the
// first and last bytes and the length (the names of one kind of document differ there).
inline quint64 nameHash(const char* p, qsizetype n) {
    quint64 a = 0, b = 0;
    if (n >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
    } else if (n >= 4) {
        quint32 x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + n - 4, 4);
        a = x;
        b = y;
    } else if (n > 0) {
        a = quint64(quint8(p[0])) | quint64(quint8(p[n / 2])) << 8 | quint64(quint8(p[n - 1])) << 16;
    }
    const quint64 h = (a ^ (b * 0x9E3779B97F4A7C15ull) ^ quint64(n)) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
}

class Texts {
public:
    static constexpr qsizetype kLongest = 24;

    // hash gets the bytes' quick hash; keyHash, when given, the text's Map::keyHash() if the
    // table holds the text: a field name keeps it rather than have every map it is read into
    // hash it again.
    QString get(const char* p, qsizetype n, quint64* hash, std::optional<size_t>* keyHash = nullptr) {
        // Eight bytes at a time: a page of products holds hundreds of search prefixes.
        quint64 high = 0;
        const quint64 h = *hash = quickHash(p, n, &high);
        if (high & 0x8080808080808080ull) return QString::fromUtf8(p, n);
        Slot& slot = slots_[h & (kSlots - 1)];
        if (slot.size != n || std::memcmp(slot.bytes, p, size_t(n)) != 0) {
            slot.text = QString::fromLatin1(p, n);
            slot.size = qint8(n);
            std::memcpy(slot.bytes, p, size_t(n));
            slot.hashed = false;
        }
        if (keyHash) {
            // Qt's seed may be set again (QHashSeed::setDeterministicGlobalSeed()): the hash
            // kept is that of the seed it was made with.
            const size_t seed = QHashSeed::globalSeed();
            if (!slot.hashed || slot.seed != seed) {
                slot.keyHash = Map::keyHash(slot.text);
                slot.seed = seed;
                slot.hashed = true;
            }
            *keyHash = slot.keyHash;
        }
        return slot.text;
    }

private:
    static constexpr size_t kSlots = 2048;
    struct Slot {
        QString text;
        qint8 size = -1;
        bool hashed = false;
        char bytes[kLongest];
        size_t keyHash = 0, seed = 0;
    };
    Slot slots_[kSlots];
};

// A nested map seen again with the same bytes (the shop's and the cashier's copies in every
// order of a shop) is shared rather than built again: a value is only changed through
// mapRef(), which copies a shared map first. A map is kept from its second sight, so that the
// many seen once (a line's product) cost a hash and no copy.
class SharedMaps {
public:
    static constexpr qsizetype kShortest = 48;
    static constexpr qsizetype kLongest = 16 * 1024;
    static constexpr int kDeepest = 2;

    const Value* find(size_t hash, const char* p, qsizetype n, int depth) {
        const size_t at = hash & (kSlots - 1);
        const Slot& s = slots_[at];
        if (s.hash != hash || s.bytes.size() != n || std::memcmp(s.bytes.constData(), p, size_t(n)) != 0) return nullptr;
        if (depth > s.depth) slots_[at].depth = depth;
        return &s.map;
    }
    void offer(size_t hash, const char* p, qsizetype n, int depth, const Value& map) {
        Slot& s = slots_[hash & (kSlots - 1)];
        if (s.hash == hash && s.bytes.isEmpty()) {
            s.bytes = QByteArray(p, n);
            s.map = map;
            s.depth = depth;
            return;
        }
        s.hash = hash;
        s.bytes.clear();
        s.map = Value();
    }

    // The map a field's name was last seen with, when the bytes at p, within n, begin with it:
    // the shop's copy in the next order of the shop is one comparison of its bytes, not a walk
    // to find its end and a hash. A map's form ends where its bytes say, so bytes that begin
    // with a map checked before are that map. *size gets its length.
    const Value* lastUnder(quint64 field, const char* p, qsizetype n, int depth, qsizetype* size) const {
        const Slot& s = slots_[lastUnder_[field & (kFields - 1)]];
        const qsizetype m = s.bytes.size();
        if (m == 0 || m > n || depth > s.depth || std::memcmp(s.bytes.constData(), p, size_t(m)) != 0) return nullptr;
        *size = m;
        return &s.map;
    }
    void seenUnder(quint64 field, size_t hash) { lastUnder_[field & (kFields - 1)] = quint8(hash & (kSlots - 1)); }

private:
    static constexpr size_t kSlots = 256;
    static constexpr size_t kFields = 64;
    struct Slot {
        size_t hash = 0;
        QByteArray bytes;
        Value map;
        int depth = 0;  // the deepest its bytes were checked at: they pass the bound there and above
    };
    Slot slots_[kSlots];
    quint8 lastUnder_[kFields] = {};
};

// A document's own field holding a map seen with the same bytes in the document checked before
// under the same name (the shop's and the cashier's copies in every order of a shop): one
// comparison of its bytes rather than a walk through them. Bytes that begin with a map checked
// before are that map, since a map's form says where it ends.
class CheckedMaps {
public:
    static constexpr qsizetype kShortest = 48;
    static constexpr qsizetype kLongest = 16 * 1024;

    // The size of the map the bytes at p begin with, 0 if not known; *nan whether it holds a NaN.
    qsizetype known(quint64 field, const char* p, qsizetype n, bool* nan) const {
        const Slot& s = slots_[field & (kSlots - 1)];
        const qsizetype m = s.bytes.size();
        if (!m || m > n || std::memcmp(s.bytes.constData(), p, size_t(m)) != 0) return 0;
        *nan = s.nan;
        return m;
    }
    void seen(quint64 field, const char* p, qsizetype n, bool nan) {
        if (n < kShortest || n > kLongest) return;
        Slot& s = slots_[field & (kSlots - 1)];
        s.bytes = QByteArray(p, n);
        s.nan = nan;
    }

private:
    static constexpr size_t kSlots = 64;
    struct Slot {
        QByteArray bytes;
        bool nan = false;
    };
    Slot slots_[kSlots];
};

// How deep below a stored document's fields an array is still kept encoded (a line's product's
// search prefixes are at 4). Each such level walks the bytes below it once more.
constexpr int kEncodedDeepest = 4;
// A document past this size shares its bytes with none of the maps the table of repeated maps keeps.
constexpr qsizetype kSharedFromLargest = 64 * 1024;

struct Reader {
    const char* p;
    const char* end;
    bool wire = false;
    int maxDepth = kMaxDepth;
    Texts* texts = nullptr;
    SharedMaps* shared = nullptr;  // stored documents only: a request's maps are checked as they are read
    CheckedMaps* checked = nullptr;  // checkDocument: its own fields' maps seen before are not walked again
    // A stored document's bytes: set, its arrays below the top are kept encoded until read.
    const QByteArray* document = nullptr;
    bool sawNaN = false;  // skip() met a NaN
    // The quick hash of the last field name read: which map the table of repeated maps tries
    // first. Only a hint: a stale one costs a comparison.
    quint64 field = 0;

    [[noreturn]] void bad() const {
        if (wire) throw Error(Code::InvalidArgument, QStringLiteral("Malformed request"));
        throw Error(Code::Internal, QStringLiteral("Stored document is damaged"));
    }
    quint8 byte() {
        if (p >= end) bad();
        return quint8(*p++);
    }
    quint64 varint() {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        bad();
    }
    QByteArray raw() {
        const quint64 n = varint();
        if (n > quint64(end - p)) bad();
        QByteArray b(p, qsizetype(n));
        p += n;
        return b;
    }
    // keyHash gets the text's Map::keyHash() when the table of short texts keeps it.
    QString text(std::optional<size_t>* keyHash = nullptr) {
        const quint64 n = varint();
        if (n > quint64(end - p)) bad();
        QString s = texts && n <= quint64(Texts::kLongest) ? texts->get(p, qsizetype(n), &field, keyHash)
                                                            : QString::fromUtf8(p, qsizetype(n));
        p += n;
        return s;
    }
    void skipBytes() {
        const quint64 n = varint();
        if (n > quint64(end - p)) bad();
        p += n;
    }
    // Past one value without building it, as far as value() would read.
    void skip(int depth) {
        if (depth > maxDepth) bad();
        switch (byte()) {
        case TNull:
        case TFalse:
        case TTrue: return;
        case TInt: varint(); return;
        case TDouble: {
            if (end - p < 8) bad();
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i) bits |= quint64(quint8(p[i])) << (8 * i);
            if (std::isnan(std::bit_cast<double>(bits))) sawNaN = true;
            p += 8;
            return;
        }
        case TTimestamp:
            // As value() reads it: what skip() passes, value() reads without fault.
            varint();
            if (varint() >= 1000000000ull) bad();
            return;
        case TString:
        case TBytes:
        case TReference: return skipBytes();
        case TArray: {
            const quint64 n = varint();
            if (n > quint64(end - p)) bad();
            for (quint64 i = 0; i < n; ++i) skip(depth + 1);
            return;
        }
        case TMap: {
            // Only a document's own fields: field then names the map's own key.
            if (!checked || depth != 1) return skipMap(depth);
            const char* from = p;
            bool nan = false;
            if (const qsizetype n = checked->known(field, from, end - from, &nan)) {
                p += n;
                sawNaN = sawNaN || nan;
                return;
            }
            const bool before = sawNaN;
            sawNaN = false;
            skipMap(depth);
            checked->seen(field, from, p - from, sawNaN);
            sawNaN = sawNaN || before;
            return;
        }
        default: bad();
        }
    }
    void skipMap(int depth) {
        const quint64 n = varint();
        if (n > quint64(end - p)) bad();
        for (quint64 i = 0; i < n; ++i) {
            skipBytes();
            skip(depth + 1);
        }
    }
    Value nestedMap(int depth) {
        // Near the top only, so that finding a map's end reads a document at most twice more.
        if (!shared || depth > SharedMaps::kDeepest) return Value(map(depth));
        const char* from = p;
        qsizetype known = 0;
        if (const Value* last = shared->lastUnder(field, from, end - from, depth, &known)) {
            p += known;
            return *last;
        }
        const quint64 under = field;
        skipMap(depth);
        const qsizetype n = p - from;
        if (n < SharedMaps::kShortest || n > SharedMaps::kLongest) {
            p = from;
            return Value(map(depth));
        }
        const size_t hash = size_t(quickHash(from, n));
        if (const Value* seen = shared->find(hash, from, n, depth)) {
            shared->seenUnder(under, hash);
            return *seen;
        }
        p = from;
        Value v(document && document->size() > kSharedFromLargest ? Value(ownMap(depth, n)) : Value(map(depth)));
        shared->offer(hash, from, n, depth, v);
        return v;
    }
    // A map the table may keep, read from a copy of its own bytes: its arrays kept encoded would
    // otherwise hold the whole of a large document for as long as the table keeps the map.
    Map ownMap(int depth, qsizetype n) {
        const QByteArray own(p, n);
        Reader r = *this;
        r.p = own.constData();
        r.end = own.constData() + n;
        r.document = &own;
        Map m = r.map(depth);
        p += n;
        return m;
    }
    Map map(int depth) {
        const quint64 n = varint();
        if (n > quint64(end - p)) bad();
        if (wire && n > quint64(kMaxMapKeys))
            throw Error(Code::InvalidArgument,
                        QStringLiteral("A map holds at most %1 keys, this one %2").arg(kMaxMapKeys).arg(n));
        Map m;
        m.reserve(qsizetype(n));
        for (quint64 i = 0; i < n; ++i) {
            std::optional<size_t> hash;
            QString k = text(&hash);
            // A request saying one key twice would be read one way by the checks and stored
            // another. A stored record was written from a Map, so each key stands once; a
            // damaged one with a repeated key still reads (its first value wins).
            if (wire && m.contains(k))
                throw Error(Code::InvalidArgument,
                            QStringLiteral("Malformed request: the key \"%1\" is given twice in one map").arg(k.left(64)));
            if (hash) m.appendUnique(std::move(k), *hash, value(depth + 1));
            else m.appendUnique(std::move(k), value(depth + 1));
        }
        return m;
    }
    Value value(int depth) {
        if (depth > maxDepth) bad();
        switch (byte()) {
        case TNull: return Value();
        case TFalse: return Value(false);
        case TTrue: return Value(true);
        case TInt: return Value(qint64(unzigzag(varint())));
        case TDouble: {
            if (end - p < 8) bad();
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i) bits |= quint64(quint8(p[i])) << (8 * i);
            p += 8;
            return Value(std::bit_cast<double>(bits));
        }
        case TTimestamp: {
            const qint64 s = unzigzag(varint());
            const quint64 ns = varint();
            if (ns >= 1000000000ull) bad();
            return Value(Timestamp{s, qint32(ns)});
        }
        case TString: return Value(text());
        case TBytes: return Value(raw());
        case TReference: return Value::reference(text());
        case TArray:
            if (document && depth >= 1 && depth <= kEncodedDeepest) return encodedArray(depth);
            return Value(array(depth));
        case TMap: return nestedMap(depth);
        case TTransform:
            if (!wire) bad();
            return transform(depth);
        default: bad();
        }
    }
    Array array(int depth) {
        const quint64 n = varint();
        if (n > quint64(end - p)) bad();
        Array a;
        a.reserve(size_t(n));
        for (quint64 i = 0; i < n; ++i) a.push_back(value(depth + 1));
        return a;
    }
    // Walked to its end rather than built: a damaged array still makes its document damaged
    // when it is read, as if it had been decoded.
    Value encodedArray(int depth) {
        const char* from = p - 1;
        const quint64 n = varint();
        if (n > quint64(end - p)) bad();
        if (n == 0) return Value(Array{});
        const bool sawBefore = sawNaN;
        sawNaN = false;
        for (quint64 i = 0; i < n; ++i) skip(depth + 1);
        Value v(std::make_shared<detail::EncodedArray>(*document, from - document->constData(), p - from, depth, sawNaN));
        sawNaN = sawNaN || sawBefore;
        return v;
    }
    Value transform(int depth) {
        const quint8 kind = byte();
        switch (Transform::Kind(kind)) {
        case Transform::Kind::ServerTimestamp: return FieldValue::serverTimestamp();
        case Transform::Kind::Delete: return FieldValue::deleteField();
        case Transform::Kind::Increment: {
            const Value by = value(depth + 1);
            if (by.isInt()) return FieldValue::increment(by.toInt());
            if (by.isDouble()) return FieldValue::increment(by.toDouble());
            bad();
        }
        case Transform::Kind::ArrayUnion:
        case Transform::Kind::ArrayRemove: {
            const Value elements = value(depth + 1);
            if (!elements.isArray()) bad();
            return Transform::Kind(kind) == Transform::Kind::ArrayUnion ? FieldValue::arrayUnion(elements.toArray())
                                                                         : FieldValue::arrayRemove(elements.toArray());
        }
        }
        bad();
    }
};

Texts& threadTexts() {
    thread_local Texts texts;
    return texts;
}

SharedMaps& threadSharedMaps() {
    thread_local SharedMaps maps;
    return maps;
}

CheckedMaps& threadCheckedMaps() {
    thread_local CheckedMaps maps;
    return maps;
}

void putBigEndian(QByteArray& out, quint64 v, int bytes) {
    char b[8];
    for (int i = 0; i < bytes; ++i) b[i] = char(quint8(v >> (8 * (bytes - 1 - i))));
    out.append(b, bytes);
}

// Doubles as unsigned integers whose order is the numeric order; NaN below everything.
quint64 orderedDouble(double d) {
    if (std::isnan(d)) return 0;
    if (d == 0) d = 0.0;  // -0 and +0 are one number
    const quint64 bits = std::bit_cast<quint64>(d);
    return (bits & (quint64(1) << 63)) ? ~bits : (bits | (quint64(1) << 63));
}

}  // namespace

QByteArray encodeDocument(const Map& data) {
    QByteArray out;
    out.reserve(256);
    putMap(out, data);
    if (out.size() > kMaxDocumentBytes)
        throw Error(Code::InvalidArgument, QStringLiteral("A document holds at most %1 bytes encoded, this one %2")
                                               .arg(kMaxDocumentBytes)
                                               .arg(out.size()));
    return out;
}

Map decodeDocument(const QByteArray& bytes) {
    // The arrays kept encoded share these bytes: raw data, which may not outlive them, is copied.
    QByteArray held = bytes;
    if (!held.data_ptr().isMutable()) held.detach();
    Reader r{held.constData(), held.constData() + held.size()};
    r.texts = &threadTexts();
    r.shared = &threadSharedMaps();
    r.document = &held;
    if (r.byte() != TMap) r.bad();
    Map m = r.map(0);
    if (r.p != r.end) r.bad();
    return m;
}

namespace {

// Walks a value's bytes for what the storable check asks of it once decoded: false at the
// first value past maxDepth or timestamp out of [minSeconds, maxSeconds].
struct WithinWalk {
    Reader& r;
    int maxDepth;
    qint64 minSeconds, maxSeconds;

    bool value(int depth) {
        if (depth > maxDepth) return false;
        switch (r.byte()) {
        case TNull:
        case TFalse:
        case TTrue: return true;
        case TInt: r.varint(); return true;
        case TDouble:
            if (r.end - r.p < 8) r.bad();
            r.p += 8;
            return true;
        case TTimestamp: {
            const qint64 seconds = unzigzag(r.varint());
            return r.varint() < 1000000000ull && seconds >= minSeconds && seconds <= maxSeconds;
        }
        case TString:
        case TBytes:
        case TReference: r.skipBytes(); return true;
        case TArray: {
            const quint64 n = r.varint();
            if (n > quint64(r.end - r.p)) r.bad();
            for (quint64 i = 0; i < n; ++i)
                if (!value(depth + 1)) return false;
            return true;
        }
        case TMap: {
            const quint64 n = r.varint();
            if (n > quint64(r.end - r.p)) r.bad();
            for (quint64 i = 0; i < n; ++i) {
                r.skipBytes();
                if (!value(depth + 1)) return false;
            }
            return true;
        }
        default: return false;
        }
    }
};

}  // namespace

bool encodedWithin(QByteArrayView bytes, int depth, int maxDepth, qint64 minSeconds, qint64 maxSeconds) {
    Reader r{bytes.data(), bytes.data() + bytes.size()};
    WithinWalk walk{r, maxDepth, minSeconds, maxSeconds};
    try {
        return walk.value(depth) && r.p == r.end;
    } catch (const Error&) {
        return false;
    }
}

std::optional<Value> unionEncoded(const Value& previous, const Array& elements) {
    const detail::EncodedArray* kept = previous.encodedArray();
    if (!kept) return std::nullopt;
    // Texts only: one equals a stored element exactly when their stored forms are the same bytes.
    std::vector<QByteArray> wanted;
    wanted.reserve(elements.size());
    for (const auto& e : elements) {
        if (!e.isString()) return std::nullopt;
        const QString s = e.toString();
        if (!s.isValidUtf16()) return std::nullopt;
        QByteArray one;
        one.append(char(TString));
        putText(one, s);
        wanted.push_back(std::move(one));
    }
    const QByteArrayView bytes = kept->bytes();
    Reader r{bytes.data(), bytes.data() + bytes.size()};
    std::vector<QByteArrayView> texts;  // the stored elements that are texts, tag included
    quint64 n = 0;
    qsizetype elementsFrom = 0;
    try {
        if (r.byte() != TArray) return std::nullopt;
        n = r.varint();
        if (n > quint64(r.end - r.p)) return std::nullopt;
        elementsFrom = r.p - bytes.data();
        for (quint64 i = 0; i < n; ++i) {
            const char* from = r.p;
            r.skip(1);
            if (quint8(*from) == TString) texts.emplace_back(from, r.p - from);
        }
    } catch (const Error&) {
        return std::nullopt;
    }
    if (r.p != r.end) return std::nullopt;
    QByteArray added;
    quint64 count = n;
    for (const auto& w : wanted) {
        const auto same = [&](QByteArrayView t) { return t == QByteArrayView(w); };
        if (std::any_of(texts.begin(), texts.end(), same)) continue;
        texts.emplace_back(w);  // an element given twice is added once
        added.append(w);
        ++count;
    }
    if (count == n) return previous;
    QByteArray out;
    out.reserve(bytes.size() + added.size() + 10);
    out.append(char(TArray));
    putVarint(out, count);
    out.append(bytes.data() + elementsFrom, bytes.size() - elementsFrom);
    out.append(added);
    const qsizetype size = out.size();
    return Value(std::make_shared<detail::EncodedArray>(std::move(out), 0, size, kept->depth(), kept->holdsNaN()));
}

Array decodeArrayAt(const QByteArray& document, qsizetype from, qsizetype size, int depth) {
    Reader r{document.constData() + from, document.constData() + from + size};
    r.texts = &threadTexts();
    r.shared = &threadSharedMaps();
    r.document = &document;
    r.byte();  // the tag
    return r.array(depth);
}

namespace {

// A name's UTF-8 bytes, kept on the stack when it is short ASCII (the field names of queries).
struct NameBytes {
    explicit NameBytes(QStringView s) {
        if (s.size() <= qsizetype(sizeof small)) {
            qsizetype i = 0;
            for (; i < s.size() && s[i].unicode() < 0x80; ++i) small[i] = char(s[i].unicode());
            if (i == s.size()) {
                p = small;
                n = i;
                return;
            }
        }
        big = s.toUtf8();
        p = big.constData();
        n = big.size();
    }
    bool is(const char* bytes, quint64 size) const { return qsizetype(size) == n && std::memcmp(bytes, p, size_t(n)) == 0; }

    char small[64];
    QByteArray big;
    const char* p = nullptr;
    qsizetype n = 0;
};

}  // namespace

CheckedDocument checkDocument(const QByteArray& bytes) {
    CheckedDocument d;
    d.bytes = bytes;
    // The values read from it later share these bytes: raw data, which may not outlive them, is copied.
    if (!d.bytes.data_ptr().isMutable()) d.bytes.detach();
    const char* base = d.bytes.constData();
    Reader r{base, base + d.bytes.size()};
    r.checked = &threadCheckedMaps();
    if (r.byte() != TMap) r.bad();
    const quint64 n = r.varint();
    if (n > quint64(r.end - r.p)) r.bad();
    d.fields.reserve(size_t(n));
    d.keyHashes.reserve(size_t(n));
    for (quint64 i = 0; i < n; ++i) {
        const quint64 size = r.varint();
        if (size > quint64(r.end - r.p)) r.bad();
        const char* key = r.p;
        r.p += size;
        r.field = nameHash(key, qsizetype(size));
        d.keyHashes.push_back(quint32(r.field));
        d.fields.push_back({quint32(key - base), quint32(size), quint32(r.p - base)});
        // What a field's value() would refuse, skip() refuses: the document reads whole later.
        // Most fields are scalars, passed here without a call.
        if (r.p >= r.end) r.bad();
        switch (quint8(*r.p)) {
        case TNull:
        case TFalse:
        case TTrue: ++r.p; break;
        case TInt:
            ++r.p;
            r.varint();
            break;
        case TString:
        case TBytes:
        case TReference:
            ++r.p;
            r.skipBytes();
            break;
        default: r.skip(1);
        }
    }
    if (r.p != r.end) r.bad();
    d.holdsNaN = r.sawNaN;
    return d;
}

namespace {

// Where a document's own field of that name stands among its fields, or -1.
qsizetype fieldAt(const CheckedDocument& doc, const char* name, qsizetype size) {
    const quint32 hash = quint32(nameHash(name, size));
    const char* base = doc.bytes.constData();
    const quint32* hashes = doc.keyHashes.data();
    // A repeated name is found where it first stands, as a decoded map finds it.
    for (size_t i = 0, n = doc.fields.size(); i < n; ++i)
        if (hashes[i] == hash && doc.fields[i].keySize == quint64(size) &&
            std::memcmp(base + doc.fields[i].key, name, size_t(size)) == 0)
            return qsizetype(i);
    return -1;
}

Reader fieldReader(const CheckedDocument& doc, qsizetype at) {
    const char* base = doc.bytes.constData();
    Reader r{base + doc.fields[size_t(at)].value, base + doc.bytes.size()};
    r.texts = &threadTexts();
    r.shared = &threadSharedMaps();
    r.document = &doc.bytes;
    return r;
}

// The table of repeated maps is keyed by the name a map is read under.
void readUnder(Reader& r, const char* name, qsizetype size) {
    if (quint8(*r.p) == TMap) r.field = quickHash(name, size);
}

}  // namespace

bool readField(const CheckedDocument& doc, const char* name, qsizetype size, Value* out) {
    const qsizetype at = fieldAt(doc, name, size);
    if (at < 0) return false;
    Reader r = fieldReader(doc, at);
    readUnder(r, name, size);
    *out = r.value(1);
    return true;
}

bool readPath(const CheckedDocument& doc, const QStringView* segments, qsizetype count, Value* out) {
    if (count <= 0) return false;
    const NameBytes first(segments[0]);
    const qsizetype at = fieldAt(doc, first.p, first.n);
    if (at < 0) return false;
    Reader r = fieldReader(doc, at);
    readUnder(r, first.p, first.n);
    int depth = 1;
    for (qsizetype s = 1; s < count; ++s, ++depth) {
        if (r.byte() != TMap) return false;
        const NameBytes segment(segments[s]);
        const quint64 n = r.varint();
        bool found = false;
        for (quint64 k = 0; k < n && !found; ++k) {
            const quint64 size = r.varint();
            found = segment.is(r.p, size);
            r.p += size;
            if (found) readUnder(r, segment.p, segment.n);
            else r.skip(depth + 1);
        }
        if (!found) return false;
    }
    *out = r.value(depth);
    return true;
}

QByteArray encodeValue(const Value& v) {
    QByteArray out;
    put(out, v);
    return out;
}

Value decodeValue(const QByteArray& bytes) {
    Reader r{bytes.constData(), bytes.constData() + bytes.size()};
    r.texts = &threadTexts();
    r.shared = &threadSharedMaps();
    Value v = r.value(0);
    if (r.p != r.end) r.bad();
    return v;
}

QByteArray encodeWire(const Value& v) {
    QByteArray out;
    put(out, v, true);
    return out;
}

Value decodeWire(const QByteArray& bytes) {
    // A message wraps documents in a few levels of its own; the documents' depth is checked
    // where they are stored.
    Reader r{bytes.constData(), bytes.constData() + bytes.size(), true, kMaxDepth + kWireEnvelopeDepth};
    r.texts = &threadTexts();
    Value v = r.value(0);
    if (r.p != r.end) r.bad();
    return v;
}

QByteArray sortKey(const Value& v) {
    QByteArray out;
    // One allocation: a rank byte and at most sixteen more, or an ASCII text's bytes.
    out.reserve(v.isString() || v.isReference() ? 1 + std::min<qsizetype>(v.toString().size(), kIndexKeyBytes) : 17);
    out.append(char(typeOrder(v.type())));
    switch (v.type()) {
    case Value::Type::Null: break;
    case Value::Type::Bool: out.append(char(v.toBool() ? 1 : 0)); break;
    case Value::Type::Int:
    case Value::Type::Double: {
        // The nearest double first, then how far an integer lies from it, so that integers
        // beyond 2^53 keep their exact order and 5 and 5.0 share one key.
        const double d = v.toDouble();
        putBigEndian(out, orderedDouble(d), 8);
        qint64 rest = 0;
        if (v.isInt() && std::abs(d) < 9.2e18) rest = v.toInt() - qint64(d);
        putBigEndian(out, quint64(rest) ^ (quint64(1) << 63), 8);
        break;
    }
    case Value::Type::Timestamp:
        putBigEndian(out, quint64(v.toTimestamp().seconds) ^ (quint64(1) << 63), 8);
        putBigEndian(out, quint64(quint32(v.toTimestamp().nanoseconds)), 4);
        break;
    case Value::Type::String:
    case Value::Type::Reference: {
        // Each UTF-16 unit gives at least a byte, and only the last of these may be half a
        // pair: the prefix's bytes are those of the whole text.
        const QString& s = v.toString();
        appendUtf8(out, s.size() > kIndexKeyBytes ? s.left(kIndexKeyBytes) : s);
        break;
    }
    case Value::Type::Bytes: out.append(v.toBytes().left(kIndexKeyBytes)); break;
    case Value::Type::Array:
    case Value::Type::Map:
    case Value::Type::Transform: break;
    }
    out.truncate(kIndexKeyBytes);
    return out;
}

bool hasKey(const Value& v) { return !(v.isArray() || v.isMap() || v.isTransform()); }

bool hasExactKey(const Value& v) {
    if (!hasKey(v)) return false;
    // The rank byte comes first: the value's own bytes must stay under the bound.
    constexpr qsizetype kRoom = kIndexKeyBytes - 1;
    if (v.isBytes()) return v.toBytes().size() < kRoom;
    if (!v.isString() && !v.isReference()) return true;
    const QString& s = v.toString();
    if (s.size() >= kRoom) return false;
    return (isAscii(s) ? s.size() : s.toUtf8().size()) < kRoom;
}

QByteArray rankStart(Value::Type t) {
    // NaN keys come first among numbers, and no range holds NaN.
    if (t == Value::Type::Int || t == Value::Type::Double) return sortKey(Value(-std::numeric_limits<double>::infinity()));
    return QByteArray(1, char(typeOrder(t)));
}
QByteArray rankEnd(Value::Type t) { return QByteArray(1, char(typeOrder(t) + 1)); }

}  // namespace docdb::codec
