#include "storefront/storefront_indexes.h"

const docdb::IndexTable& storefrontIndexes() {
    static const docdb::IndexTable table{{}, {}};
    return table;
}
