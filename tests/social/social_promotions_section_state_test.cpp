// The hub's promotions section without widgets: its lines, the inactive mark, and a share that
// opens the share sheet with the promotion's text and records its channel.
#include "coupon_fixture.h"
#include "social/social_promotions_section_state.h"

namespace {

class SocialPromotionsSectionStateTest : public CouponFixture {};

TEST_F(SocialPromotionsSectionStateTest, AnExpiredPromotionIsMarkedInactiveAndIsNotShared) {
    // The end date is counted from the test world's clock, the same one given to the section, so
    // one day back is past whatever the real date is.
    const QDateTime now = world.clock.now();
    put(promo("OLD", [now](SocialPromotion& p) { p.dateFin = now.addDays(-1); }));
    SocialPromotionsSectionState s(coupons, share, world.clock, shop());
    EXPECT_TRUE(s.lines().empty()) << "nothing before the first list";
    // The lines come from a listener, not from the constructor, so the test has to wait for the
    // first list before it reads them.
    ASSERT_TRUE(waitUntil([&] { return s.lines().size() == 1; }, "the first list"));
    const SocialPromotionsSectionState::Line line = s.lines()[0];
    EXPECT_EQ(line.subtitle, "OLD • -10% • " + AppTranslations::tr("social_promotion_inactive"));
    EXPECT_FALSE(line.shareable);
    // The refusal is in share itself and not just in the flag for the button: calling it anyway
    // gives false and leaves the sheet unopened.
    EXPECT_FALSE(await(s.share(line.promotion)));
    EXPECT_TRUE(sheet.shared.isEmpty());
}

TEST_F(SocialPromotionsSectionStateTest, ShareOpensTheSheetWithThePromotionTextAndRecordsItsChannel) {
    // The channel set here must come back as the source of the recorded event.
    put(promo("INSTA", [](SocialPromotion& p) { p.canal = "facebook"; p.message = "Tout à -10% ce week-end"; }));
    SocialPromotionsSectionState s(coupons, share, world.clock, shop(docdb::Map{{"slug", "kaloum"}}));
    ASSERT_TRUE(waitUntil([&] { return s.lines().size() == 1; }, "the first list"));
    ASSERT_TRUE(s.lines()[0].shareable);
    EXPECT_TRUE(await(s.share(s.lines()[0].promotion)));
    ASSERT_EQ(sheet.shared.size(), 1);
    EXPECT_TRUE(sheet.shared[0].contains("Tout à -10% ce week-end"));
    // The record may be stored after share has answered, so the test waits for it instead of
    // reading at once.
    ASSERT_TRUE(waitUntil([&] { return !events().empty(); }, "the share's record"));
    EXPECT_EQ(events()[0].data().value("source"), docdb::Value("facebook"));
}

TEST_F(SocialPromotionsSectionStateTest, AListenerErrorShowsTheEmptyCard) {
    // A good promotion is stored beside the bad one, so the empty result shows that one unreadable
    // document empties the whole list.
    put(promo("ONE"));
    // A date that is no timestamp makes the list unreadable.
    await(world.db().doc("boutiques/B1/promotions_sociales/bad").set(
        docdb::Map{{"code", "BAD"}, {"date_fin", "demain"}, {"updated_at", docdb::FieldValue::serverTimestamp()}}));
    SocialPromotionsSectionState s(coupons, share, world.clock, shop());
    // The lines are empty both before and after the error, so there is no change to wait for; the
    // listener just gets time to answer.
    settleFor(200);
    EXPECT_TRUE(s.lines().empty());
}

}  // namespace
