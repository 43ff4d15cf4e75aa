/*
 * Reads, writes and searches truck documents. fromJson() is lenient, so that a field of an
 * unexpected type becomes empty or takes a default, while create() and update() normalise the
 * caller's fields and refuse a blank plate or marque before anything is written. Each path that
 * writes the plate, marque, model or driver's name also rebuilds the search terms from those four,
 * because queryByBoutique() searches nothing else. Writes go through the write guard.
 */
#include "trucks/camion.h"

#include "errors/error.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "session/boutique.h"
#include "trucks/camion_errors.h"
#include "trucks/camion_keys.h"

#include <QUuid>

#include <cmath>
#include <stdexcept>

namespace CK = CamionKeys;

namespace {

std::optional<QString> camionOptionalText(const docdb::Map& map, const QString& key) {
    return records::textForm(map.value(key));
}

// A number truncated, else its text read as a whole number.
std::optional<qint64> camionOptionalInt(const docdb::Value& v) {
    if (v.isInt()) return v.toInt();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Converting a double outside the range of qint64 is undefined. The bound lies just under
        // 2^63, about 9.223e18, and infinities and NaN are refused as well.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        // Cuts towards zero: 2018.9 gives 2018 and -3.7 gives -3.
        return qint64(std::trunc(d));
    }
    const std::optional<QString> text = records::textForm(v);
    if (!text) return std::nullopt;
    bool ok = false;
    // The whole text must be an integer: " 2018 " gives 2018, while "2018.5" and "12 000" give
    // none.
    const qint64 n = text->trimmed().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

// The texts a truck stores trimmed; the optional ones are never stored blank.
const QStringList& camionTrimmedKeys() {
    static const QStringList keys = {CK::immatriculation, CK::marque,     CK::modele, CK::capacite,
                                     CK::chauffeurNom,    CK::chauffeurTelephone, CK::notes};
    return keys;
}
const QStringList& camionOptionalTextKeys() {
    // The trimmed keys without the plate and the marque, which are required and so can never be
    // cleared.
    static const QStringList keys = {CK::modele, CK::capacite, CK::chauffeurNom, CK::chauffeurTelephone, CK::notes};
    return keys;
}

// The form's texts as they are stored: trimmed, the plate in capitals, a status one of the five.
void camionNormalise(docdb::Map& fields) {
    // Only a status that was given is rewritten. An absent one stays absent, so create() can fill
    // in its default and update() leaves the stored one alone.
    if (docdb::Value* statut = fields.find(CK::statut))
        *statut = docdb::Value(CamionStatuts::storedText(CamionStatuts::fromFirestore(*statut)));
    for (const QString& key : camionTrimmedKeys()) {
        docdb::Value* v = fields.find(key);
        // Absent fields and values that are not strings are left alone, so a null that clears a
        // field stays null.
        if (!v || !v->isString()) continue;
        QString text = v->toString().trimmed();
        // " ab-123 " becomes "AB-123", the form toJson() also writes.
        if (key == CK::immatriculation) text = text.toUpper();
        *v = docdb::Value(std::move(text));
    }
}

bool camionBlankAt(const docdb::Map& fields, const QString& key) {
    // No text form and nothing but spaces both count as blank.
    return records::textForm(fields.value(key)).value_or(QString()).trimmed().isEmpty();
}

[[noreturn]] void camionRequired(const QString& key) {
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), CamionErrors::required,
                        QStringLiteral("a truck needs its %1").arg(key));
}

QString camionTextOf(const docdb::Map& fields, const QString& key) {
    return records::textForm(fields.value(key)).value_or(QString());
}

}  // namespace

// Accepts a timestamp, an integer taken as milliseconds since 1970, or ISO text. Doubles and
// booleans are refused even if they have a text form.
std::optional<QDateTime> Camion::readDate(const docdb::Value& value) {
    if (value.isTimestamp()) return value.toDateTime();
    if (value.isInt()) return QDateTime::fromMSecsSinceEpoch(value.toInt());
    const std::optional<QString> text = records::textForm(value);
    if (!text || value.isDouble() || value.isBool()) return std::nullopt;
    try {
        const QDateTime at = Dates::parseIsoDateTime(text->trimmed());
        return at.isValid() ? std::optional(at) : std::nullopt;
    } catch (const std::invalid_argument&) {
        // A text that cannot be parsed gives no date, so one bad date does not stop the rest of
        // the truck from being read.
        return std::nullopt;
    }
}

