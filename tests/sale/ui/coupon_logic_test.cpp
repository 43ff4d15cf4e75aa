/*
 * Checks how a promotion becomes what the cashier sees: its status with text and colour, its meta
 * line and badge, the ticket card widget, and the record read from a stored map. Most checks start
 * from promo(), a 15 percent coupon that a small lambda alters, so a case states just the fields
 * it depends on. Env pins the clock to noon on 5 March 2026 and the locale to French; dates and
 * texts are expected against those two, so a test creates it first.
 */
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "sale/ui/coupon_logic.h"
#include "sale/ui/coupon_ticket_card.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {
// The locale is shared by the whole process, so the destructor puts the earlier one back;
// otherwise a test that switches to English would change the texts expected by the next one.
struct Env {
    platform::FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(12, 0))};
    // Member initialisers run before the constructor body, so this holds the locale from before
    // setLocale. Reading it later would save the test's own locale.
    QString saved = AppTranslations::locale();
    explicit Env(const QString& locale = QStringLiteral("fr_FR")) {
        AppTranslations::setLocale(locale);
    }
    ~Env() {
        AppTranslations::setLocale(saved);
    }
};

// The edit runs after the defaults and therefore overrides them; an empty function is skipped, so
// promo() alone gives the plain coupon.
SocialPromotion promo(std::function<void(SocialPromotion&)> edit = {}) {
    SocialPromotion p;
    p.titre = QStringLiteral("Rentrée");
    p.code = QStringLiteral("RENTREE15");
    p.type = QStringLiteral("percent");
    p.valeur = 15;
    if (edit) edit(p);
    return p;
}
// One bound on each side of Env's 5 March: an end on 1 March has passed, a start on 1 April is
// still to come.
const QDateTime past(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime future(QDate(2026, 4, 1), QTime(0, 0));
}  // namespace

TEST(CouponStatus, FirstMatchingRowOfTheTableWins) {
    Env env;
    using S = CouponLogic::Status;
    struct Case {
        const char* what;
        std::function<void(SocialPromotion&)> edit;
        S status;
        const char* fr;
        QColor color;
    };
    // The first row is both inactive and expired and must read Inactive, which fixes the order of
    // the two tests. A maximum of 0 means no limit, so 57 uses stay Active; with a maximum of 10,
    // the ninth use leaves the coupon Active and the tenth exhausts it.
    const Case cases[] = {
        {"inactive and expired", [](auto& p) { p.actif = false; p.dateFin = past; }, S::Inactive, "Inactif", Theme::grey},
        {"expired", [](auto& p) { p.dateFin = past; }, S::Expired, "Expiré", Theme::softRed},
        {"not started", [](auto& p) { p.dateDebut = future; }, S::Scheduled, "Programmé", Theme::orange},
        {"unlimited", [](auto& p) { p.utilisationMax = 0; p.utilisations = 57; }, S::Active, "Actif", Theme::brand},
        {"uses left", [](auto& p) { p.utilisationMax = 10; p.utilisations = 9; }, S::Active, "Actif", Theme::brand},
        {"used up", [](auto& p) { p.utilisationMax = 10; p.utilisations = 10; }, S::Exhausted, "Épuisé", Theme::grey},
    };
    for (const Case& c : cases) {
        const SocialPromotion p = promo(c.edit);
        const S s = CouponLogic::statusOf(p, env.clock.now());
        EXPECT_EQ(s, c.status) << c.what;
        EXPECT_EQ(CouponLogic::statusText(s), QString::fromUtf8(c.fr)) << c.what;
        EXPECT_EQ(CouponLogic::statusColor(s), c.color) << c.what;
        // Usability must agree with the displayed status: true for Active, false for the other
        // four.
        EXPECT_EQ(p.isUsable(env.clock.now()), c.status == S::Active) << c.what;
    }
}

TEST(CouponMetaLine, JoinsPreviewMinimumAndUses) {
    Env env;
    const auto unlimited = promo([](auto& p) { p.utilisations = 57; });
    // A preview of 0 and an absent preview both drop the discount part, and so does an unset
    // minimum; with no limit, the uses stand without a slash.
    EXPECT_EQ(CouponLogic::metaLine(unlimited, "GNF", 0), "57 utilisations");
    EXPECT_EQ(CouponLogic::metaLine(unlimited, "GNF", std::nullopt), "57 utilisations");
    // The uses so far choose the number, whatever the limit beside them.
    const auto once = promo([](auto& p) {
        p.utilisations = 1;
        p.utilisationMax = 10;
    });
    EXPECT_EQ(CouponLogic::metaLine(once, "GNF", std::nullopt), "1/10 utilisation");
    const auto full = promo([](auto& p) {
        p.utilisationMax = 10;
        p.utilisations = 3;
        p.montantMinimum = 50000;
    });
    // Amounts are stored in the currency's smallest unit: 7500 reads 7 500 in GNF, which has no
    // decimals, while 250 reads 2,50 in EUR.
    EXPECT_EQ(CouponLogic::metaLine(full, "GNF", 7500), "Remise : 7 500 FG • Commande min. : 50 000 FG • 3/10 utilisations");
    EXPECT_EQ(CouponLogic::metaLine(full, "EUR", 250), "Remise : 2,50 € • Commande min. : 500,00 € • 3/10 utilisations");
    AppTranslations::setLocale(QStringLiteral("en_US"));
    EXPECT_EQ(CouponLogic::metaLine(full, "GNF", std::nullopt), "Min. order: 50 000 FG • 3/10 uses");
    EXPECT_EQ(CouponLogic::metaLine(once, "GNF", std::nullopt), "1/10 use");
}

