#pragma once

#include "hr/hr_sources.h"
#include "hr/rh_alerte.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

// The HR alerts of a whole company, every shop: leave and absences awaiting a decision, active
// contracts ending within thirty days, active employees without last month's payslip. Rebuilt
// on every call, high before medium before low, gathered order kept within a priority. The
// first failing read fails the call. The service must outlive the tasks it starts.
class RhNotificationService {
public:
    explicit RhNotificationService(HrSources sources) : s_(sources) {}

    QCoro::Task<std::vector<RhAlerte>> getAlerts(QString entrepriseId) const;

    // "high" 0, "medium" 1, "low" 2, anything else 3.
    static int rank(const QString& priority);
    // The priority in the user's language; an unknown one as it is stored.
    static QString priorityText(const QString& priority);
    static constexpr qint64 kHorizonSeconds = 30LL * 24 * 3600;

private:
    HrSources s_;
};
