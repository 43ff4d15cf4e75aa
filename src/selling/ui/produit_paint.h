#pragma once

#include "catalogue/produit.h"

#include <QRectF>
#include <QString>

#include <functional>

class ProduitImageLoader;
class QPainter;

// The painted products of the catalogue: a grid card, a table row and a phone list entry. The
// panel's delegates call them, so a category of any size builds no widget per product.
namespace ProduitPaint {

// What a product shows beside its record.
struct Look {
    QString devise;
    qint64 cartQuantity = 0;
    qint64 unitPrice = 0;  // the effective unit price for the cart quantity
    bool wide = false;     // a window at least 1024 wide
    bool hovered = false;
    std::function<void()> onPictureReady;  // a thumbnail arrived: repaint
    ProduitImageLoader* images = nullptr;   // where the pictures come from; none leaves the placeholder
};

// The card's frame lies inside rect; a hovered card is drawn 2 higher.
void card(QPainter& p, const QRectF& rect, const Produit& produit, const Look& look);
// A table row of product, price, stock and cart quantity in the flexes 4 : 2 : 1 : 1.
void tableRow(QPainter& p, const QRectF& rect, int rowIndex, const Produit& produit, const Look& look);
inline constexpr int kTableRowHeight = 68;
// A phone entry: the picture in 30 % of the width, then name and prices; 100 high.
void listEntry(QPainter& p, const QRectF& rect, const Produit& produit, const Look& look);
inline constexpr int kListEntryHeight = 100;

// The texts a card shows under the name, empty when the product has no price.
struct PriceLines {
    QString price;        // the effective unit price
    bool discounted = false;  // green, and the normal price struck through below
    QString normal;
    QString wholesale;    // "Gros: 500 à partir de 10", or empty
};
PriceLines priceLines(const Produit& produit, const Look& look);

}  // namespace ProduitPaint
