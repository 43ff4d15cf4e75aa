/*
 * Turns a shop's stored summary document into the counts shown for it, then ranks and formats
 * them. fromDocument fills the all-time figures only; the weekly ones stay 0 until
 * SocialAnalyticsService sets them.
 */
#include "social/social_analytics_summary.h"

#include "foundation/percent_text.h"
#include "social/social_analytics_keys.h"

#include <algorithm>

namespace {
namespace SasK = StorefrontAnalyticsSummaryKeys;

// Whole numbers are also accepted as text: " 12 " reads 12, while "12.5", "abc" or a map reads 0.
qint64 sasWhole(const docdb::Value& v) {
    if (v.isInt()) return v.toInt();
    if (!v.isString()) return 0;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

std::vector<QPair<QString, qint64>> sasCounts(const docdb::Value& v) {
    std::vector<QPair<QString, qint64>> out;
    if (!v.isMap()) return out;
    for (const auto& entry : v.toMap()) out.push_back({entry.first, sasWhole(entry.second)});
    return out;
}
}  // namespace

const SocialAnalyticsSummary& SocialAnalyticsSummary::zero() {
    static const SocialAnalyticsSummary value;
    return value;
}

SocialAnalyticsSummary SocialAnalyticsSummary::fromDocument(const docdb::Map& data) {
    SocialAnalyticsSummary s;
    s.viewsBySource = sasCounts(data.value(SasK::viewsBySource));
    s.productViews = sasCounts(data.value(SasK::productViews));
    s.viewsTotal = sasWhole(data.value(SasK::viewsTotal));
    s.whatsappClicks = sasWhole(data.value(SasK::whatsappClicks));
    s.sharesTotal = sasWhole(data.value(SasK::sharesTotal));
    return s;
}

std::vector<QPair<QString, qint64>> SocialAnalyticsSummary::topProducts() const {
    std::vector<QPair<QString, qint64>> sorted = productViews;
    // The sort is stable, so products with equal views keep their stored order, also where the cut
    // at five falls between them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (sorted.size() > 5) sorted.resize(5);
    return sorted;
}

QString SocialAnalyticsSummary::percent(qint64 part, qint64 whole) {
    // Converted to double before dividing, so 3 of 40 gives 7.5 rather than a truncated 7; a whole
    // of 0 or less gives 0.0 without dividing.
    const double value = whole > 0 ? double(part) * 100.0 / double(whole) : 0.0;
    return Money::formatPercent(value, 1);
}
