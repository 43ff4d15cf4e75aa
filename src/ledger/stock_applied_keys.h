#pragma once

#include <QString>

// What an order or a movement records of the stock it took, so that a retry, an edit or a
// trash gives back exactly that: the stored keys, as tills in the field read them.
namespace StockAppliedKeys {
inline const QString applied = QStringLiteral("stock_applied");    // bool
inline const QString qtys = QStringLiteral("stock_applied_qtys");  // product id -> base units
inline const QString at = QStringLiteral("stock_applied_at");      // server time of the write
}  // namespace StockAppliedKeys
