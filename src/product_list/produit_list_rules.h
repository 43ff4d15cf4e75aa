#pragma once

#include "catalogue/produit.h"
#include "clock/clock.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the product list's views show for a product, without widgets: the stock filters a shop
// offers, the grid's geometry, the table's columns and the conditions behind every badge, line
// and chip.
namespace ProduitListRules {

// The colours that carry a meaning; the views take them from the theme.
enum class Tone {
    none,
    red,         // out of stock, expired, at or below threshold
    deepOrange,  // threshold, expiring soon, after-sales stock
    blueGrey,    // pressing services
};

// The stock filter keys the shop offers, in the order of the filter table: no "stock_sav" in a
// hospitality shop, no expiry filters without the shop's expiry tracking.
QStringList stockFilterOptions(const Boutique& shop);

// The grid's own columns and card ratio (width / height) by the width available to it.
struct GridSize {
    int columns;
    double ratio;
};
GridSize gridSize(double width);
inline constexpr int kGridGap = 8;
// The grid reads pages of 15, the table and the list pages of 10.
inline constexpr int kGridPage = 15;
inline constexpr int kRowsPage = 10;

// What the page knows of its shop and user, read by every view.
struct Viewer {
    Boutique shop;
    bool cashier = false;   // the role is exactly "Caissier"
    bool pressing = false;  // a laundry shop
    bool canEdit = false;   // ajouterModifierDesProduits
    bool canDelete = false; // supprimerDesProduits
    bool showPurchaseColumns() const { return !cashier; }
    static Viewer of(const Boutique& shop, const std::optional<Utilisateur>& user, const RolePermissions& roles);
};

bool isCashier(const std::optional<Utilisateur>& user);
bool isPressingService(const Produit& p, const Viewer& v);
// "seuil_critique" is set and the stock is not above it.
bool atOrBelowThreshold(const Produit& p);
// What "below_critical_threshold" keeps of its query's answer.
bool keptBelowThreshold(const Produit& p);

// The table's columns, in order.
enum class Column { photo, name, category, salePrice, purchasePrice, stock, stockValuePurchase, stockValueSale, actions };
struct ColumnSpec {
    Column column;
    QString headerKey;
    int flex;
    Qt::Alignment align;
};
QList<ColumnSpec> tableColumns(const Viewer& v);
inline constexpr int kTableMinWidth = 1280;

// A status badge: a translation key or a plain number, in its colour.
struct Badge {
    QString text;  // already translated or a number
    Tone tone;
};

// The table's stock cell: the first rule that applies, then the after-sales line.
struct StockCell {
    enum class Kind { pressing, expired, expiringSoon, notTracked, outOfStock, threshold, plain } kind;
    QString text;  // the translated badge, or the stock number
    Tone tone;
    std::optional<qint64> afterSales;  // the "stock_sav_short" line
};
StockCell stockCell(const Produit& p, const Viewer& v, const platform::Clock& clock);

// The expiry chip, or none.
std::optional<Badge> expiryChip(const Produit& p, const Viewer& v, const platform::Clock& clock);

// The lines of a grid card that depend on conditions.
struct CardLines {
    bool price = false;               // "prix_vente" ≥ 1
    bool stock = false;               // the stock line
    bool stockRed = false;            // at or below threshold
    bool warningMark = false;         // the red mark on the picture
    bool afterSales = false;          // "stock_sav_label"
    bool pressing = false;            // "pressing_article_service"
    bool purchase = false;            // "purchase_price_label"
};
CardLines cardLines(const Produit& p, const Viewer& v);

// The lines of a phone list item that depend on conditions.
struct ListLines {
    bool stock = false;      // tracked and not a cashier
    bool stockRed = false;
    bool afterSales = false;
    bool threshold = false;  // at or below threshold, tracked or not
};
ListLines listLines(const Produit& p, const Viewer& v);

// The money cells of the table: none shows "—".
std::optional<qint64> purchasePriceCell(const Produit& p, const Viewer& v);
std::optional<qint64> stockValuePurchase(const Produit& p);
std::optional<qint64> stockValueSale(const Produit& p);

// "critical_stock_alert" with "{threshold}" filled.
QString criticalStockTooltip(const Produit& p);

}  // namespace ProduitListRules
