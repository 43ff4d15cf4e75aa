#pragma once

#include "dashboard/dashboard_figures.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>

namespace platform {
class Clock;
}

// The day's summaries of the dashboards of one window, kept 30 seconds from the start of their
// load: a refresh within that time shows the same figures without reading again. Entries are
// replaced when their key is loaded again, never removed.
class DashboardSummaryCache {
public:
    static constexpr qint64 freshMicroseconds = 30'000'000;

    explicit DashboardSummaryCache(const platform::Clock& clock);

    // "sales_<shop>_<start ms>_<end ms>"
    static QString keyFor(const QString& shopId, const QDateTime& start, const QDateTime& end);

    std::optional<SalesSummary> fresh(const QString& key) const;
    // startedAt: when the load of the summary began.
    void put(const QString& key, SalesSummary summary, QDateTime startedAt);
    QDateTime now() const;

private:
    struct Entry {
        SalesSummary summary;
        QDateTime startedAt;
    };
    const platform::Clock& clock_;
    std::map<QString, Entry> entries_;
};
