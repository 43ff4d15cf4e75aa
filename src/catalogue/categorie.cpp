/*
 * Converts a category between its stored map and the object, and builds the queries that list
 * categories and their products. The queries are only described here; the caller runs them.
 */
#include "catalogue/categorie.h"

#include "catalogue/produit_keys.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"

namespace CatK = CategorieKeys;

Categorie Categorie::fromJson(const QString& id, const docdb::Map& map) {
    Categorie c;
    c.id = id;
    c.nom = records::requiredText(map, CatK::nom);
    // A description without a text form becomes an empty string, where a missing name or shop
    // throws.
    c.description = records::textForm(map.value(CatK::description)).value_or(QString());
    c.image = records::textForm(map.value(CatK::image));
    const auto shop = records::optionalMap(map, CatK::boutique);
    if (!shop) throw records::RecordError(records::ErrorKeys::missingField, CatK::boutique);
    c.boutique = *shop;
    return c;
}

docdb::Map Categorie::toJson() const {
    docdb::Map m{{CatK::id, id}, {CatK::nom, nom}, {CatK::description, description}};
    if (image && !image->isEmpty()) m.insert(CatK::image, *image);
    m.insert(CatK::boutique, boutique);
    return m;
}

docdb::Query Categorie::get(const docdb::Database& db, const QString& boutiqueId) {
    return db.collection(CatK::collection).whereEqualTo(CatK::boutiqueId, boutiqueId);
}

docdb::Query Categorie::paginate(const docdb::Database& db, const QString& boutiqueId, const QString& search) {
    docdb::Query q = db.collection(CatK::collection);
    // An empty search drops the term filter and lists the whole shop; "Café" is looked up as
    // "cafe".
    if (!search.isEmpty())
        q = q.whereArrayContains(CatK::searchTerme, SearchTerms::replaceAccentedCharacters(search).toLower());
    return q.whereEqualTo(CatK::boutiqueId, boutiqueId);
}

docdb::Query Categorie::getProduits(const docdb::Database& db) const {
    // Matches on the category id embedded in the product, so it needs id to be set.
    return db.collection(ProduitKeys::collection).whereEqualTo(ProduitKeys::categorieId, id);
}
