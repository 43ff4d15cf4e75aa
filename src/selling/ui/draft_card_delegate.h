#pragma once

#include "selling/commandes_brouillon_page_state.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

// The loaded drafts as list rows; the delegate reads the draft through draftRole.
class DraftListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { draftRole = Qt::UserRole + 1 };
    explicit DraftListModel(CommandesBrouillonPageState* state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const CommandesBrouillonPageState& state() const { return *state_; }

private:
    CommandesBrouillonPageState* state_;
};

// A draft drawn as a card: number, date and status badge, the total and line chips, cashier
// and customer, and the print and details buttons. Painted, so a long list costs only the rows
// on screen.
class DraftCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Button { none, print, details };
    explicit DraftCardDelegate(const DraftListModel* model, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Which button of the card drawn in rect lies under pos.
    static Button buttonAt(const QRect& rect, const QPoint& pos);

private:
    const DraftListModel* model_;
};
