#include "selling/selling_module.h"

#include "selling/selling_indexes.h"

Module sellingModule() {
    // The selling screen's reads of the restaurant's floor (an area's tables, a shop's
    // bookings); the collections are the restaurant's.
    return Module{.name = QStringLiteral("selling"), .indexes = sellingIndexes(), .collections = {}, .storage = {}};
}
