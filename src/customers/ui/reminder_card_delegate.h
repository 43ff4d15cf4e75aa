#pragma once

#include "customers/credit_reminders_state.h"

#include <QStyledItemDelegate>

// One credit reminder, painted (no widget per card): the customer's name, phone and the order's
// number, the "ignore_today" button over the red credit badge, a dotted rule, the order's date,
// and the buttons that move the reminder.
class ReminderCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Hit { ignore, tomorrow, sevenDays, other };
    ReminderCardDelegate(const CreditReminderModel& model, QString currency, QObject* parent = nullptr);

    // The texts a person reads on the card, in order.
    QStringList texts(const CreditReminders::Card& c) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void tapped(const QString& orderId, ReminderCardDelegate::Hit hit);

private:
    struct Layout {
        QRect card, name, phone, numero, ignore, badge, rule, date, tomorrow, sevenDays, other;
    };
    Layout layout(const QRect& item, const CreditReminders::Card& c) const;

    const CreditReminderModel& model_;
    QString currency_;
};
