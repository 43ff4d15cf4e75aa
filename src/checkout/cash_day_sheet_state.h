#pragma once

#include "cash/cash_device.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The cash-day sheet without widgets: while an earlier day's order is edited with a changed
// paid amount, the day whose session receives the difference. Once a day is chosen it says
// whether that day has a session; without one the difference goes to today's session.
class CashDaySheetState : public QObject {
    Q_OBJECT
public:
    // The sessions looked up are those the device's database holds.
    CashDaySheetState(CashDevice device, Boutique shop, qint64 originalPaid, qint64 newPaid, QDate today,
                      QObject* parent = nullptr);
    ~CashDaySheetState() override { *alive_ = false; }

    QDate firstDay() const { return QDate(2020, 1, 1); }
    QDate lastDay() const { return today_; }
    const std::optional<QDate>& day() const { return day_; }
    // None until the chosen day's sessions have been looked up.
    const std::optional<bool>& daySessionFound() const { return found_; }
    bool canConfirm() const { return day_.has_value() && found_.has_value(); }

    // A day outside the picker's range is ignored; the previous choice stays.
    QCoro::Task<void> chooseDay(QDate day);

    QString dayText() const;         // "no_date_selected" or "selected_date"
    QString chooseLabel() const;     // "select" or "edit"
    QString originalText() const;
    QString newText() const;
    QString differenceText() const;
    qint64 difference() const { return newPaid_ - originalPaid_; }
    QString noteText() const;        // where the difference goes
    QString confirmLabel() const;    // "confirm_and_continue" or "select_date_first"

signals:
    void changed();

private:
    CashDevice device_;
    Boutique shop_;
    qint64 originalPaid_;
    qint64 newPaid_;
    QDate today_;
    std::optional<QDate> day_;
    std::optional<bool> found_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
