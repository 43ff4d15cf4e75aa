#include "catalogue/categorie.h"

#include "catalogue/produit_keys.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"

namespace K = CategorieKeys;

Categorie Categorie::fromJson(const QString& id, const docdb::Map& map) {
    Categorie c;
    c.id = id;
    c.nom = records::requiredText(map, K::nom);
    c.description = records::textForm(map.value(K::description)).value_or(QString());
    c.image = records::textForm(map.value(K::image));
    const auto shop = records::optionalMap(map, K::boutique);
    if (!shop) throw records::RecordError(records::ErrorKeys::missingField, K::boutique);
    c.boutique = *shop;
    return c;
}

docdb::Map Categorie::toJson() const {
    docdb::Map m{{K::id, id}, {K::nom, nom}, {K::description, description}};
    if (image && !image->isEmpty()) m.insert(K::image, *image);
    m.insert(K::boutique, boutique);
    return m;
}

docdb::Query Categorie::get(const docdb::Database& db, const QString& boutiqueId) {
    return db.collection(K::collection).whereEqualTo(K::boutiqueId, boutiqueId);
}

docdb::Query Categorie::paginate(const docdb::Database& db, const QString& boutiqueId, const QString& search) {
    docdb::Query q = db.collection(K::collection);
    if (!search.isEmpty())
        q = q.whereArrayContains(K::searchTerme, SearchTerms::replaceAccentedCharacters(search).toLower());
    return q.whereEqualTo(K::boutiqueId, boutiqueId);
}

docdb::Query Categorie::getProduits(const docdb::Database& db) const {
    return db.collection(ProduitKeys::collection).whereEqualTo(ProduitKeys::categorieId, id);
}
