// The seven-day posting plan on a fake clock: the rules in order, the day labels, the captions.
#include "coupon_fixture.h"

#include "foundation/app_translations.h"
#include "social/social_editorial_calendar_section_state.h"
#include "social/social_editorial_calendar_service.h"

using docdb::Map;

namespace {

class SocialCalendarTest : public CouponFixture {
protected:
    // Titles and day labels are compared in French, so the language is set before each test.
    void SetUp() override { AppTranslations::setLocale("fr_FR"); }
    void today(int y, int m, int d) { world.clock.setNow(QDateTime(QDate(y, m, d), QTime(9, 30))); }
    static Boutique ofKind(BoutiqueType type) {
        Map m = shopMap(Map{{"slug", "kaloum"}});
        m.insert("type_activite", BoutiqueTypes::label(type));
        return Boutique::fromJson("B1", m);
    }
    // Reduces a week's plan to its template ids, so that a test can compare seven days at a
    // glance. Position 0 is the clock's current day.
    QStringList plan(const Boutique& b, const std::vector<SocialPromotion>& promos, const std::vector<Produit>& unshared) {
        QStringList out;
        for (const EditorialSuggestion& s : SocialEditorialCalendarService(world.clock).buildWeekPlan(b, promos, unshared)) out << s.templateId;
        return out;
    }
    std::vector<Produit> unshared{produit("P1", "Riz", 25000)};
};

TEST_F(SocialCalendarTest, TheRulesChooseEachDayInOrder) {
    struct Case {
        const char* what;
        QDate today;
        BoutiqueType type;
        bool promo, unshared;
        QStringList want;
    };
    // The restaurant's week shows the order of the rules. Tuesday, the first day, announces the
    // unshared product. Wednesday and Monday take the menu, Thursday has nothing special and
    // pushes stock, Friday and Saturday go to the promotion, and Sunday is for the catalogue. The
    // clothing shop, with neither promotion nor unshared product, falls back to "bio_link" except
    // on Sunday.
    const std::vector<Case> cases{
        {"a restaurant from a Tuesday", {2024, 3, 5}, BoutiqueType::restauration, true, true,
         {"nouveaute", "menu_du_jour", "stock_limite", "promo", "promo", "catalogue", "menu_du_jour"}},
        {"a clothing shop with nothing to push", {2024, 3, 5}, BoutiqueType::boutiqueVetementsMode, false, false,
         {"bio_link", "bio_link", "bio_link", "bio_link", "bio_link", "catalogue", "bio_link"}},
        {"Friday and Saturday: promo over stock", {2024, 3, 7}, BoutiqueType::pharmacieParapharmacie, true, true,
         {"nouveaute", "promo", "promo", "catalogue", "stock_limite", "stock_limite", "stock_limite"}},
        {"no menu outside food", {2024, 3, 4}, BoutiqueType::pharmacieParapharmacie, false, true,
         {"nouveaute", "stock_limite", "stock_limite", "stock_limite", "stock_limite", "stock_limite", "catalogue"}},
    };
    for (const Case& c : cases) {
        // The weekday of the start date decides where the special days fall, so the clock is set
        // again for each case before its plan is built.
        world.clock.setNow(QDateTime(c.today, QTime(9, 30)));
        EXPECT_EQ(plan(ofKind(c.type), c.promo ? std::vector{promo("AMI10")} : std::vector<SocialPromotion>{},
                       c.unshared ? unshared : std::vector<Produit>{}),
                  c.want)
            << c.what;
    }
}

TEST_F(SocialCalendarTest, AnExpiredOrUsedUpPromotionDoesNotCount) {
    // The day is chosen with care: on a Friday a usable promotion would take the first slot.
    // Another weekday could give "bio_link" even if these promotions were wrongly accepted.
    today(2024, 3, 8);  // a Friday
    const SocialPromotion gone = promo("VIEUX", [&](SocialPromotion& p) { p.dateFin = world.clock.now().addDays(-1); });
    // A promotion is used up once its uses reach the maximum, here 3 of 3, even though its end
    // date is not the reason.
    const SocialPromotion used = promo("FINI", [](SocialPromotion& p) {
        p.utilisationMax = 3;
        p.utilisations = 3;
    });
    EXPECT_EQ(plan(ofKind(BoutiqueType::pharmacieParapharmacie), {gone, used}, {}).first(), "bio_link");
}

TEST_F(SocialCalendarTest, DayLabelsRunOverTheMonthWithoutLeadingZeros) {
    // Starting on the last day of April makes the second label cross the month: "Mer 1/5", not
    // 31/4 and not 01/05.
    today(2024, 4, 30);
    QStringList labels;
    for (const EditorialSuggestion& s : SocialEditorialCalendarService(world.clock).buildWeekPlan(shop(), {}, {}))
        labels << SocialEditorialCalendarService::formatDayLabel(s.date);
    EXPECT_EQ(labels, (QStringList{"Mar 30/4", "Mer 1/5", "Jeu 2/5", "Ven 3/5", "Sam 4/5", "Dim 5/5", "Lun 6/5"}));
    EXPECT_EQ(SocialEditorialCalendarService::formatDayLabel(QDate(2024, 3, 5)), "Mar 5/3");
    AppTranslations::setLocale("en_US");
    EXPECT_EQ(SocialEditorialCalendarService::formatDayLabel(QDate(2024, 3, 5)), "Tue 5/3");
    // The language is set through a static call and not held by the fixture, so it is put back
    // before the test ends.
    AppTranslations::setLocale("fr_FR");
}

TEST_F(SocialCalendarTest, EachDayCarriesAnEnhancedCaptionOfTheFirstUnsharedProductAndSharesAsInstagram) {
    today(2024, 3, 5);
    // The two product lists have the same type, so swapping them would still compile. Different
    // products tell them apart: the caption must name Riz from the second list, not Huile from the
    // first.
    SocialEditorialCalendarSectionState s(presence, share, world.clock, ofKind(BoutiqueType::restauration),
                                          {produit("P0", "Huile", 9000)}, unshared, {promo("AMI10")});
    // A hard assertion, because the lines below index into the list and would read past its end if
    // the plan were shorter.
    ASSERT_EQ(s.lines().size(), 7u);
    const auto& first = s.lines().front();
    EXPECT_EQ(first.dayNumber, "5");
    EXPECT_EQ(first.title, QString::fromUtf8("Nouveauté"));
    EXPECT_EQ(first.subtitle, QString::fromUtf8("Mar 5/3 • Nouveauté à partager"));
    EXPECT_TRUE(first.caption.contains(QString::fromUtf8("Riz — 25 000 FG"))) << first.caption.toStdString();
    EXPECT_TRUE(first.caption.contains("#")) << "enhanced with hashtags";
    // The week starts on Tuesday the 5th, so index 3 is Friday the 8th, the first of the two
    // promotion days.
    EXPECT_TRUE(s.lines()[3].caption.contains("AMI10")) << "Friday's promotion names its code";
    await(s.share(3));
    // What is shared is exactly the caption shown for that day, hashtags included, with nothing
    // rebuilt in between.
    EXPECT_EQ(sheet.shared, QStringList{s.lines()[3].caption});
    // The event may be stored after share() has finished, so the source is read once exactly one
    // event has appeared.
    waitOrFail([&] { return events().size() == 1; }, "the share recorded");
    EXPECT_EQ(events().front().get("source").toString(), "instagram");
}

}  // namespace