TEST(CouponTicket, BadgeInfluencerAndDate) {
    Env env;
    EXPECT_EQ(CouponLogic::badgeText(promo(), "USD"), "-15%");
    // A fixed amount reads in the currency's main unit: the stored cents of a dollar shop are not shown raw.
    const auto fixed = [](qint64 v) { return promo([v](auto& p) { p.type = "fixed"; p.valeur = v; }); };
    EXPECT_EQ(CouponLogic::badgeText(fixed(1250), "USD"), "-12,50");
    // The expected text is built with 0 decimals, the GNF case; the next check rules out the
    // two-decimal form.
    EXPECT_EQ(CouponLogic::badgeText(fixed(5000), "GNF"), "-" + MoneyField::textOfStored(5000, 0));
    EXPECT_NE(CouponLogic::badgeText(fixed(5000), "GNF"), "-5000,00");
    EXPECT_EQ(CouponLogic::badgeText(promo([](auto& p) { p.valeur = 12; }), "GNF"), "-12%");
    EXPECT_EQ(CouponLogic::influencerLine(promo()), "");
    // Spaces around the name are trimmed. When the channel is influencer but no name is given, the
    // promotion's title takes its place.
    EXPECT_EQ(CouponLogic::influencerLine(promo([](auto& p) { p.influenceurNom = "  awa_gn "; })), "Influenceur : awa_gn");
    EXPECT_EQ(CouponLogic::influencerLine(promo([](auto& p) { p.canal = "influencer"; })), "Influenceur : Rentrée");
    EXPECT_EQ(CouponLogic::formatCouponDate(QDate(2026, 3, 5)), "05/03/2026");
    // The year is not padded to four digits, whereas day and month are padded to two, as in 05/03.
    EXPECT_EQ(CouponLogic::formatCouponDate(QDate(987, 11, 20)), "20/11/987");
}

TEST(CouponTicket, DisabledReasonMutesAUsableCard) {
    Env env;
    const auto p = promo();
    std::unique_ptr<QWidget> active(HeadingKit::ticketCard(p, env.clock.now(), "GNF", {}, true));
    // Same coupon and same flags: the reason alone turns the card inactive and removes its
    // chevron.
    std::unique_ptr<QWidget> muted(HeadingKit::ticketCard(p, env.clock.now(), "GNF", {}, true, {QStringLiteral("Montant insuffisant")}));
    EXPECT_TRUE(active->property("cardActive").toBool());
    EXPECT_NE(active->findChild<QWidget*>("ticketChevron"), nullptr);
    EXPECT_FALSE(muted->property("cardActive").toBool());
    EXPECT_EQ(muted->findChild<QWidget*>("ticketChevron"), nullptr);
    ASSERT_NE(muted->findChild<QLabel*>("ticketReason"), nullptr);
    EXPECT_EQ(muted->findChild<QLabel*>("ticketReason")->text(), "Montant insuffisant");
}

TEST(CouponRecord, ReadsStoredFieldsLeniently) {
    Env env;
    docdb::Map m;
    m.insert("titre", "Promo");
    m.insert("code", "P1");
    m.insert("type", "fixed");
    m.insert("valeur", 5000);
    m.insert("actif", true);
    m.insert("montant_minimum", 12.4);
    m.insert("utilisation_max", 10.0);
    // Text in a numeric field also reads as 0 instead of making the whole record fail.
    m.insert("utilisations", "x");
    m.insert("date_fin", QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    const auto p = *SocialPromotion::fromFirestore("id1", m);
    // Stored reals are not whole numbers: they read as 0.
    EXPECT_EQ(p.montantMinimum, 0);
    EXPECT_EQ(p.utilisationMax, 0);
    EXPECT_EQ(p.utilisations, 0);
    EXPECT_TRUE(p.isExpired(env.clock.now()));
    // The limit was read as 0, hence unlimited, so it is the end date of 1 January that makes this
    // coupon unusable.
    EXPECT_FALSE(p.isUsable(env.clock.now()));
    // The map has no channel, so this is the default.
    EXPECT_EQ(p.canal, "all");
}

