#pragma once

#include "customers/client_page_state.h"

#include <QStyledItemDelegate>

#include <optional>

// The customer cards of the card view (desktop, beside the detail pane) and of the phone list,
// painted from each customer's document: avatar, name, phone and address, the voucher, balance
// and credit chips, and the desktop's account, edit and delete icons or the phone's account
// button.
class ClientCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { desktop, mobile };
    enum class Hit { card, compte, edit, remove };

    ClientCardDelegate(ClientPageState& state, Kind kind, QObject* parent = nullptr);

    // The width each card is laid out for: the list's viewport.
    void setCardWidth(int width) { width_ = width; }

    // The chips' texts of a customer, in order.
    QStringList chips(const Customer& c, const std::optional<CustomerCreditInfo>& credit) const;
    QList<Hit> actions() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void tapped(const Customer& customer, ClientCardDelegate::Hit hit);

private:
    struct Layout;
    Layout layout(const QRect& item, const Customer& c) const;
    void paintCard(QPainter& p, const Layout& l, const Customer& c, bool selected) const;

    ClientPageState& state_;
    Kind kind_;
    int width_ = 320;
};
