#pragma once

#include <QList>
#include <QStyledItemDelegate>

// Paints a shop's mobile-money payments or payouts (BoutiqueDjomyRowsModel) as table rows on
// wide screens and as cards on narrow ones, so that a list of any length builds no widget per
// row.
class BoutiqueDjomyRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { payments, payouts };
    BoutiqueDjomyRowDelegate(Kind kind, QObject* parent = nullptr);

    void setTable(bool table) { table_ = table; }
    bool table() const { return table_; }
    // The columns' relative widths, for the header over the rows.
    QList<int> flexes() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintRow(QPainter& p, const QRect& r, const QModelIndex& index) const;
    void paintCard(QPainter& p, const QRect& r, const QModelIndex& index) const;

    Kind kind_;
    bool table_ = true;
};
