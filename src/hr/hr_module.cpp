#include "hr/hr_module.h"

#include "hr/hr_indexes.h"

Module hrModule() {
    return Module{
        .name = QStringLiteral("hr"),
        .indexes = hrIndexes(),
        .collections = {},
        .storage = {},
    };
}
