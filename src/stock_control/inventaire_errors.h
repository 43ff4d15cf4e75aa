#pragma once

#include "foundation/app_translations.h"

#include <QString>

// The keys of the inventories' refusals (marked, so the key check finds them in both tables);
// raised as StockError, whose what() is the translated text.
namespace InventaireErrors {
inline const QString accessDenied = trKey("access_denied");
inline const QString error = trKey("error");
inline const QString noScanLines = trKey("inventory_scan_no_lines");
inline const QString scanTooLarge = trKey("inventory_scan_batch_too_large");
inline const QString selectWarehouse = trKey("select_warehouse");
inline const QString batchFailed = trKey("stock_batch_failed");
// A typed count without a single line: the form's own fixed text, in no table (StockError shows
// it as it stands).
inline const QString noLines = QStringLiteral("Aucune ligne d'inventaire");
}  // namespace InventaireErrors
