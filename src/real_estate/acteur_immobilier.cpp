/*
 * Converts actors between stored maps and ActeurImmobilier, and builds the guarded writes and the
 * shop queries on their collection. Reading, writing and filtering by kind meet in typeLabelFrom,
 * so a changed label no longer matches records already stored. create and update work on the
 * caller's raw map and derive the search terms from it through acteurTerms; search then looks for
 * one folded term in that stored list. The three writes check the session's rights before they
 * touch the map or the database.
 */
#include "real_estate/acteur_immobilier.h"

#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immo_fields.h"
#include "session/boutique.h"

namespace {
namespace AK = ActeurImmobilierKeys;

// An unset text becomes a null value, so toJson keeps the key instead of dropping it.
docdb::Value acteurNullable(const std::optional<QString>& t) { return t ? docdb::Value(*t) : docdb::Value(); }

docdb::Array acteurTerms(const QString& prenom, const QString& nom) {
    return ImmoFields::toArray(SearchTerms::setSearchParam(prenom + QLatin1Char(' ') + nom));
}

// A given name or family name as the map gives it, else the record's.
QString acteurGivenOr(const docdb::Map& map, const QString& key, const QString& fallback) {
    // Null takes the fallback, and so does a value that has no text form.
    const docdb::Value v = map.value(key);
    if (v.isNull()) return fallback;
    return records::textForm(v).value_or(fallback);
}
}  // namespace

QString ActeurImmobilier::typeLabelFrom(TypeActeur type) {
    switch (type) {
    case TypeActeur::proprietaire: return QStringLiteral("Propriétaire");
    case TypeActeur::locataire: return QStringLiteral("Locataire");
    case TypeActeur::gestionnaire: return QStringLiteral("Gestionnaire");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind lacks its label.
    return QStringLiteral("Locataire");
}

ActeurImmobilier ActeurImmobilier::fromJson(const QString& id, const docdb::Map& map, const QDateTime& now) {
    ActeurImmobilier a;
    a.id = id;
    a.nom = records::textOr(map, AK::nom, QString());
    a.prenom = records::textOr(map, AK::prenom, QString());
    const QString type = records::textOr(map, AK::type, QString());
    // The tenant default stands unless a label matches exactly: "Gestionnaire" is found on the
    // third pass, "gestionnaire" on none and stays a tenant.
    a.type = TypeActeur::locataire;
    for (TypeActeur t : {TypeActeur::proprietaire, TypeActeur::locataire, TypeActeur::gestionnaire})
        if (type == typeLabelFrom(t)) a.type = t;
    a.telephone = records::optionalText(map, AK::telephone);
    a.email = records::optionalText(map, AK::email);
    a.adresse = records::optionalText(map, AK::adresse);
    a.pieceIdentite = records::optionalText(map, AK::pieceIdentite);
    a.numeroPieceIdentite = records::optionalText(map, AK::numeroPieceIdentite);
    a.boutique = ImmoFields::mapOr(map, AK::boutique);
    // toJson on such a record writes this substitute moment out as if it were the stored date.
    a.dateCreation = records::optionalTimestamp(map, AK::dateCreation).value_or(now);
    a.searchTerme = ImmoFields::textList(map, AK::searchTerme);
    return a;
}

docdb::Map ActeurImmobilier::toJson() const {
    return docdb::Map{
        {AK::id, id},
        {AK::nom, nom},
        {AK::prenom, prenom},
        {AK::type, typeLabel()},
        {AK::telephone, acteurNullable(telephone)},
        {AK::email, acteurNullable(email)},
        {AK::adresse, acteurNullable(adresse)},
        {AK::pieceIdentite, acteurNullable(pieceIdentite)},
        {AK::numeroPieceIdentite, acteurNullable(numeroPieceIdentite)},
        {AK::boutique, boutique},
        {AK::dateCreation, dateCreation},
        {AK::searchTerme, ImmoFields::toArray(searchTerme)},
    };
}

QString ActeurImmobilier::nomComplet() const { return prenom + QLatin1Char(' ') + nom; }

// Trimming removes the joining space when a part is missing: with only "nom" set to "Ba", the
// joined " Ba" becomes "Ba".
QString ActeurImmobilier::nomCompletDe(const docdb::Map& copy) {
    const auto part = [&copy](const QString& key) {
        const docdb::Value v = copy.value(key);
        return v.isString() ? v.toString() : QString();
    };
    return (part(AK::prenom) + QLatin1Char(' ') + part(AK::nom)).trimmed();
}

docdb::DocumentReference ActeurImmobilier::create(const ImmoSources& sources, docdb::Map* map) {
    ImmoErrors::requireAny(sources.session, {UserAction::ajouterModifierActeurs, UserAction::gererActeurs});
    // Names missing from map count as empty here, as there is no record yet to fall back on. Terms
    // or a date the caller put in are overwritten.
    map->insert(AK::searchTerme, acteurTerms(acteurGivenOr(*map, AK::prenom, QString()), acteurGivenOr(*map, AK::nom, QString())));
    map->insert(AK::dateCreation, sources.clock.now());
    return guardedAdd(sources.guard, sources.db.collection(AK::collection), *map);
}

void ActeurImmobilier::update(const ImmoSources& sources, docdb::Map map) const {
    ImmoErrors::requireAny(sources.session, {UserAction::ajouterModifierActeurs, UserAction::gererActeurs});
    // With the record "Awa Ba" and a map holding only "nom" = "Sow", the terms are built from "Awa
    // Sow".
    if (map.find(AK::nom) || map.find(AK::prenom))
        map.insert(AK::searchTerme, acteurTerms(acteurGivenOr(map, AK::prenom, prenom), acteurGivenOr(map, AK::nom, nom)));
    // The object's own fields keep their old values, so read the record again before another
    // update relies on its names.
    guardedUpdate(sources.guard, sources.db.collection(AK::collection).doc(id), map);
}

void ActeurImmobilier::remove(const ImmoSources& sources) const {
    ImmoErrors::requireAny(sources.session, {UserAction::supprimerActeurs, UserAction::gererActeurs});
    guardedDelete(sources.guard, sources.db.collection(AK::collection).doc(id));
}

docdb::Query ActeurImmobilier::getByBoutique(docdb::Database db, const Boutique& shop, std::optional<TypeActeur> type) {
    docdb::Query q = db.collection(AK::collection).whereEqualTo(AK::boutiqueId, shop.id);
    // The filter compares the stored label text, not the kind that fromJson would settle on.
    if (type) q = q.whereEqualTo(AK::type, typeLabelFrom(*type));
    return q.orderBy(AK::dateCreation, true);
}

// The whole text is folded and compared with single stored terms; it is neither split nor trimmed.
// No order is asked for.
docdb::Query ActeurImmobilier::search(docdb::Database db, const Boutique& shop, const QString& text) {
    return db.collection(AK::collection)
        .whereEqualTo(AK::boutiqueId, shop.id)
        .whereArrayContains(AK::searchTerme, SearchTerms::replaceAccentedCharacters(text).toLower());
}
