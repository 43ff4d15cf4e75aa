/*
 * Converts a booking between its stored map and a Reservation, and builds the parts derived from
 * other data: the search terms and the short copies of a table and an area. fromJson insists on
 * the shop and fills the rest with fallbacks; toJson writes the fields back and leaves out the
 * optional ones that are unset. Nothing here touches the database, so the callers decide when a
 * map is read or written.
 */
#include "restaurant/reservation.h"

#include "foundation/phone_number.h"
#include "foundation/record_fields.h"
#include "restaurant/floor_search.h"
#include "restaurant/reservation_keys.h"
#include "restaurant/reservation_reading.h"
#include "restaurant/table_section.h"
#include "session/boutique_keys.h"
#include "session/section.h"

namespace K = ReservationKeys;

namespace {

// A value of another type reads as none instead of failing the whole booking.
std::optional<docdb::Map> mapOrNone(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isMap() ? std::optional<docdb::Map>(v.toMap()) : std::nullopt;
}

// A number truncated; anything else (missing reads as 1) parsed from its text as a decimal
// integer, 1 when that fails.
qint64 couvertsOf(const docdb::Value& v) {
    // The number 4.5 gives 4, but the text "4.5" is no decimal integer and gives 1. No lower bound
    // is applied, so a stored 0 stays 0.
    if (v.isNumber()) return v.toInt();
    const QString text = v.isNull() ? QStringLiteral("1") : records::textForm(v).value_or(QString());
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? n : 1;
}

// An unset value leaves its key out of the map, rather than storing a null under it.
void insertIfSet(docdb::Map& m, const QString& key, const std::optional<docdb::Map>& v) {
    if (v) m.insert(key, *v);
}

void insertIfSet(docdb::Map& m, const QString& key, const std::optional<QString>& v) {
    if (v) m.insert(key, *v);
}

}  // namespace

std::optional<QString> Reservation::tableId() const {
    if (!table) return std::nullopt;
    return records::textForm(table->value(K::tableId));
}

std::optional<QString> Reservation::tableNom() const {
    if (!table) return std::nullopt;
    return records::textForm(table->value(K::tableNom));
}

bool Reservation::isPrevue() const { return status == ReservationStatus::prevue; }

Reservation Reservation::fromJson(const QString& id, const docdb::Map& map, const QDateTime& now) {
    const std::optional<docdb::Map> shop = records::optionalMap(map, K::boutique);
    // The check comes first because the shop is the one part without a fallback.
    if (!shop) throw records::RecordError(records::ErrorKeys::missingField, K::boutique);
    Reservation r;
    // The id is the caller's; an "id" inside the map is not read.
    r.id = id;
    r.boutique = Boutique::fromJson(records::requiredText(*shop, BoutiqueKeys::id), *shop);
    r.table = mapOrNone(map, K::table);
    r.section = mapOrNone(map, K::section);
    r.client = mapOrNone(map, K::client);
    r.nom = records::textForm(map.value(K::nom)).value_or(QString());
    r.telephone = records::textForm(map.value(K::telephone));
    r.couverts = couvertsOf(map.value(K::couverts));
    r.dateHeure = ReservationReading::dateHeure(map, now);
    r.status = records::textForm(map.value(K::status)).value_or(ReservationStatus::prevue);
    r.notes = records::textForm(map.value(K::notes));
    const docdb::Value terms = map.value(K::searchTerme);
    // An entry without a text form becomes an empty string, so the list keeps its length; a value
    // that is not a list leaves no terms.
    if (terms.isArray())
        for (const docdb::Value& t : terms.toArray()) r.searchTerme << records::textForm(t).value_or(QString());
    return r;
}

docdb::Map Reservation::toJson() const {
    docdb::Map m;
    m.insert(K::id, id);
    m.insert(K::boutique, boutique.toJson());
    insertIfSet(m, K::table, table);
    insertIfSet(m, K::section, section);
    insertIfSet(m, K::client, client);
    m.insert(K::nom, nom);
    insertIfSet(m, K::telephone, telephone);
    m.insert(K::couverts, couverts);
    m.insert(K::dateHeure, docdb::Value(dateHeure));
    m.insert(K::status, status);
    insertIfSet(m, K::notes, notes);
    docdb::Array terms;
    // The terms are written as held, not rebuilt from the name and phone; create and update do
    // that with searchTermsOf.
    for (const QString& t : searchTerme) terms.push_back(docdb::Value(t));
    m.insert(K::searchTerme, docdb::Value(std::move(terms)));
    return m;
}

docdb::Array Reservation::searchTermsOf(const QString& nom, const std::optional<QString>& telephone) {
    const QString phone = PhoneNumbers::searchText(telephone.value_or(QString()));
    // Name and phone go in as one text, so they end up in a single list of terms. Without a phone
    // the name goes in alone, with no trailing blank.
    return FloorSearch::terms(phone.isEmpty() ? nom : nom + QLatin1Char(' ') + phone);
}

docdb::Map Reservation::tableMap(const TableSection& table) {
    // The area is nested in the table's copy, so that a booking with a table but no area of its
    // own still tells which area it is in.
    return {{K::tableId, table.id},
            {K::tableNom, table.nom},
            {K::section, docdb::Map{{K::tableId, table.section.id}, {K::tableNom, table.section.nom}}}};
}

// The same two keys as in a table's copy, which lets the nested area and the booking's own be read
// alike.
docdb::Map Reservation::sectionMap(const Section& section) {
    return {{K::tableId, section.id}, {K::tableNom, section.nom}};
}
