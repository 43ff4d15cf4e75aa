#pragma once

#include <QString>

// The filter names of the product list (Produit::paginate); any other name adds nothing.
namespace ProduitFilters {
inline const QString outOfStock = QStringLiteral("out_of_stock");
inline const QString stockAlert = QStringLiteral("stock_alert");
inline const QString belowCriticalThreshold = QStringLiteral("below_critical_threshold");
inline const QString inStock = QStringLiteral("in_stock");
inline const QString expiringSoon = QStringLiteral("expiring_soon");
inline const QString expired = QStringLiteral("expired");
inline const QString stockSav = QStringLiteral("stock_sav");
// "stock_alert" takes a tracked product whose stock is above 0 and at most this.
inline constexpr int stockAlertLimit = 10;
}  // namespace ProduitFilters
