#pragma once

#include <QStyledItemDelegate>

// Paints one theme card in its grid cell: the style's schematic preview in its own palette and
// the card's accent, the name over the tagline, the selection ring and check.
class StorefrontThemeCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit StorefrontThemeCardDelegate(QObject* parent = nullptr);
    static constexpr int gap = 10;
    static constexpr double cardRatio = 1.05;  // width over height
    // The grid's geometry, set by the picker when its width or columns change.
    void setGrid(int width, int columns);
    int cellWidth() const;
    int cardHeight() const;
    // The card inside its cell (the cell also holds the gap after it), in the column the list
    // placed the cell.
    QRect cardRect(const QRect& cell) const;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int width_ = 300;
    int columns_ = 1;
};
