/*
 * Converts a table between TableSection and its map; the id comes from the caller, not from the
 * map, and a section that is not a map is left empty.
 */
#include "selling/table_section.h"

#include "selling/table_section_keys.h"

TableSection TableSection::fromJson(const QString& id, const docdb::Map& map) {
    TableSection t;
    t.id = id;
    t.nom = map.value(TableSectionKeys::nom).toString();
    if (map.value(TableSectionKeys::section).isMap()) t.section = map.value(TableSectionKeys::section).toMap();
    return t;
}

docdb::Map TableSection::toJson() const { return {{TableSectionKeys::id, id}, {TableSectionKeys::nom, nom}, {TableSectionKeys::section, section}}; }
