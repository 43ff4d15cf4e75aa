/*
 * Turns a list of keys and values into compact JSON and back. encode wraps values in tagged arrays
 * through encodeValue, which recurses through lists and maps; decode parses the text, checks the
 * format name and version, and hands the entries to decodeMap and decodeValue, which mirror that
 * recursion. The two sides share no state, just the tag letters, so a change to one needs the same
 * change to the other. bad() throws on a shape the decoder refuses, so a caller gets a full list
 * or none.
 */
#include "platform/key_value_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform::kvcodec {

namespace {
const QString kFormat = QStringLiteral("dorvik-kv");
constexpr int kVersion = 1;

[[noreturn]] void bad(const char* why) { throw std::runtime_error(std::string("Local store file: ") + why); }

QJsonValue tagged(const char* tag, const QJsonValue& v) { return QJsonArray{QString::fromLatin1(tag), v}; }

QJsonValue encodeValue(const docdb::Value& v);

// A list of pairs rather than a JSON object, because QJsonObject sorts its keys and would lose the
// map's order.
QJsonArray encodeEntries(const docdb::Map& m) {
    QJsonArray out;
    for (const auto& [k, val] : m) out.append(QJsonArray{k, encodeValue(val)});
    return out;
}

QJsonValue encodeValue(const docdb::Value& v) {
    using T = docdb::Value::Type;
    switch (v.type()) {
    case T::Null:
    case T::Transform: return QJsonValue::Null;  // write-time instructions are not data
    case T::Bool: return v.toBool();
    // As text, since a JSON number read as a double would turn 9007199254740993 into
    // 9007199254740992.
    case T::Int: return tagged("i", QString::number(v.toInt()));
    case T::Double: {
        const double d = v.toDouble();
        // JSON has no notation for NaN or the infinities, and Qt would write them as null, so they
        // go out as words.
        if (std::isnan(d)) return tagged("d", QStringLiteral("nan"));
        if (std::isinf(d)) return tagged("d", d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
        return tagged("d", d);
    }
    case T::Timestamp: {
        const auto t = v.toTimestamp();
        return QJsonArray{QStringLiteral("t"), QString::number(t.seconds), t.nanoseconds};
    }
    case T::String: return tagged("s", v.toString());
    case T::Bytes: return tagged("y", QString::fromLatin1(v.toBytes().toBase64()));
    case T::Reference: return tagged("r", v.toString());
    case T::Array: {
        QJsonArray a;
        for (const auto& e : v.toArray()) a.append(encodeValue(e));
        return tagged("a", a);
    }
    case T::Map: return tagged("m", encodeEntries(v.toMap()));
    }
    return QJsonValue::Null;
}

// toString gives an empty string for anything that is not one, which fails the conversion too; a
// number outside 64 bits also leaves ok false.
qint64 parseInt(const QJsonValue& j) {
    bool ok = false;
    const qint64 n = j.toString().toLongLong(&ok);
    if (!j.isString() || !ok) bad("bad integer");
    return n;
}

docdb::Value decodeValue(const QJsonValue& j);

docdb::Map decodeMap(const QJsonValue& j) {
    if (!j.isArray()) bad("bad map");
    docdb::Map m;
    for (const auto& e : j.toArray()) {
        const QJsonArray pair = e.toArray();
        // toArray yields an empty array for a non-array, so pair is usable before this check, and
        // the size is tested before pair[0] is looked at.
        if (!e.isArray() || pair.size() != 2 || !pair[0].isString()) bad("bad map entry");
        m.insert(pair[0].toString(), decodeValue(pair[1]));
    }
    return m;
}

docdb::Value decodeValue(const QJsonValue& j) {
    if (j.isNull()) return docdb::Value();
    if (j.isBool()) return docdb::Value(j.toBool());
    if (!j.isArray()) bad("untagged value");
    const QJsonArray a = j.toArray();
    // Two is the least size, not the exact one: a timestamp has three elements and checks that
    // itself.
    if (a.size() < 2 || !a[0].isString()) bad("bad tag");
    const QString tag = a[0].toString();
    const QJsonValue body = a[1];
    if (tag == QLatin1String("i")) return docdb::Value(parseInt(body));
    if (tag == QLatin1String("d")) {
        if (body.isDouble()) return docdb::Value(body.toDouble());
        const QString s = body.toString();
        if (s == QLatin1String("nan")) return docdb::Value(std::numeric_limits<double>::quiet_NaN());
        if (s == QLatin1String("inf")) return docdb::Value(std::numeric_limits<double>::infinity());
        if (s == QLatin1String("-inf")) return docdb::Value(-std::numeric_limits<double>::infinity());
        bad("bad real");
    }
    if (tag == QLatin1String("t")) {
        if (a.size() != 3 || !a[2].isDouble()) bad("bad timestamp");
        return docdb::Value(docdb::Timestamp{parseInt(body), qint32(a[2].toInt())});
    }
    // One check for the three text tags, because toString below would turn a wrong type into an
    // empty string without an error.
    if (!body.isString() && (tag == QLatin1String("s") || tag == QLatin1String("y") || tag == QLatin1String("r")))
        bad("bad text");
    if (tag == QLatin1String("s")) return docdb::Value(body.toString());
    if (tag == QLatin1String("y")) return docdb::Value(QByteArray::fromBase64(body.toString().toLatin1()));
    if (tag == QLatin1String("r")) return docdb::Value::reference(body.toString());
    if (tag == QLatin1String("a")) {
        if (!body.isArray()) bad("bad list");
        docdb::Array out;
        for (const auto& e : body.toArray()) out.push_back(decodeValue(e));
        return docdb::Value(std::move(out));
    }
    if (tag == QLatin1String("m")) return docdb::Value(decodeMap(body));
    bad("unknown tag");
}
}  // namespace

QByteArray encode(const Entries& entries) {
    QJsonArray list;
    for (const auto& [k, v] : entries) list.append(QJsonArray{k, encodeValue(v)});
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("version"), kVersion);
    root.insert(QStringLiteral("entries"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

Entries decode(const QByteArray& bytes) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) bad("not a JSON object");
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormat) bad("unknown format");
    if (root.value(QStringLiteral("version")).toInt() != kVersion) bad("unknown version");
    // The entries have the shape of an encoded map, so decodeMap reads them; a missing list is not
    // an array and is refused there.
    const docdb::Map m = decodeMap(root.value(QStringLiteral("entries")));
    Entries out;
    out.reserve(size_t(m.size()));
    for (const auto& e : m) out.push_back(e);
    return out;
}

}  // namespace platform::kvcodec
