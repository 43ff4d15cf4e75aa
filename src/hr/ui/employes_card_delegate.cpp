/*
 * Paints an employee card's leading tile with the round photo, or with the name's initial while
 * there is no picture to show.
 */
#include "hr/ui/employes_card_delegate.h"

#include "hr/ui/employer_avatar.h"
#include "hr/ui/employer_row_avatar.h"

#include <QPainter>
#include <QStyleOptionViewItem>

EmployesCardDelegate::EmployesCardDelegate(ProduitImageLoader* images, QObject* parent) : CardDelegate(parent), images_(images) {}

void EmployesCardDelegate::paintLeading(QPainter& p, const QRect& tile, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString name = index.data(Qt::DisplayRole).toString();
    const QFont base = option.font;
    // The captured references are locals of this call, so the fallback must not be kept beyond it.
    EmployerRowAvatar::paint(p, tile, index, option, images_, [&name, &base](QPainter& painter, const QRect& circle) {
        EmployerAvatar::paintInitial(painter, QRectF(circle), name, base);
    });
}
