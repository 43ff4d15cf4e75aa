#pragma once

#include "docdb/value.h"

#include <QString>

#include <memory>

class Boutique;

// A room or area of a shop (restaurant tables are grouped by section). It carries an
// embedded copy of its shop.
class Section {
public:
    QString id;
    QString nom;
    std::shared_ptr<const Boutique> boutique;  // none when the stored map has no shop

    // Throws records::RecordError on a missing "nom", or when "boutique" is not a shop map.
    static Section fromJson(const QString& id, const docdb::Map& map);
    // {"id", "nom", "boutique": the shop's embedded form}.
    docdb::Map toJson() const;
};
