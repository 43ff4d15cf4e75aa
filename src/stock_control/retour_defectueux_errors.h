#pragma once

#include "foundation/app_translations.h"

#include <QString>

// The keys of the defective returns' refusals (marked, so the key check finds them in both
// tables); raised as StockError, whose what() is the translated text.
namespace RetourDefectueuxErrors {
inline const QString accessDenied = trKey("access_denied");
inline const QString missingOrder = trKey("retour_def_missing_order");
inline const QString invalidQty = trKey("retour_def_invalid_qty");
inline const QString avoirNeedsClient = trKey("retour_def_avoir_needs_client");
inline const QString caisseClosed = trKey("retour_def_caisse_closed");
inline const QString exchangeNoStock = trKey("retour_def_exchange_no_stock");
inline const QString invalidAmount = trKey("retour_def_invalid_amount");
inline const QString batchFailed = trKey("stock_batch_failed");
}  // namespace RetourDefectueuxErrors
