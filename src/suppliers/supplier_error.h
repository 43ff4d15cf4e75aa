#pragma once

#include "foundation/app_translations.h"
#include "stock/stock_error.h"

#include <QString>

// The keys of the purchasing services' refusals (marked, so the key check finds them in both
// tables).
namespace SupplierErrors {
inline const QString accessDenied = trKey("access_denied");
inline const QString cannotDeleteHasData = trKey("supplier_cannot_delete_has_data");
inline const QString statusChanged = trKey("purchase_order_status_changed");
inline const QString batchFailed = trKey("stock_batch_failed");
}  // namespace SupplierErrors

// A purchasing refusal, its message translated as the stock's are: what() is the text a
// person is shown.
class SupplierError : public StockError {
public:
    using StockError::StockError;
};