Camion Camion::fromJson(const QString& id, const docdb::Map& map) {
    Camion c;
    c.id = id;
    c.immatriculation = camionOptionalText(map, CK::immatriculation).value_or(QString());
    c.marque = camionOptionalText(map, CK::marque).value_or(QString());
    c.modele = camionOptionalText(map, CK::modele);
    c.annee = camionOptionalInt(map.value(CK::annee));
    c.capacite = camionOptionalText(map, CK::capacite);
    // A missing or unreadable mileage counts as 0, whereas the year stays unset, since only the
    // year is optional in the truck.
    c.kilometrage = camionOptionalInt(map.value(CK::kilometrage)).value_or(0);
    c.chauffeurNom = camionOptionalText(map, CK::chauffeurNom);
    c.chauffeurTelephone = camionOptionalText(map, CK::chauffeurTelephone);
    c.statut = CamionStatuts::fromFirestore(map.value(CK::statut));
    c.notes = camionOptionalText(map, CK::notes);
    c.dateAcquisition = readDate(map.value(CK::dateAcquisition));
    c.createdAt = readDate(map.value(CK::createdAt));
    const docdb::Value boutique = map.value(CK::boutique);
    // The shop's map is kept whole, so toJson() writes back the keys this class does not use too.
    if (boutique.isMap()) c.boutique = boutique.toMap();
    const docdb::Value entreprise = map.value(CK::entreprise);
    // The nested id wins over the flat field. Once the map has an id key the flat field is not
    // consulted, even if that id has no text form and the result is empty.
    if (entreprise.isMap() && entreprise.toMap().has(CK::id))
        c.entrepriseId = records::textForm(entreprise.toMap().value(CK::id)).value_or(QString());
    else
        c.entrepriseId = camionOptionalText(map, CK::entrepriseIdFlat).value_or(QString());
    return c;
}

docdb::Map Camion::toJson() const {
    docdb::Map m;
    const auto optionalText = [&](const QString& key, const std::optional<QString>& text) {
        // A blank optional text is left out instead of being stored as an empty string, the rule
        // create() keeps as well.
        if (text && !text->trimmed().isEmpty()) m.insert(key, text->trimmed());
    };
    m.insert(CK::immatriculation, immatriculation.trimmed().toUpper());
    m.insert(CK::marque, marque.trimmed());
    optionalText(CK::modele, modele);
    if (annee) m.insert(CK::annee, *annee);
    optionalText(CK::capacite, capacite);
    m.insert(CK::kilometrage, kilometrage);
    optionalText(CK::chauffeurNom, chauffeurNom);
    optionalText(CK::chauffeurTelephone, chauffeurTelephone);
    m.insert(CK::statut, CamionStatuts::storedText(statut));
    optionalText(CK::notes, notes);
    if (dateAcquisition) m.insert(CK::dateAcquisition, docdb::Value(*dateAcquisition));
    m.insert(CK::boutique, boutique);
    m.insert(CK::entreprise, docdb::Map{{CK::id, entrepriseId}});
    // Built from the same trimmed values as the fields above, with the plate in capitals, so terms
    // and fields agree.
    m.insert(CK::searchTerme, searchTermsOf(immatriculation.trimmed().toUpper(), marque.trimmed(), modele.value_or(QString()).trimmed(),
                                            chauffeurNom.value_or(QString()).trimmed()));
    // A truck that has a creation date keeps it; one without gets the server's time. The update
    // time is the server's in both cases.
    m.insert(CK::createdAt, createdAt ? docdb::Value(*createdAt) : docdb::FieldValue::serverTimestamp());
    m.insert(CK::updatedAt, docdb::FieldValue::serverTimestamp());
    return m;
}

QString Camion::displayName() const {
    // Marque "Alpha", model "B2" and plate "AB-123" give "Alpha B2 · AB-123"; without a model,
    // "Alpha · AB-123".
    QString out = marque;
    const QString model = modele.value_or(QString()).trimmed();
    if (!model.isEmpty()) out += QLatin1Char(' ') + model;
    return out + QStringLiteral(" \u00B7 ") + immatriculation;
}

QString Camion::boutiqueId() const { return records::textForm(boutique.value(CK::id)).value_or(QString()); }

docdb::Array Camion::searchTermsOf(const QString& immatriculation, const QString& marque, const QString& modele,
                                   const QString& chauffeurNom) {
    docdb::Array out;
    const QString text = immatriculation + QLatin1Char(' ') + marque + QLatin1Char(' ') + modele + QLatin1Char(' ') + chauffeurNom;
    for (const QString& t : SearchTerms::setSearchParam(text)) out.push_back(docdb::Value(t));
    return out;
}

QCoro::Task<std::optional<Camion>> Camion::getById(docdb::Database db, WriteGuardService& guard, QString id) {
    // An empty id names no document, so it is answered before a reference is built.
    if (id.isEmpty()) co_return std::nullopt;
    auto reading = getDocOfflineSafe(guard, db.collection(CK::collection).doc(id));
    const docdb::DocumentSnapshot snap = co_await reading;
    // A document that exists but holds no fields counts as no truck.
    if (!snap.exists() || snap.data().isEmpty()) co_return std::nullopt;
    co_return fromJson(snap.id(), snap.data());
}

