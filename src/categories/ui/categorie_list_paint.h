#pragma once

#include "catalogue/categorie.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <utility>

class ProduitImageLoader;
class QPainter;

// The category page's cards and table rows, painted rather than built from widgets, with the
// rectangles of their buttons for the delegate's hit tests.
namespace CategorieListPaint {

// actions: a long press, or a right click with a mouse, on the card or row.
enum class Hit { none, edit, remove, actions };
using Buttons = QList<std::pair<Hit, QRect>>;

struct Look {
    bool compact = false;   // a phone: the shared mobile card, no buttons
    bool selected = false;  // outlined on a phone
    bool mayEdit = false;
    bool mayDelete = false;
    bool hovered = false;
    QPoint mouse{-1, -1};
    QString countText;
    std::function<void()> onPictureReady;
    ProduitImageLoader* images = nullptr;  // where the pictures come from; none paints the icon
};

inline constexpr int kCompactCardHeight = 92;
inline constexpr int kCardHeight = 128;
inline constexpr int kRowHeight = 76;
inline constexpr int kHeaderHeight = 44;
inline constexpr int kTableMinWidth = 900;
inline constexpr int kCardIconButton = 25 + 12;  // the card's edit and delete squares
inline const QList<int> kColumnFlexes{3, 4, 2};

// The picture, cropped to fill with rounded corners, else (none, or failing) the category icon.
void thumbnail(QPainter& p, const QRect& box, const QString& image, const std::function<void()>& onReady,
               ProduitImageLoader& images);
// A square of the brand green at 10 % with the category icon at 0.55 of its side.
void categoryIcon(QPainter& p, const QRect& box);

void card(QPainter& p, const QRect& item, const Categorie& c, const Look& look);
Buttons cardButtons(const QRect& item, const Look& look);

void tableHeader(QPainter& p, const QRect& row);
void tableRow(QPainter& p, const QRect& row, const Categorie& c, const Look& look);
Buttons rowButtons(const QRect& row, const Look& look);

Hit hitAt(const Buttons& buttons, const QPoint& pos);

}  // namespace CategorieListPaint
