#include "trucks/trucks_indexes.h"

const docdb::IndexTable& trucksIndexes() {
    static const docdb::IndexTable table{{}, {}};
    return table;
}
