// The orders, of the ledger's kind "order".
#include "foundation/collections.h"

Module ordersModule() {
    const auto ofShop = [](const QString& path) { return CollectionAccess{.path = path}; };
    return Module{.collections = {{.access = ofShop(Collections::commandes), .ledger = LedgerKind::order}}};
}
