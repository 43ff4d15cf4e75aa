#pragma once

#include "order_management/commande_page_state.h"
#include "order_management/ui/commande_list_cells.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// The order table's rows, painted from each order's stored map (no widget per row): the
// columns of the shop's kind, and the view, edit and delete buttons the user may press.
class CommandeRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int sidePadding = 16;
    using OrderAt = std::function<std::optional<Commande>(const QModelIndex&)>;
    enum class Button { view, edit, remove };

    CommandeRowDelegate(CommandePageState& state, OrderAt orderAt, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The cells of a row (or of the header) in the current columns.
    QList<QRect> cells(const QRect& row) const;
    std::vector<CommandeListCells::Column> columns() const;
    // The buttons a row shows for the order: view always, edit and delete as allowed.
    QList<Button> buttons(const Commande& order) const;

signals:
    void tapped(const Commande& order);
    void buttonTapped(const Commande& order, CommandeRowDelegate::Button button);

private:
    std::optional<Button> buttonAt(const QRect& row, const Commande& order, const QPoint& pos) const;
    void paintCell(QPainter& p, const QRect& cell, CommandeListCells::Cell kind, const Commande& order) const;

    CommandePageState& state_;
    OrderAt orderAt_;
};
