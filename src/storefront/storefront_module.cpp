#include "storefront/storefront_module.h"

#include "storefront/storefront_indexes.h"

Module storefrontModule() {
    return Module{
        .name = QStringLiteral("storefront"),
        .indexes = storefrontIndexes(),
        .collections = {},
        .storage = {},
    };
}
