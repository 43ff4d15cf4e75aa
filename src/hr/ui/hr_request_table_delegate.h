#pragma once

#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>

class ProduitImageLoader;

// The HR request tables' rows, painted from the page's list model: the employee's initials and
// name, the page's text columns, an amount in semi-bold and the status badge. A tap reports
// its row.
class HrRequestTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 56;
    struct Column {
        QString headerKey;
        int flex = 1;
        Qt::Alignment align = Qt::AlignLeft;
        enum class Kind { name, text, money, badge } kind = Kind::text;
        int role = Qt::DisplayRole;
    };

    // images: where the employees' photos are fetched; none shows the initials only.
    HrRequestTableDelegate(QList<Column> columns, ProduitImageLoader* images, QObject* parent = nullptr);
    const QList<Column>& columns() const { return columns_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

signals:
    void tapped(int row);

private:
    QList<int> flexes() const;

    QList<Column> columns_;
    ProduitImageLoader* images_;
};
