/*
 * Names the stored fields that the analytics code writes and reads, so that writer and reader
 * share one spelling. SocialAnalyticsService writes share events and the share total with them and
 * filters events by shop, type and time; SocialAnalyticsSummary reads the totals back. The strings
 * are the names in the database, so changing one cuts the code off from documents already written.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// One share, page view or WhatsApp click: "analytics_vitrine_events/<id>".
namespace StorefrontAnalyticsEventKeys {
inline const QString& collection = Collections::analyticsVitrineEvents;
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString eventType = QStringLiteral("event_type");
inline const QString source = QStringLiteral("source");
// trackShare writes this only when a share names a product, so events without it are normal.
inline const QString productId = QStringLiteral("product_id");
inline const QString createdAt = QStringLiteral("created_at");
inline const QString typeShare = QStringLiteral("share");
inline const QString typePageView = QStringLiteral("page_view");
inline const QString typeWhatsappClick = QStringLiteral("whatsapp_click");
inline const QString sourceDirect = QStringLiteral("direct");
}  // namespace StorefrontAnalyticsEventKeys

// A shop's counts: "analytics_vitrine_summary/<shop id>". The shares are counted here, the
// views and clicks by the outside storefront.
namespace StorefrontAnalyticsSummaryKeys {
inline const QString& collection = Collections::analyticsVitrineSummary;
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString sharesTotal = QStringLiteral("shares_total");
inline const QString lastUpdated = QStringLiteral("last_updated");
inline const QString viewsTotal = QStringLiteral("views_total");
inline const QString whatsappClicks = QStringLiteral("whatsapp_clicks");
// Read as a map from a name to its count, like product_views; a value that is not a map gives an
// empty list.
inline const QString viewsBySource = QStringLiteral("views_by_source");
inline const QString productViews = QStringLiteral("product_views");
}  // namespace StorefrontAnalyticsSummaryKeys
