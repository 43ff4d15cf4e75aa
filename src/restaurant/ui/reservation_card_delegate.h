#pragma once

#include "restaurant/reservation_page_state.h"

#include <QStyledItemDelegate>

#include <optional>

// Draws a booking as its card, painted so a long list costs only the rows on screen: the name
// and status badge, the time and guests, the phone, the table, the notes on at most two lines
// and, for a booking still expected and a user who may change it, the row of action chips.
class ReservationCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ReservationCardDelegate(bool withActions, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The chip under a point of a row's cell, none outside the chips.
    std::optional<ReservationPageState::Action> actionAt(const QRect& row, const QModelIndex& index, const QPoint& at) const;
    // Where each chip of a row is drawn, in the order of ReservationPageState::actions().
    QList<QRect> chipRects(const QRect& row, const QModelIndex& index) const;

private:
    bool showsChips(const QModelIndex& index) const;
    bool withActions_;
};
