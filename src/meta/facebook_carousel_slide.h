#pragma once

#include "docdb/value.h"

#include <QString>

// One card of a carousel, from one product.
struct FacebookCarouselSlide {
    QString link;         // the product's public page
    QString picture;      // its picture's absolute address
    QString name;
    QString description;  // the price text, or "price on request"

    docdb::Map toMap() const;
    static FacebookCarouselSlide fromMap(const docdb::Map& map);
    bool operator==(const FacebookCarouselSlide&) const = default;
};
