#pragma once

#include "catalogue/produit.h"
#include "clock/clock.h"
#include "product_list/produit_list_rules.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>
#include <utility>

class ProduitImageLoader;
class QPainter;

// The product list's grid cards, table rows and phone list items, painted rather than built
// from widgets, with the rectangles of their buttons for the delegate's hit tests.
namespace ProduitListPaint {

// labels: a long press on a card or a row, for the product's barcode labels.
enum class Hit { none, view, edit, remove, menu, labels };
using Buttons = QList<std::pair<Hit, QRect>>;

struct Look {
    const ProduitListRules::Viewer* viewer = nullptr;
    const platform::Clock* clock = nullptr;
    bool wide = false;  // the screen is at least 1024 wide: the cards' text a step larger
    bool hovered = false;
    QPoint mouse{-1, -1};
    std::function<void()> onPictureReady;
    ProduitImageLoader* images = nullptr;  // where the pictures come from; none leaves the placeholder
};

inline constexpr int kRowHeight = 72;
inline constexpr int kHeaderHeight = 48;
inline constexpr int kListItemHeight = 81;  // 80 and the separator
inline constexpr int kMenuSide = 40;

QColor toneColor(ProduitListRules::Tone tone);

void card(QPainter& p, const QRect& cell, const Produit& produit, const Look& look);
Buttons cardButtons(const QRect& cell, const Look& look);

void tableHeader(QPainter& p, const QRect& row, const ProduitListRules::Viewer& viewer);
void tableRow(QPainter& p, const QRect& row, const Produit& produit, const Look& look);
Buttons rowButtons(const QRect& row, const Look& look);

// viewWidth: the list's width, of which the picture box takes 30 %.
void listItem(QPainter& p, const QRect& item, const Produit& produit, const Look& look);
Buttons listButtons(const QRect& item, const Look& look);

// A hit on a button of the buttons, else none.
Hit hitAt(const Buttons& buttons, const QPoint& pos);

}  // namespace ProduitListPaint
