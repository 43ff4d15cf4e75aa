/*
 * Finds the selling entry by cross-casting the navigator to its host.
 */
#include "shell/selling_entry.h"

#include "foundation/navigator.h"

SellingEntry* sellingEntryOf(Navigator& nav) {
    auto* host = dynamic_cast<SellingEntryHost*>(&nav);
    return host ? host->sellingEntry() : nullptr;
}
