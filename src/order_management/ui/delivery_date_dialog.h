#pragma once

#include "ui/form_dialog.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

class QPushButton;

// The day and time an order was delivered: a day button (a calendar from 1 January 2020 to 30
// days after now) and a time button, both starting at now; "confirm" gives the minute chosen.
class DeliveryDateDialog : public FormDialog {
    Q_OBJECT
public:
    DeliveryDateDialog(QDateTime now, QWidget* host = nullptr);
    static QCoro::Task<std::optional<QDateTime>> ask(QDateTime now, QWidget* host = nullptr);

    QPushButton* dayButton() const { return day_; }
    QPushButton* timeButton() const { return time_; }
    void confirm();

private:
    QCoro::Task<void> pickDay();
    QCoro::Task<void> pickTime();
    void refresh();
    QDateTime now_;
    QDate chosenDay_;
    QTime chosenTime_;
    QPushButton* day_;
    QPushButton* time_;
};
