/*
 * Converts an expense type between its stored document, the copy embedded in expenses and the
 * object in memory, and builds the queries for types and their entries. Two shapes are written:
 * documentOf() carries the search terms but no id, toJson() the id but no search terms. The
 * queries are only built here; running them is up to the caller.
 */
#include "expenses/type_mouvement_cash.h"

#include "expenses/depense_keys.h"
#include "expenses/type_mouvement_cash_keys.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"

namespace TMK = TypeMouvementCashKeys;
using docdb::Map;
using docdb::Value;

TypeMouvementCash TypeMouvementCash::fromJson(const QString& id, const Map& map) {
    TypeMouvementCash t;
    t.id = id;
    t.nom = records::requiredText(map, TMK::nom);
    const std::optional<Map> shop = records::optionalMap(map, TMK::boutique);
    if (!shop) throw records::RecordError(records::ErrorKeys::missingField, TMK::boutique);
    t.boutique = *shop;
    return t;
}

Map TypeMouvementCash::toJson() const { return Map{{TMK::id, id}, {TMK::nom, nom}, {TMK::boutique, boutique}}; }

Map TypeMouvementCash::documentOf(const QString& nom, const Map& boutique) {
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(t);
    return Map{{TMK::nom, nom}, {TMK::boutique, boutique}, {TMK::searchTerme, Value(std::move(terms))}};
}

// The id follows from the shop alone: shop "s1" gives "s1_autre".
QString TypeMouvementCash::defaultId(const QString& shopId) { return shopId + TMK::defaultIdSuffix; }

docdb::Query TypeMouvementCash::get(const docdb::Database& db, const QString& shopId) {
    return db.collection(TMK::collection).whereEqualTo(TMK::boutiqueId, shopId);
}

docdb::Query TypeMouvementCash::getByNom(const docdb::Database& db, const QString& shopId) {
    return get(db, shopId).whereEqualTo(TMK::nom, TMK::defaultNom);
}

docdb::Query TypeMouvementCash::getDepenses(const docdb::Database& db, const QString& cashierId,
                                            const std::pair<QDate, QDate>& range, const QString& search) const {
    namespace DK = DepenseKeys;
    docdb::Query q = db.collection(DK::collection);
    // The condition tests membership in an array, so the lowercased search must equal one whole
    // stored term.
    if (!search.isEmpty()) q = q.whereArrayContains(DK::searchTerme, search.toLower());
    // Both ends are day keys and both are included, so a single day is asked for by giving it
    // twice.
    q = q.whereEqualTo(DK::typeMouvementCashId, id)
            .whereGreaterThanOrEqualTo(DK::dateOnly, Dates::dayKey(range.first))
            .whereLessThanOrEqualTo(DK::dateOnly, Dates::dayKey(range.second));
    if (!cashierId.isEmpty() && search.isEmpty()) q = q.whereEqualTo(DK::caissierId, cashierId);
    return q;
}

// Only the text is compared, so a type an owner named exactly "Autre" is shown translated too.
QString TypeMouvementCash::shownName(const QString& nom) {
    return nom == TypeMouvementCashKeys::defaultNom ? AppTranslations::tr(QStringLiteral("other")) : nom;
}
