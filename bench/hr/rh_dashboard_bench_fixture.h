#pragma once

#include "hr_fixture.h"

#include <QDateTime>
#include <QElapsedTimer>

// The HR dashboard's company: enterprise "E1" of 5 shops and 500 employees (450 active), on
// Wednesday 18 November 2026: 11,000 time entries this month of which 480 today, 300 absences
// (20 pending, 30 approved this month), 150 leave requests (40 pending), 5,000 payslips of the
// year, 1,000 bonuses, 500 contracts of which 60 end within thirty days. Kept in the build
// folder on the engine and in raw SQLite.
namespace rhdashbench {

inline constexpr int kEmployees = 500;
inline constexpr int kActive = 450;
inline constexpr int kShops = 5;
inline constexpr int kVersion = 1;
inline const QString kEntreprise = QStringLiteral("E1");
inline const QString kShop = QStringLiteral("B0");

// The fixture's day at 10:00, moving on with the system's time; timers are the system's.
class DashboardClock : public platform::Clock {
public:
    static QDateTime start() { return QDateTime(QDate(2026, 11, 18), QTime(10, 0)); }
    DashboardClock() { since_.start(); }
    QDateTime now() const override { return start().addMSecs(since_.elapsed()); }
    std::unique_ptr<platform::Timer> singleShot(int ms, std::function<void()> callback) override {
        return system_.singleShot(ms, std::move(callback));
    }

private:
    QElapsedTimer since_;
    platform::SystemClock system_;
};

struct Fixture {
    bench::KeptStores kept;
    hrbench::BenchPayrollRights rights;
    FixedSessionUserSource session;
    DashboardClock clock;
    Fixture();
    HrSources sources();
    static Fixture& get();
};

}  // namespace rhdashbench
