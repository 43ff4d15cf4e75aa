/*
 * Converts a customer account movement between its stored map and its typed form, and derives the
 * receipt texts from its id. Reading accepts several shapes of date, kind and owner fields, while
 * writing produces a single one: a lower-level map for customer and shop, and a timestamp for the
 * date. A record in an older shape therefore takes the current one once it is read and written
 * back.
 */
#include "orders/mouvement_compte_client.h"

#include "clock/clock.h"
#include "foundation/record_fields.h"
#include "orders/mouvement_compte_client_keys.h"

namespace MCK = MouvementCompteClientKeys;
using docdb::Map;
using docdb::Value;

namespace {

// A timestamp, local milliseconds since the epoch (older writers), or an ISO-8601 text; a
// movement without a readable date is dated when it is read, as it always was.
QDateTime readDate(const Value& v, const platform::Clock& clock) {
    if (v.isTimestamp()) return v.toDateTime().toLocalTime();
    // An integer is taken as milliseconds, whereas toJson writes a timestamp, so the two types
    // must stay distinct in the store.
    if (v.isInt()) return QDateTime::fromMSecsSinceEpoch(v.toInt()).toLocalTime();
    if (const std::optional<QString> text = records::textForm(v)) {
        const QDateTime at = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
        if (at.isValid()) return at.toLocalTime();
    }
    return clock.now();
}

// The nested map's field when "nested" holds a map, else the flat key's; their text form.
QString nestedOrFlat(const Map& map, const QString& nested, const QString& field, const QString& flat) {
    // The choice depends on the outer map alone: if it is there but lacks the field, the result is
    // empty and the flat key is not tried.
    const Value outer = map.value(nested);
    const Value v = outer.isMap() ? outer.toMap().value(field) : map.value(flat);
    return records::textForm(v).value_or(QString());
}

// Works on a copy because remove edits the string in place; the movement's id keeps its dashes.
QString plainId(const MouvementCompteClient& m) { return QString(m.id).remove(QLatin1Char('-')).toUpper(); }

}  // namespace

QString MouvementCompteClient::storedKind(TypeMouvementCompteClient type) {
    return type == TypeMouvementCompteClient::retrait ? MCK::retrait : MCK::depot;
}

// Any kind other than a withdrawal, including a missing one, reads as a deposit.
MouvementCompteClient MouvementCompteClient::fromJson(const QString& id, const Map& map, const platform::Clock& clock) {
    MouvementCompteClient m;
    m.id = id;
    // Older tills and hand entries wrote the kind in capitals.
    m.type = records::textForm(map.value(MCK::type)).value_or(QString()).toLower() == MCK::retrait
                 ? TypeMouvementCompteClient::retrait
                 : TypeMouvementCompteClient::depot;
    m.montant = records::wholeNumber(map.value(MCK::montant));
    m.soldeApres = records::wholeNumber(map.value(MCK::soldeApres));
    m.clientId = nestedOrFlat(map, MCK::client, MCK::id, MCK::clientId);
    m.clientNom = nestedOrFlat(map, MCK::client, MCK::nom, MCK::clientNom);
    m.boutiqueId = nestedOrFlat(map, MCK::boutique, MCK::id, MCK::boutiqueIdFlat);
    m.date = readDate(map.value(MCK::date), clock);
    m.note = records::textForm(map.value(MCK::note));
    if (const Value u = map.value(MCK::utilisateur); u.isMap()) m.utilisateur = u.toMap();
    return m;
}

// The id is not part of the map; fromJson receives it separately.
Map MouvementCompteClient::toJson() const {
    Map m;
    m.insert(MCK::type, storedKind(type));
    m.insert(MCK::montant, montant);
    m.insert(MCK::soldeApres, soldeApres);
    m.insert(MCK::client, Map{{MCK::id, clientId}, {MCK::nom, clientNom}});
    m.insert(MCK::boutique, Map{{MCK::id, boutiqueId}});
    // Milliseconds become microseconds, 1500 giving 1500000; anything finer than a millisecond is
    // dropped.
    m.insert(MCK::date, Value(docdb::Timestamp::fromMicros(date.toMSecsSinceEpoch() * 1000)));
    // A blank note is left out, so it reads back as none rather than as an empty text.
    if (note && !note->trimmed().isEmpty()) m.insert(MCK::note, note->trimmed());
    if (utilisateur) m.insert(MCK::utilisateur, *utilisateur);
    return m;
}

QString MouvementCompteClient::utilisateurNom() const {
    if (!utilisateur) return QString();
    return records::textForm(utilisateur->value(MCK::nom)).value_or(QString());
}

// An id starting "a1b2c3d4-e5f6" gives "A1B2C3D4"; an id shorter than eight characters is used
// whole.
QString MouvementCompteClient::receiptNumber() const { return plainId(*this).left(8); }
// Shares its leading characters with the receipt number after the "CC" prefix, and is at most 18
// characters long.
QString MouvementCompteClient::barcodeValue() const { return QStringLiteral("CC") + plainId(*this).left(16); }
