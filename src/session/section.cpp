/*
 * Converts a dining area between its stored map and a Section with its embedded shop. Reading is
 * strict: a missing shop map throws, so a section that was read has a shop.
 */
#include "session/section.h"

#include "foundation/record_fields.h"
#include "session/boutique.h"
#include "session/boutique_keys.h"
#include "session/section_keys.h"

Section Section::fromJson(const QString& id, const docdb::Map& map) {
    Section s;
    s.id = id;
    s.nom = records::requiredText(map, SectionKeys::nom);
    const std::optional<docdb::Map> shop = records::optionalMap(map, SectionKeys::boutique);
    if (!shop) throw records::RecordError(records::ErrorKeys::missingField, SectionKeys::boutique);
    // The shop's id comes from inside the embedded map; the id parameter is the area's own.
    s.boutique = std::make_shared<const Boutique>(Boutique::fromJson(records::requiredText(*shop, BoutiqueKeys::id), *shop));
    return s;
}

docdb::Map Section::toJson() const {
    docdb::Map m;
    m.insert(SectionKeys::id, id);
    m.insert(SectionKeys::nom, nom);
    m.insert(SectionKeys::boutique, boutique ? docdb::Value(boutique->toJson()) : docdb::Value());
    return m;
}
