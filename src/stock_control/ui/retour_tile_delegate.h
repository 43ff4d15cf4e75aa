#pragma once

#include "orders/retour_defectueux.h"

#include <QStyledItemDelegate>

#include <functional>

// Paints the returns page's rows as tiles (no widget per return), not tappable: the product
// and its value, the return and order numbers, the quantity, reason and compensation chips,
// and the date with the customer and operator when named.
class RetourTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using RetourAt = std::function<const RetourDefectueux*(int row)>;
    RetourTileDelegate(RetourAt at, QString devise, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Every text a tile shows, in reading order.
    QStringList texts(const RetourDefectueux& r) const;

private:
    RetourAt at_;
    QString devise_;
};
