/*
 * Walks a value tree and rebuilds it as a docdb::Value, with dates put in the form one of two
 * targets takes. The target is handed down unchanged through the recursion, so a date deep inside
 * a list or map gets the same form as one at the root. Variant input goes through convert;
 * docdb::Value input takes a separate path that serves the local store only and copies a container
 * only once something inside it changes.
 */
#include "foundation/firestore_json.h"

#include "platform/key_value_store.h"

#include <QAssociativeIterable>
#include <QDateTime>
#include <QSequentialIterable>

#include <optional>

namespace {

enum class Target { firestore, localStore };

// With nanoseconds counted forward from the second, this rounds towards minus infinity: seconds -1
// and nanoseconds 999,500,000 give -1000 + 999 = -1.
qint64 floorMillis(const docdb::Timestamp& t) { return t.seconds * 1000 + t.nanoseconds / 1000000; }

docdb::Value convert(const QVariant& v, Target target);

docdb::Value convertDateTime(const QDateTime& dt, Target target) {
    if (!dt.isValid()) return docdb::Value();
    if (target == Target::firestore) return docdb::Value(docdb::Timestamp::fromDateTime(dt));
    return docdb::Value(dt.toMSecsSinceEpoch());  // QDateTime holds whole milliseconds
}

// The order of the type tests matters: dates and texts are settled before the generic container
// views, and scalars are what remains at the end.
docdb::Value convert(const QVariant& v, Target target) {
    if (!v.isValid() || v.isNull()) return docdb::Value();
    const int type = v.typeId();
    if (type == QMetaType::QDateTime) return convertDateTime(v.toDateTime(), target);
    if (type == qMetaTypeId<docdb::Timestamp>()) {
        const auto t = v.value<docdb::Timestamp>();
        return target == Target::firestore ? docdb::Value(t) : docdb::Value(floorMillis(t));
    }
    if (type == QMetaType::QString || type == QMetaType::QByteArray) return docdb::Value::fromVariant(v);
    const bool isList = type == QMetaType::QVariantList || type == QMetaType::QStringList;
    // The associative view is tried before the sequential one, so a container offering both keeps
    // its keys. The known list types skip this test.
    if (!isList && v.canView<QAssociativeIterable>()) {
        docdb::Map out;
        const auto iterable = v.value<QAssociativeIterable>();
        for (auto it = iterable.begin(); it != iterable.end(); ++it)
            out.insert(it.key().toString(), convert(it.value(), target));
        return docdb::Value(std::move(out));
    }
    if (isList || v.canView<QSequentialIterable>()) {
        docdb::Array out;
        for (const QVariant& e : v.value<QSequentialIterable>()) out.push_back(convert(e, target));
        return docdb::Value(std::move(out));
    }
    return docdb::Value::fromVariant(v);
}

// nullopt when the value is kept as it stands: most of what is saved (a cart at every scan)
// holds no timestamp, and rebuilding it whole cost more than writing it.
std::optional<docdb::Value> convertedValue(const docdb::Value& v) {
    if (v.isTimestamp()) return docdb::Value(floorMillis(v.toTimestamp()));
    if (v.isArray()) {
        const docdb::Array& in = v.toArray();
        std::optional<docdb::Array> out;
        for (size_t i = 0; i < in.size(); ++i) {
            auto e = convertedValue(in[i]);
            if (!e) continue;
            // The first changed element triggers the copy. In [1, timestamp, 2] that happens at
            // index 1, and later changes go into the same copy.
            if (!out) out = in;
            (*out)[i] = std::move(*e);
        }
        if (out) return docdb::Value(std::move(*out));
        return std::nullopt;
    }
    if (v.isMap()) {
        const docdb::Map& in = v.toMap();
        std::optional<docdb::Map> out;
        // The copy has the same entries in the same order, so position i means the same entry in
        // both maps; only its value is replaced.
        for (qsizetype i = 0; i < in.size(); ++i) {
            auto e = convertedValue(in.at(i).second);
            if (!e) continue;
            if (!out) out = in;
            (out->begin() + i)->second = std::move(*e);
        }
        if (out) return docdb::Value(std::move(*out));
        return std::nullopt;
    }
    return std::nullopt;
}

docdb::Value convertValue(const docdb::Value& v) { return convertedValue(v).value_or(v); }

}  // namespace

docdb::Value sanitizeForFirestore(const QVariant& value) { return convert(value, Target::firestore); }

// The explicit QVariant picks the other overload; passing map itself would call this function
// again without end.
docdb::Map sanitizeMapForJson(const QVariantMap& map) { return sanitizeMapForJson(QVariant(map)); }

docdb::Map sanitizeMapForJson(const QVariant& map) {
    const docdb::Value v = sanitizeForFirestore(map);
    return v.isMap() ? v.toMap() : docdb::Map();
}

docdb::Value sanitizeForLocalStorage(const QVariant& value) { return convert(value, Target::localStore); }
docdb::Value sanitizeForLocalStorage(const docdb::Value& value) { return convertValue(value); }

void writeLocalStoreSafe(platform::KeyValueStore& store, const QString& key, const QVariant& value) {
    store.write(key, sanitizeForLocalStorage(value));
}

void writeLocalStoreSafe(platform::KeyValueStore& store, const QString& key, const docdb::Value& value) {
    store.write(key, sanitizeForLocalStorage(value));
}
