#pragma once

#include "catalogue/produit.h"
#include "clock/clock.h"
#include "session/boutique.h"
#include "stock/lot_record.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// What the product detail screen shows of a product, as texts and colours: the figure tiles,
// the lot lines and the sale-unit lines. Pure, so the screen draws and the tests read the same.
namespace ProduitDetailRules {

namespace Colors {
inline const QColor green{0x0B, 0x8E, 0x36};
inline const QColor normal{0x1A, 0x1A, 0x2E};
inline const QColor red{0xEF, 0x44, 0x44};
inline const QColor orange{0xF5, 0x7C, 0x00};
inline const QColor deepOrange{0xFF, 0x57, 0x22};
}  // namespace Colors

struct Tile {
    QString labelKey;
    QString value;
    QColor color;
};
// In the screen's order, each only under its condition; empty: no section.
std::vector<Tile> tiles(const Produit& produit, const QString& devise);

// A picture address worth loading: not empty and not the placeholder picture.
bool hasPicture(const Produit& produit);
// Lots show only when the shop and the product both track expiry, and the product its stock.
bool showsLots(const Boutique& boutique, const Produit& produit);

struct LotLine {
    enum class Badge { Expired, ExpiringSoon, Date };
    QString numero;
    QString expiryText;  // "Date de péremption: 2026-03-09 (10 jours)"
    Badge badge = Badge::Date;
    QString badgeText;   // translated, or the lot's own date text
    QColor badgeColor;
    QString quantityText;  // "Qté: 5"
    std::optional<qint64> days;
};
LotLine lotLine(const LotProduit::Lot& lot, const platform::Clock& clock);

struct UnitLine {
    QString id;
    QString nom;
    QString quantityText;
    QString priceText;      // empty without a sale price
    QString wholesaleText;  // empty without both a wholesale price and a threshold
    docdb::Map unit;
};
std::vector<UnitLine> unitLines(const Produit& produit, const QString& devise);

// The product's barcodes as texts.
QStringList barcodes(const Produit& produit);

}  // namespace ProduitDetailRules
