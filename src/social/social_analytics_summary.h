#pragma once

#include "docdb/value.h"

#include <QPair>
#include <QString>

#include <vector>

// What the analytics card shows of a shop: the all-time counts of its summary document and the
// page views and WhatsApp clicks of the last 7 days.
struct SocialAnalyticsSummary {
    qint64 viewsTotal = 0;
    // In the stored order.
    std::vector<QPair<QString, qint64>> viewsBySource;
    qint64 whatsappClicks = 0;
    qint64 sharesTotal = 0;
    std::vector<QPair<QString, qint64>> productViews;
    qint64 weeklyViews = 0;
    qint64 weeklyWhatsappClicks = 0;

    static const SocialAnalyticsSummary& zero();
    // The summary document's counts; a count that is not a whole number reads 0.
    static SocialAnalyticsSummary fromDocument(const docdb::Map& data);
    // The five most viewed products, most viewed first.
    std::vector<QPair<QString, qint64>> topProducts() const;
    // part over whole in percent with one decimal and "%": "7.5%", "0.0%" over nothing.
    static QString percent(qint64 part, qint64 whole);

    bool operator==(const SocialAnalyticsSummary&) const = default;
};
