#pragma once

#include "customers/client_page_state.h"

#include <QStringList>
#include <QStyledItemDelegate>

#include <optional>

// The customer table's rows, painted from each customer's document (no widget per row): name
// with its avatar, phone, address, the balance, voucher and credit badges, and the actions the
// user may press.
class ClientRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int sidePadding = 16;
    // The table is never narrower; a narrower window scrolls it sideways.
    static constexpr int minimumWidth = 1100;
    // A press held this long records a debt of the customer, as a right click does.
    static constexpr quint64 kLongPressMs = 500;
    enum class Button { view, compte, edit, remove };

    explicit ClientRowDelegate(ClientPageState& state, QObject* parent = nullptr);

    // The header's labels (upper case) and the cells of a row or of the header.
    static QStringList headerLabels();
    static QList<int> weights();
    static QList<QRect> cells(const QRect& row);
    QList<Button> buttons() const;
    // The badges of a customer, as "label : amount" with their colours, in order.
    struct Badge {
        QString text;
        QColor color;
    };
    QList<Badge> badges(const Customer& c, const std::optional<CustomerCreditInfo>& credit) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void tapped(const Customer& customer);
    void buttonTapped(const Customer& customer, ClientRowDelegate::Button button);
    // Only for a user who may record a customer's debt.
    void longPressed(const Customer& customer);

private:
    std::optional<Button> buttonAt(const QRect& row, const QPoint& pos) const;

    ClientPageState& state_;
    int pressedRow_ = -1;
    quint64 pressedAt_ = 0;
};
