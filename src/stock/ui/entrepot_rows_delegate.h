#pragma once

#include <QList>
#include <QStyledItemDelegate>

#include <optional>

// The painted rows of the warehouse lists (no widget per row): a warehouse as a table row or
// a card with its action buttons, a stock row as a table row or a card with its quantity.
namespace EntrepotRows {

enum class Action { AddStock, Transfer, Edit, Delete };
enum class Kind { Warehouse, Stock };

inline constexpr int kTableRowHeight = 60;
inline constexpr int kCardHeight = 104;
inline constexpr int kCompactCardHeight = 138;  // the actions on a line of their own
inline constexpr int kStockCardHeight = 72;

QString tooltipKey(Action a);
QString iconOf(Action a);
// Table cells: a warehouse 3, 3, 2, 3; a stock row 4, 2.
QList<QRect> cells(const QRect& row, Kind kind);

}  // namespace EntrepotRows

class EntrepotRowsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // compact: a phone's cards, their actions under the text.
    EntrepotRowsDelegate(EntrepotRows::Kind kind, bool table, QList<EntrepotRows::Action> actions, bool compact = false, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    QList<QRect> actionRects(const QRect& row) const;
    std::optional<EntrepotRows::Action> actionAt(const QRect& row, const QPoint& pos) const;

signals:
    void rowTapped(int row);
    void actionTapped(int row, EntrepotRows::Action action);

private:
    void paintWarehouseRow(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered, const QPoint& mouse) const;
    void paintWarehouseCard(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered, const QPoint& mouse) const;
    void paintStock(QPainter& p, const QRect& r, const QModelIndex& index) const;
    QRect cardRect(const QRect& row) const;

    EntrepotRows::Kind kind_;
    bool table_;
    QList<EntrepotRows::Action> actions_;
    bool compact_;
};
