#pragma once

#include <QStyledItemDelegate>

// Paints a notification as a rounded card: a green-tinted icon square, the title (bold with an
// orange dot while unread), the body and the date line; read ones are paler.
class NotificationTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kGap = 10;
};
