#pragma once

#include "hr/employer.h"
#include "hr/hr_sources.h"
#include "hr/pointage.h"
#include "hr/pointage_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// The self clock-in sheet without its widgets: the employee's entry to show (today's, or when
// today has none yesterday's entry still open, a night shift), and the clock-in or clock-out it
// offers. A failing load says why and can be tried again.
class SelfClockState : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        loading,
        failed,    // the load failed: its text and a retry
        clockIn,   // no entry, or one without entry time
        clockOut,  // clocked in, not out
        done,      // both times: the day's total
    };

    SelfClockState(HrSources sources, Employer employee, QObject* parent = nullptr);

    const Employer& employee() const { return employee_; }
    Mode mode() const;
    const std::optional<Pointage>& entry() const { return entry_; }
    // The shown entry is not of today (yesterday's open one).
    bool entryOfAnotherDay() const;
    const QString& loadError() const { return loadError_; }
    bool busy() const { return busy_; }
    // True once a clock-in or clock-out was recorded.
    bool clocked() const { return clocked_; }

    QCoro::Task<void> load();
    // Each sets the busy flag, runs the action, then loads again; a failure gives its text (empty
    // when it went through), and the shown state stays as it was.
    QCoro::Task<QString> clockIn();
    QCoro::Task<QString> clockOut();

    // The day's total, hours with two decimals ("8.50h").
    static QString totalText(qint64 minutes);

signals:
    void changed();

private:
    QCoro::Task<QString> act(bool in);

    HrSources sources_;
    Employer employee_;
    PointageService service_;
    std::optional<Pointage> entry_;
    bool loading_ = true;
    bool busy_ = false;
    bool clocked_ = false;
    QString loadError_;
    quint64 generation_ = 0;
};
