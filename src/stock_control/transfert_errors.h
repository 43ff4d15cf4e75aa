#pragma once

#include "foundation/app_translations.h"

#include <QString>

// The keys of the shop transfers' refusals (marked, so the key check finds them in both tables);
// they are raised as StockError, whose what() is the translated text.
namespace TransfertErrors {
inline const QString accessDenied = trKey("access_denied");
inline const QString alreadyApplied = trKey("transfer_already_applied");
inline const QString notPending = trKey("transfer_not_pending");
inline const QString insufficientStock = trKey("insufficient_stock");
inline const QString batchTooLarge = trKey("transfer_batch_too_large");
inline const QString batchFailed = trKey("stock_batch_failed");
inline const QString unreadable = trKey("transfer_unreadable");
inline const QString tooManyProducts = trKey("transfer_too_many_products");
}  // namespace TransfertErrors
