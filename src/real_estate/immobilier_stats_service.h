#pragma once

#include "real_estate/immobilier_dashboard_stats.h"
#include "real_estate/real_estate_sources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <utility>
#include <vector>

class Boutique;

// The dashboard's figures, computed from the stored documents on demand. Never fails its caller:
// a section whose query fails keeps its zeros, its error logged under the section's label and,
// when an index is missing, handed back with the result.
class ImmobilierStatsService {
public:
    explicit ImmobilierStatsService(ImmoSources sources) : s_(sources) {}

    QCoro::Task<ImmobilierDashboardStats> calculateStats(Boutique shop) const;
    QCoro::Task<ImmobilierRevenusMensuels> getRevenusParMois(int year, Boutique shop) const;

    // From the 1st at 00:00:00 to the last day at 23:59:59, local time, of the month of at.
    static std::pair<QDateTime, QDateTime> monthBounds(const QDateTime& at);
    // Logs error under label; keeps it in errors when it is a missing index.
    static void captureIndexError(const std::exception_ptr& error, const QString& label, std::vector<std::exception_ptr>& errors);

private:
    ImmoSources s_;
};
