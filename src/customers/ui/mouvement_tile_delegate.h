#pragma once

#include <QStyledItemDelegate>

// A movement's tile, painted from the list's rows: the kind in green or red, the date and
// time, the note and the recording user when there are, the hint that a tap prints; on the
// right the signed amount, the balance after it and the receipt icon.
class MouvementTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MouvementTileDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The height of a tile with that many lines on its left.
    static int heightFor(int lines);
};
