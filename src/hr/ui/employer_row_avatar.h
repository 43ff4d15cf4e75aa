#pragma once

#include <QRect>
#include <QString>

#include <functional>

class ProduitImageLoader;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

// An employee's round photo painted in a row of the employees' list (no widget per row): the
// cached picture through the loader, asked for once, the row's view repainted when it comes;
// the fallback while it loads, without photo and when it cannot be had.
namespace EmployerRowAvatar {

using Fallback = std::function<void(QPainter& p, const QRect& circle)>;

// The row's stored photo address (its own "photo", else its embedded employee's), empty without one.
QString photoOf(const QModelIndex& index);
// True when the photo was drawn.
bool paint(QPainter& p, const QRect& circle, const QModelIndex& index, const QStyleOptionViewItem& option, ProduitImageLoader* images,
           const Fallback& fallback);

}  // namespace EmployerRowAvatar
