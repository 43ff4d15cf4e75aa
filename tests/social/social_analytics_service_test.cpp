// Shares as recorded, and the summary with the week's page views and clicks.
#include "social_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

class SocialAnalyticsTest : public SocialFixture {
protected:
    // Writes go into the fixture's shared batch and are committed whenever 400 have gathered.
    // Whatever is left stays unsent, so a test has to call flush() after its last event and before
    // it reads.
    void event(const QString& id, const QString& boutiqueId, const QString& type, const QDateTime& at) {
        batch.set(world.db().doc("analytics_vitrine_events/" + id),
                  Map{{"boutique_id", boutiqueId}, {"event_type", type}, {"created_at", Value(at)}});
        if (batch.size() == 400) flush();
    }
    // An empty batch is not committed, so calling this right after event() has flushed at 400 is
    // harmless. A fresh batch is then taken, so writes already committed are not queued again.
    void flush() {
        if (batch.size()) await(batch.commit());
        batch = world.db().batch();
    }
    docdb::WriteBatch batch = world.db().batch();
};

// Four calls give three events. The source " WhatsApp " is trimmed and lower-cased to "whatsapp",
// an empty source is stored as "direct", and the call with an empty shop id records nothing, so
// "sms" must not turn up among the sources.
TEST_F(SocialAnalyticsTest, AShareIsAnEventAndOneMoreInTheSummary) {
    analytics.trackShare("B1", "E1", " WhatsApp ");
    analytics.trackShare("B1", "E1", "", "");
    analytics.trackShare("B1", "E1", "copy", "P1");
    analytics.trackShare("", "E1", "sms");
    // trackShare is not awaited, so the test polls until both effects are there: three event
    // documents and a total of 3 in the summary.
    waitOrFail([&] { return events().size() == 3 && stored("analytics_vitrine_summary/B1").value("shares_total") == Value(3); },
               "three shares");
    QStringList sources;
    for (const auto& e : events()) {
        sources << e.get("source").toString();
        EXPECT_EQ(e.get("event_type"), Value("share"));
        EXPECT_TRUE(e.get("created_at").isTimestamp());
        // The product id is left out of the event when none was given, rather than stored empty.
        // Of the three calls that count, the "copy" share alone names a product.
        EXPECT_EQ(e.data().contains("product_id"), e.get("source") == Value("copy"));
    }
    // Sorting keeps the check independent of the order in which the events come back.
    sources.sort();
    EXPECT_EQ(sources, (QStringList{"copy", "direct", "whatsapp"}));
    EXPECT_EQ(stored("analytics_vitrine_summary/B1").value("entreprise_id"), Value("E1"));
}

TEST_F(SocialAnalyticsTest, SummaryReadsCountsAndShowsPercentages) {
    EXPECT_EQ(await(analytics.summaryOf("B1", std::nullopt)), SocialAnalyticsSummary::zero());
    // Counts are read leniently: the number 40 stays 40, the text "3" becomes 3, and 2.5 becomes 0
    // instead of being rounded.
    const SocialAnalyticsSummary s = SocialAnalyticsSummary::fromDocument(
        Map{{"views_total", 40}, {"whatsapp_clicks", "3"}, {"shares_total", 2.5},
            {"views_by_source", Map{{"instagram", 5}, {"direct", 0}}},
            {"product_views", Map{{"a", 1}, {"b", 7}, {"c", 3}, {"d", 9}, {"e", 2}, {"f", 5}, {"g", 4}}}});
    EXPECT_EQ(s.viewsTotal, 40);
    EXPECT_EQ(s.whatsappClicks, 3);
    EXPECT_EQ(s.sharesTotal, 0) << "a fraction reads 0";
    // 3 of 40 is 7.5 percent, shown with a decimal comma. A total of 0 gives "0 %" instead of a
    // division by zero.
    EXPECT_EQ(SocialAnalyticsSummary::percent(3, 40), "7,5 %");
    EXPECT_EQ(SocialAnalyticsSummary::percent(3, 0), "0 %");
    QStringList top;
    for (const auto& p : s.topProducts()) top << p.first;
    // Seven products are stored and five come back, highest count first: d 9, b 7, f 5, g 4, c 3.
    // The two lowest, e with 2 and a with 1, drop out.
    EXPECT_EQ(top, (QStringList{"d", "b", "f", "g", "c"}));
}

TEST_F(SocialAnalyticsTest, TheWeekIsCountedNotReadSoAFullWeekIsRight) {
    const QDateTime now = world.clock.now();
    // The views lie one minute apart, so the oldest is 550 minutes, a little over nine hours,
    // before now and well inside the week. The shares that follow must enter neither count.
    for (int i = 0; i < 550; ++i) event(QStringLiteral("v%1").arg(i), "B1", "page_view", now.addSecs(-60 * (i + 1)));
    for (int i = 0; i < 30; ++i) event(QStringLiteral("s%1").arg(i), "B1", "share", now.addSecs(-30));
    for (int i = 0; i < 20; ++i) event(QStringLiteral("w%1").arg(i), "B1", "whatsapp_click", now.addSecs(-90));
    // One view is eight days old and the next belongs to another shop. Counting either would make
    // the first number 551.
    event("old", "B1", "page_view", now.addDays(-8));
    event("other", "B2", "page_view", now.addSecs(-10));
    flush();
    const auto weekly = await(analytics.weeklyCounts("B1"));
    EXPECT_EQ(weekly.first, 550);
    EXPECT_EQ(weekly.second, 20);
}

TEST_F(SocialAnalyticsTest, WatchGivesZeroWithoutADocumentThenEachSnapshot) {
    std::vector<SocialAnalyticsSummary> seen;
    auto watch = analytics.watchSummary("B1", [&](const SocialAnalyticsSummary& s) { seen.push_back(s); });
    waitOrFail([&] { return !seen.empty(); }, "the first summary");
    EXPECT_EQ(seen.back(), SocialAnalyticsSummary::zero());
    // The event is committed before the summary document is written, so it can already be counted
    // when the snapshot with 4 views arrives and weeklyViews is 1.
    event("v1", "B1", "page_view", world.clock.now().addSecs(-5));
    flush();
    await(world.db().doc("analytics_vitrine_summary/B1").set(Map{{"views_total", 4}}));
    waitOrFail([&] { return seen.back().viewsTotal == 4; }, "the summary");
    EXPECT_EQ(seen.back().weeklyViews, 1);
    bool emptyCalled = false;
    auto none = analytics.watchSummary("", [&](const SocialAnalyticsSummary& s) { emptyCalled = s == SocialAnalyticsSummary::zero(); });
    // There is no wait here: for an empty shop id the callback has to run with the zero summary
    // before watchSummary returns.
    EXPECT_TRUE(emptyCalled);
}

TEST_F(SocialAnalyticsTest, ProductNamesFallBackToTheId) {
    await(world.db().doc("produits/P1").set(Map{{"nom", "Riz"}}));
    await(world.db().doc("produits/P2").set(Map{{"prix_vente", 5}}));
    // P1 has a name, P2 exists without one and so gets its id as name, and P9 has no document and
    // is left out of the result. An empty shop id gives an empty map.
    const auto names = await(analytics.loadProductNamesForAnalytics("B1", {"P1", "P2", "P9"}));
    EXPECT_EQ(names.value("P1"), "Riz");
    EXPECT_EQ(names.value("P2"), "P2");
    EXPECT_FALSE(names.contains("P9"));
    EXPECT_TRUE(await(analytics.loadProductNamesForAnalytics("", {"P1"})).isEmpty());
}

}  // namespace
