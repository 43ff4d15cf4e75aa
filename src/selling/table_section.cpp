#include "selling/table_section.h"

namespace {
const QString kId = QStringLiteral("id");
const QString kNom = QStringLiteral("nom");
const QString kSection = QStringLiteral("section");
}  // namespace

TableSection TableSection::fromJson(const QString& id, const docdb::Map& map) {
    TableSection t;
    t.id = id;
    t.nom = map.value(kNom).toString();
    if (map.value(kSection).isMap()) t.section = map.value(kSection).toMap();
    return t;
}

docdb::Map TableSection::toJson() const { return {{kId, id}, {kNom, nom}, {kSection, section}}; }
