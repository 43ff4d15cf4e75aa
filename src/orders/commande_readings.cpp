/*
 * Turns loosely typed stored values into the forms the records use. strictList and timestampOrNull
 * reject a wrong kind with an error naming the key, whereas the others fall back to an empty,
 * absent or default result. shopFromCopy tries the full shop record first, then reads field by
 * field.
 */
#include "orders/commande_readings.h"

#include "foundation/device_helpers.h"
#include "foundation/record_fields.h"
#include "session/boutique_keys.h"

namespace OrderReadings {

using docdb::Value;

docdb::Array strictList(const docdb::Map& map, const QString& key) {
    const Value v = map.value(key);
    if (v.isNull()) return {};
    if (!v.isArray()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return v.toArray();
}

QStringList textList(const docdb::Array& list) {
    QStringList out;
    for (const Value& v : list)
        if (const auto t = records::textForm(v)) out << *t;
    return out;
}

docdb::Map mapOrEmpty(const docdb::Map& map, const QString& key) {
    const Value v = map.value(key);
    return v.isMap() ? v.toMap() : docdb::Map();
}

Value timestampOrNull(const docdb::Map& map, const QString& key) {
    const Value v = map.value(key);
    if (v.isNull() || v.isTimestamp()) return v;
    throw records::RecordError(records::ErrorKeys::invalidField, key);
}

std::optional<QString> looseText(const docdb::Map& map, const QString& key) {
    return records::textForm(map.value(key));
}

Boutique shopFromCopy(const docdb::Map& copy) {
    Boutique shop;
    // Returns before the full read, so a missing copy never goes through the exception path.
    if (copy.isEmpty()) return shop;
    const QString id = records::textForm(copy.value(BoutiqueKeys::id)).value_or(QString());
    // A standard exception here leads to the partial shop below instead of making the whole order
    // unreadable.
    try {
        return Boutique::fromJson(id, copy);
    } catch (const std::exception&) {
        // Copies written by older tills may lack what the full record requires.
        shop.id = id;
        shop.nom = looseText(copy, BoutiqueKeys::nom).value_or(QString());
        shop.commission = parseFirestoreBool(copy.value(BoutiqueKeys::commission));
        shop.beneficeSurCredit = parseFirestoreBool(copy.value(BoutiqueKeys::beneficeSurCredit));
        const Value delais = copy.value(BoutiqueKeys::delais);
        // A delay of another kind leaves the default, against which canDeleteOrEdit then compares
        // the order's age.
        if (delais.isInt()) shop.delais = delais.toInt();
        return shop;
    }
}

}  // namespace OrderReadings
