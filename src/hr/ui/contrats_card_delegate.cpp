#include "hr/ui/contrats_card_delegate.h"

#include "hr/ui/employer_avatar.h"
#include "hr/ui/employer_row_avatar.h"

#include <QPainter>
#include <QStyleOptionViewItem>

ContratsCardDelegate::ContratsCardDelegate(ProduitImageLoader* images, QObject* parent) : CardDelegate(parent), images_(images) {}

void ContratsCardDelegate::paintLeading(QPainter& p, const QRect& tile, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString shown = index.data(Qt::DisplayRole).toString();
    // "—" stands for a copy without a name: its avatar asks "?".
    const QString name = shown == QStringLiteral("—") ? QString() : shown;
    const QFont base = option.font;
    EmployerRowAvatar::paint(p, tile, index, option, images_, [&name, &base](QPainter& painter, const QRect& circle) {
        EmployerAvatar::paintInitial(painter, QRectF(circle), name, base);
    });
}
