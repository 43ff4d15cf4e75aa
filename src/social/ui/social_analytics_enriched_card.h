#pragma once

#include "social/social_analytics_service.h"

#include <QHash>
#include <QWidget>

#include <memory>

class QVBoxLayout;

// The analytics section's card: the shop's all-time figures, the last 7 days, its most viewed
// products and its visits by source, following the summary while it is shown.
class SocialAnalyticsEnrichedCard : public QWidget {
    Q_OBJECT
public:
    // service null: the card shows what it is given (the zero summary until then).
    SocialAnalyticsEnrichedCard(SocialAnalyticsService* service, const QString& boutiqueId, QHash<QString, QString> productNames,
                                QWidget* parent = nullptr);
    ~SocialAnalyticsEnrichedCard() override;
    void showSummary(const SocialAnalyticsSummary& summary);
    const SocialAnalyticsSummary& summary() const { return summary_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void fitTiles();

    QHash<QString, QString> names_;
    SocialAnalyticsSummary summary_;
    QVBoxLayout* body_ = nullptr;
    QWidget* grid_ = nullptr;
    class FlowLayout* flow_ = nullptr;
    std::unique_ptr<SocialAnalyticsService::Watch> watch_;
};
