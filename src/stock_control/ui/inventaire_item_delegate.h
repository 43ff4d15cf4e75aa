#pragma once

#include "stock_control/inventaire.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Paints the inventories list's rows, as cards (the selected one with a thicker border) or as
// table rows with their print and delete buttons. A list of any length builds no widget per
// row; the page hit-tests the buttons through actionRects.
class InventaireItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { imprimer, supprimer };
    using InventaireAt = std::function<std::optional<Inventaire>(int row)>;
    using SelectedId = std::function<QString()>;

    static constexpr int kTableMinWidth = 1200;
    static const QList<int>& columns();

    InventaireItemDelegate(InventaireAt at, SelectedId selectedId, bool canDelete, QObject* parent = nullptr);

    void setTable(bool table) { table_ = table; }
    bool table() const { return table_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The buttons' tooltips ("print", "delete").
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override;

    // The table row's buttons where they are painted; a card has none.
    std::vector<std::pair<Action, QRect>> actionRects(const QRect& row) const;
    // The table's header, its columns as the rows'.
    static QWidget* header();

private:
    void paintCard(QPainter& p, const QRect& r, const Inventaire& inventaire, bool hovered) const;
    void paintRow(QPainter& p, const QRect& r, const Inventaire& inventaire, bool hovered, const QPoint& mouse) const;

    InventaireAt at_;
    SelectedId selectedId_;
    bool canDelete_;
    bool table_ = false;
};
