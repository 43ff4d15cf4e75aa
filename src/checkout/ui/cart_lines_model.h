/*
 * Declares a flat list model that owns the cart lines and a delegate that paints them, meant to be
 * used together because the delegate reads whole lines through line().
 */
#pragma once

#include "checkout/paiement_page_view.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

// The wide layout's cart: one painted card per line, so a long cart costs one view.
class CartLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setLines(std::vector<PaiementPageView::CartLine> lines);
    // Throws std::out_of_range for a bad row, negative ones included. The reference lasts until
    // the next setLines.
    const PaiementPageView::CartLine& line(int row) const { return lines_.at(size_t(row)); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<PaiementPageView::CartLine> lines_;
};

class CartLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Card height and the space under it; paint places its contents by fixed offsets that assume
    // this height.
    static constexpr int kHeight = 76;
    static constexpr int kGap = 8;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
