#include "foundation/firestore_json.h"

#include "platform/key_value_store.h"

#include <QAssociativeIterable>
#include <QDateTime>
#include <QSequentialIterable>

namespace {

enum class Target { firestore, localStore };

qint64 floorMillis(const docdb::Timestamp& t) { return t.seconds * 1000 + t.nanoseconds / 1000000; }

docdb::Value convert(const QVariant& v, Target target);

docdb::Value convertDateTime(const QDateTime& dt, Target target) {
    if (!dt.isValid()) return docdb::Value();
    if (target == Target::firestore) return docdb::Value(docdb::Timestamp::fromDateTime(dt));
    return docdb::Value(dt.toMSecsSinceEpoch());  // QDateTime holds whole milliseconds
}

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

docdb::Value convertValue(const docdb::Value& v) {
    if (v.isTimestamp()) return docdb::Value(floorMillis(v.toTimestamp()));
    if (v.isArray()) {
        docdb::Array out;
        for (const auto& e : v.toArray()) out.push_back(convertValue(e));
        return docdb::Value(std::move(out));
    }
    if (v.isMap()) {
        docdb::Map out;
        for (const auto& [k, e] : v.toMap()) out.insert(k, convertValue(e));
        return docdb::Value(std::move(out));
    }
    return v;
}

}  // namespace

docdb::Value sanitizeForFirestore(const QVariant& value) { return convert(value, Target::firestore); }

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
