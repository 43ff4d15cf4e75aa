#pragma once

#include "real_estate/immo_transactions_state.h"
#include "ui/list_page_views.h"

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>

#include <optional>

// Draws a due date or payment as its card or as a row of the desktop table, painted so a long
// list costs only the rows on screen: the checkbox, the reference and kind, the property, the
// tenant, the due date, the amount, the status and the actions the user's rights and the status
// allow. A tap is resolved to the action under it by actionAt.
class ImmoTransactionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ImmoTransactionDelegate(const ImmoTransactionsState* state, bool table, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // What a tap at a point of a row's cell reaches; none outside the checkbox and the buttons.
    std::optional<ImmoTransactionsState::Action> actionAt(const QRect& row, const QModelIndex& index, const QPoint& at) const;

    // The table's columns: the checkboxes, then reference, property, tenant, due date, amount,
    // status and actions.
    static QList<ListPageViews::TableColumn> columns();
    static QColor toneColour(ImmoTransactionsState::Tone tone);
    static constexpr int kTableRowHeight = 56;

private:
    struct Button {
        ImmoTransactionsState::Action action;
        QString text;
        QString icon;
        QColor colour;
        bool filled;
        QRect rect;
    };
    QList<Button> buttons(const QRect& row, const QModelIndex& index) const;
    bool showsCheckbox() const;
    QRect checkboxRect(const QRect& row) const;
    QList<int> flexes() const;

    const ImmoTransactionsState* state_;  // the page's, which outlives its list
    bool table_;
};
