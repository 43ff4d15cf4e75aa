#include "hr/hr_indexes.h"

const docdb::IndexTable& hrIndexes() {
    static const docdb::IndexTable table{{}, {}};
    return table;
}
