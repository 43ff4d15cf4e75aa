#include "expenses/type_mouvement_cash.h"

#include "expenses/depense_keys.h"
#include "expenses/type_mouvement_cash_keys.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"

namespace K = TypeMouvementCashKeys;
using docdb::Map;
using docdb::Value;

TypeMouvementCash TypeMouvementCash::fromJson(const QString& id, const Map& map) {
    TypeMouvementCash t;
    t.id = id;
    t.nom = records::requiredText(map, K::nom);
    const std::optional<Map> shop = records::optionalMap(map, K::boutique);
    if (!shop) throw records::RecordError(records::ErrorKeys::missingField, K::boutique);
    t.boutique = *shop;
    return t;
}

Map TypeMouvementCash::toJson() const { return Map{{K::id, id}, {K::nom, nom}, {K::boutique, boutique}}; }

Map TypeMouvementCash::documentOf(const QString& nom, const Map& boutique) {
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(t);
    return Map{{K::nom, nom}, {K::boutique, boutique}, {K::searchTerme, Value(std::move(terms))}};
}

QString TypeMouvementCash::defaultId(const QString& shopId) { return shopId + K::defaultIdSuffix; }

docdb::Query TypeMouvementCash::get(const docdb::Database& db, const QString& shopId) {
    return db.collection(K::collection).whereEqualTo(K::boutiqueId, shopId);
}

docdb::Query TypeMouvementCash::getByNom(const docdb::Database& db, const QString& shopId) {
    return get(db, shopId).whereEqualTo(K::nom, K::defaultNom);
}

docdb::Query TypeMouvementCash::getDepenses(const docdb::Database& db, const QString& cashierId,
                                            const std::pair<QDate, QDate>& range, const QString& search) const {
    namespace D = DepenseKeys;
    docdb::Query q = db.collection(D::collection);
    if (!search.isEmpty()) q = q.whereArrayContains(D::searchTerme, search.toLower());
    q = q.whereEqualTo(D::typeMouvementCashId, id)
            .whereGreaterThanOrEqualTo(D::dateOnly, Dates::dayKey(range.first))
            .whereLessThanOrEqualTo(D::dateOnly, Dates::dayKey(range.second));
    if (!cashierId.isEmpty() && search.isEmpty()) q = q.whereEqualTo(D::caissierId, cashierId);
    return q;
}

QString TypeMouvementCash::shownName(const QString& nom) {
    return nom == TypeMouvementCashKeys::defaultNom ? AppTranslations::tr(QStringLiteral("other")) : nom;
}
