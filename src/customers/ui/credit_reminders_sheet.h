#pragma once

#include "ui/bottom_sheet.h"

class ClientPageState;
class CreditRemindersState;
class QListView;
class QStackedLayout;
class ReminderCardDelegate;
class ToastCenter;

// "credit_reminders": the day's reminders as cards, each moved to tomorrow, to seven days later or
// to a chosen day, or hidden for the rest of the day. Opens at 70 % of the window, dragged between
// 50 % and 95 %; a tap outside does not close it. Its listener ends when it closes.
class CreditRemindersSheet : public BottomSheet {
    Q_OBJECT
public:
    CreditRemindersSheet(ClientPageState& page, ToastCenter& toasts, QWidget* host);

    CreditRemindersState& state() const { return *state_; }
    QListView* list() const { return list_; }
    ReminderCardDelegate* cards() const { return cards_; }
    // The chosen day's picker for an order, opened on tomorrow.
    QWidget* openDatePicker(const QString& orderId);

private:
    void follow();
    void postpone(const QString& orderId, int days);
    void moveTo(const QString& orderId, const QDate& day);

    CreditRemindersState* state_;
    ToastCenter& toasts_;
    QStackedLayout* stack_;
    QWidget* loading_;
    QWidget* empty_;
    QWidget* listArea_;
    QListView* list_;
    ReminderCardDelegate* cards_;
};
