#pragma once

#include "docdb/database.h"
#include "social/social_analytics_summary.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class WriteGuardService;
namespace platform {
class Clock;
}  // namespace platform

// Counts the shares made from this system and follows a shop's summary with the page views and
// WhatsApp clicks of its last 7 days.
class SocialAnalyticsService {
public:
    SocialAnalyticsService(docdb::Database db, WriteGuardService& guard, platform::Clock& clock);

    // One share event and the summary's count up by one, handed over at once; never fails.
    // The source is trimmed and lower-cased, "direct" when empty; an empty shop id records
    // nothing, an empty product id writes no "product_id".
    void trackShare(const QString& boutiqueId, const QString& entrepriseId, const QString& source,
                    const QString& productId = QString()) const;
    static QString normalizedSource(const QString& source);

    // Follows the summary: each snapshot turned into a summary, one after the other; a missing
    // document (or an empty id) gives the zero summary. Listener errors go to onError.
    class Watch {
    public:
        virtual ~Watch() = default;
    };
    std::unique_ptr<Watch> watchSummary(const QString& boutiqueId, std::function<void(const SocialAnalyticsSummary&)> onNext,
                                        std::function<void(const QString&)> onError = {}) const;
    // The summary of a document's data with its weekly counts.
    QCoro::Task<SocialAnalyticsSummary> summaryOf(QString boutiqueId, std::optional<docdb::Map> data) const;
    // Page views and WhatsApp clicks of the shop since now − 7 days, each a count answered by the
    // database; 0 and 0 when it cannot answer.
    QCoro::Task<QPair<qint64, qint64>> weeklyCounts(QString boutiqueId) const;

    // The names of the first 10 products (the id for one without a name); a missing product is
    // left out, a failed read fails.
    QCoro::Task<QHash<QString, QString>> loadProductNamesForAnalytics(QString boutiqueId, QStringList ids) const;

private:
    docdb::Database db_;
    WriteGuardService& guard_;
    platform::Clock& clock_;
};
