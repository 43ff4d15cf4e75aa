#pragma once

#include "docdb/database.h"
#include "docdb/value.h"
#include "session/section.h"

#include <QString>

// A restaurant table standing in a dining area. An order embeds toJson() under "table".
struct TableSection {
    QString id;
    QString nom;
    Section section;  // the area's copy taken when the table was created or last moved

    // Throws records::RecordError when "nom" is not a text or "section" is no area map
    // (Section::fromJson, under the map's "id", which must be a text).
    static TableSection fromJson(const QString& id, const docdb::Map& map);
    // {"id", "nom", "section": the area's embedded form}.
    docdb::Map toJson() const;

    // ---- Data operations (src/restaurant/table_section_data.cpp), on "tables" ----
    // Guarded single writes: they return at once and check no right (the floor plan's service
    // does). A new table of the area; throws records::RecordError, writing nothing, when "nom"
    // is not a text.
    static docdb::DocumentReference create(docdb::Database db, WriteGuardService& guard, docdb::Map fields, const Section& area);
    // Renaming ({"nom"}) or moving ({"section": the target area's embedded form}); the search
    // terms follow "nom" when it is given (and must then be a text).
    static void update(docdb::Database db, WriteGuardService& guard, const TableSection& table, docdb::Map fields);
    static void remove(docdb::Database db, WriteGuardService& guard, const TableSection& table);

    // What goes after the word "Table" in a text that puts it before a table's name: tables are
    // often named "Table 2", and "Table Table 2" says it twice. A name without that word ("2",
    // "Terrasse") is kept whole.
    static QString nameAfterTableWord(const QString& nom);
};
