#pragma once

#include <vector>

namespace docdb {
struct ChangedDocument;
}

// A shop's coupon counts its uses ("utilisations") from the sales that take it: on the shared
// server the count moves only beside the orders of the same batch that explain it.
namespace backend::access {

// Throws Error("permission-denied") when a coupon (boutiques/<shop>/promotions_sociales/<id>) is
// created with uses already counted, or its count moves by anything else than the orders of the
// batch naming it that start or stop counting: +1 for a sale (or a restore from the trash), -1
// for its cancellation. A pro-forma or a trashed order counts none.
void checkCouponUses(const std::vector<docdb::ChangedDocument>& changes);

}  // namespace backend::access
