#pragma once

#include "real_estate/real_estate_sources.h"
#include "real_estate/transaction_immobiliere.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QMap>
#include <QObject>
#include <QString>

#include <exception>
#include <vector>

// The due-date calendar without its widgets: one month of the shop's due dates read at once (not
// followed), grouped by day and coloured by what each day holds. The month shown is the last one
// asked: a late answer for an earlier month is dropped.
class ImmoCalendrierState : public QObject {
    Q_OBJECT
public:
    // A day's colour: none without due dates, else late, pending or settled (paid or cancelled).
    enum class DayTone { none, settled, enAttente, enRetard };
    // A due date's colour by its status.
    enum class Tone { paye, enAttente, enRetard, annule };
    static Tone toneOf(StatutTransaction s);

    ImmoCalendrierState(ImmoSources sources, Boutique shop, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }

    // The first day of the month shown (local time); at first the current month's.
    QDate month() const { return month_; }
    int daysInMonth() const { return month_.daysInMonth(); }
    // "Décembre 2026": the month's full name and year in the screens' locale.
    QString monthTitle() const;
    bool loading() const { return loading_; }
    // The last read's error, "" when it succeeded.
    const QString& error() const { return error_; }
    // Its failure, for the dialog of a missing index; none when it succeeded.
    std::exception_ptr failure() const { return failure_; }
    // The month's due dates, earliest first.
    const std::vector<TransactionImmobiliere>& transactions() const { return transactions_; }
    // Day of the month (local) to its due dates, in the list's order.
    QMap<int, std::vector<TransactionImmobiliere>> byDay() const;
    static DayTone dayTone(const std::vector<TransactionImmobiliere>& day);
    // The current date, when it is in the month shown.
    bool isToday(int day) const;

    // Reads the month shown; only the latest read asked stores its answer.
    QCoro::Task<void> load();
    // One month back (-1) or on (+1), across years, then its read.
    QCoro::Task<void> changeMonth(int step);

    // The first and last instants of a month: its first day at 00:00:00.000 and its last at
    // 23:59:59.999, both within.
    static QDateTime monthStart(const QDate& month);
    static QDateTime monthEnd(const QDate& month);

signals:
    void changed();

private:
    ImmoSources sources_;
    Boutique shop_;
    QDate month_;
    bool loading_ = true;
    QString error_;
    std::exception_ptr failure_;
    std::vector<TransactionImmobiliere> transactions_;
    quint64 generation_ = 0;
};