QString Camion::create(docdb::Database db, WriteGuardService& guard, const Boutique& shop, docdb::Map fields) {
    // Comes before the checks and the copy, so that a text of spaces is already empty when the
    // optional fields are filtered.
    camionNormalise(fields);
    if (camionBlankAt(fields, CK::immatriculation)) camionRequired(CK::immatriculation);
    if (camionBlankAt(fields, CK::marque)) camionRequired(CK::marque);
    // An optional field is absent or holds a value.
    docdb::Map data;
    for (const auto& [key, value] : fields) {
        if (value.isNull()) continue;
        if (camionOptionalTextKeys().contains(key) && value.isString() && value.toString().isEmpty()) continue;
        data.insert(key, value);
    }
    if (!data.has(CK::statut)) data.insert(CK::statut, CamionStatuts::storedText(CamionStatut::actif));
    data.insert(CK::boutique, docdb::Map{{CK::id, shop.id}, {CK::nom, shop.nom}});
    data.insert(CK::entreprise, docdb::Map{{CK::id, records::textForm(shop.entreprise.value(CK::id)).value_or(QString())}});
    data.insert(CK::createdAt, docdb::FieldValue::serverTimestamp());
    data.insert(CK::updatedAt, docdb::FieldValue::serverTimestamp());
    // Taken from data, once the texts are normalised and the empty ones dropped, so the terms
    // match what is stored.
    data.insert(CK::searchTerme, searchTermsOf(camionTextOf(data, CK::immatriculation), camionTextOf(data, CK::marque),
                                               camionTextOf(data, CK::modele), camionTextOf(data, CK::chauffeurNom)));
    // The id is made here and not by the database, so it can be returned without waiting for the
    // write's outcome.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    guardedSet(guard, db.collection(CK::collection).doc(id), data);
    return id;
}

// Writes only the fields given. The truck object is const and keeps its old values, so a caller
// who needs the new ones must read it again.
void Camion::update(docdb::Database db, WriteGuardService& guard, docdb::Map fields) const {
    camionNormalise(fields);
    // A required field may be absent, which leaves it unchanged, but if given it must not be
    // blank.
    if (fields.contains(CK::immatriculation) && camionBlankAt(fields, CK::immatriculation)) camionRequired(CK::immatriculation);
    if (fields.contains(CK::marque) && camionBlankAt(fields, CK::marque)) camionRequired(CK::marque);
    for (const QString& key : camionOptionalTextKeys()) {
        docdb::Value* v = fields.find(key);
        // An emptied optional text becomes an empty Value instead of being dropped as in create():
        // in a partial update an absent field would mean "unchanged", and the old text would stay.
        if (v && v->isString() && v->toString().isEmpty()) *v = docdb::Value();
    }
    fields.insert(CK::updatedAt, docdb::FieldValue::serverTimestamp());
    // The terms are one list over four fields, so changing any of them rebuilds it whole. Giving
    // only the model "B3" for plate "AB-123" and marque "Alpha" yields terms from "AB-123 Alpha
    // B3" and the truck's own driver name.
    if (fields.contains(CK::immatriculation) || fields.contains(CK::marque) || fields.contains(CK::modele) ||
        fields.contains(CK::chauffeurNom)) {
        // A field given (a cleared one included) counts as given; the truck's own fills the rest.
        const auto part = [&](const QString& key, const QString& own) { return fields.contains(key) ? camionTextOf(fields, key) : own; };
        fields.insert(CK::searchTerme, searchTermsOf(part(CK::immatriculation, immatriculation), part(CK::marque, marque),
                                                     part(CK::modele, modele.value_or(QString())),
                                                     part(CK::chauffeurNom, chauffeurNom.value_or(QString()))));
    }
    guardedUpdate(guard, db.collection(CK::collection).doc(id), fields);
}

void Camion::remove(docdb::Database db, WriteGuardService& guard) const {
    guardedDelete(guard, db.collection(CK::collection).doc(id));
}

docdb::Query Camion::queryByBoutique(docdb::Database db, const Boutique& shop, std::optional<CamionStatut> statut,
                                     const QString& search) {
    docdb::Query q = db.collection(CK::collection).whereEqualTo(CK::boutiqueId, shop.id);
    // The terms are stored folded: a search typed with accents finds them as well.
    const QString term = SearchTerms::replaceAccentedCharacters(search.trimmed().toLower());
    // A search takes the place of the status filter and the plate order: with a term, the statut
    // argument is not used. The term must equal a stored one entirely; " Élan " is looked up as
    // "elan".
    if (!term.isEmpty()) return q.whereArrayContains(CK::searchTerme, term);
    if (statut) q = q.whereEqualTo(CK::statut, CamionStatuts::storedText(*statut));
    return q.orderBy(CK::immatriculation);
}
