#pragma once

#include "ui/pos_table_ui.h"

#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

class ProduitImageLoader;

// The HR request lists' cards, painted from the page's list model (no widget per row): the
// employee's initials, the name with the status chip, the kind, the period with the day count
// at its right, and for a pending request the user may decide the approve and refuse buttons.
// The bonus cards put the amount in green beside the name, the kind and period on their own line
// under it, and the label beside the status chip below. What it drew is listed on the view in "paintedTexts", for the
// screen checks.
class HrRequestCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Look { request, bonus };
    // images: where the employees' photos are fetched; none shows the initials only.
    HrRequestCardDelegate(Look look, ProduitImageLoader* images, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

    // Where a decidable card's two buttons lie in its row.
    static QRect approveRect(const QRect& row);
    static QRect refuseRect(const QRect& row);

signals:
    void tapped(int row);
    void decided(int row, bool approve);

private:
    Look look_;
    ProduitImageLoader* images_;
    // Each row's texts as last drawn, listed on the view in "paintedTexts".
    mutable PosTableUi::PaintedTexts drawn_;
};
