#include "trucks/trucks_module.h"

#include "trucks/trucks_indexes.h"

Module trucksModule() {
    return Module{
        .name = QStringLiteral("trucks"),
        .indexes = trucksIndexes(),
        .collections = {},
        .storage = {},
    };
}
