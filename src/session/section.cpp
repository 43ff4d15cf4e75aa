#include "session/section.h"

#include "session/boutique.h"
#include "foundation/record_fields.h"

namespace {
const QString kId = QStringLiteral("id");
const QString kNom = QStringLiteral("nom");
const QString kBoutique = QStringLiteral("boutique");
}  // namespace

Section Section::fromJson(const QString& id, const docdb::Map& map) {
    Section s;
    s.id = id;
    s.nom = records::requiredText(map, kNom);
    if (std::optional<docdb::Map> shop = records::optionalMap(map, kBoutique))
        s.boutique = std::make_shared<const Boutique>(Boutique::fromJson(shop->value(kId).toString(), *shop));
    return s;
}

docdb::Map Section::toJson() const {
    docdb::Map m;
    m.insert(kId, id);
    m.insert(kNom, nom);
    m.insert(kBoutique, boutique ? docdb::Value(boutique->toJson()) : docdb::Value());
    return m;
}
