#pragma once

#include "docdb/value.h"

#include <QString>

// A restaurant table: {id, "nom", "section" (its section's embedded map)}.
struct TableSection {
    QString id;
    QString nom;
    docdb::Map section;
    static TableSection fromJson(const QString& id, const docdb::Map& map);
    docdb::Map toJson() const;
};
