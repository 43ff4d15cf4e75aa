/*
 * Checks the promotion value and the rules built on it without opening a database: the discount,
 * the coupon checks, the mapping to and from a document, the labels and the influencer's link and
 * text. Tests mostly start from promo() and change the few fields they are about. The validity
 * rules receive the time as an argument, so the fake clock decides what has begun or expired.
 * Amounts are whole numbers in the currency's stored unit, and the share text also depends on the
 * application's current locale.
 */
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "platform/deployment_settings.h"
#include "sale/social_promotion.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace {
class SocialPromotionTest : public ::testing::Test {
protected:
    // Noon, so that midnight of the same date already lies in the past; the start date check below
    // relies on it.
    platform::FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(12, 0))};
};

// Title, dates, limits and channel keep their defaults, which leaves a coupon that is accepted on
// an amount of 5000.
SocialPromotion promo(const QString& type, qint64 valeur) {
    SocialPromotion p;
    p.id = QStringLiteral("p1");
    p.code = QStringLiteral("PROMO10");
    p.type = type;
    p.valeur = valeur;
    return p;
}
}  // namespace

TEST_F(SocialPromotionTest, DiscountRoundsHalvesAwayAndNeverReachesTheAmount) {
    struct Case { const char* type; qint64 valeur, amount, expected; };
    // 15% of 1003 is 150.45 and gives 150, while 15% of 1010 is 151.5 and gives 152. The result is
    // capped at the amount less one, so 100% of 5000 takes off 4999 and one unit is left to pay.
    // On an amount of 1 that cap is 0, whatever the promotion. A negative value gives 0 instead of
    // raising the price.
    const Case cases[] = {
        {"percent", 15, 1000, 150}, {"percent", 15, 1003, 150}, {"percent", 15, 1010, 152},
        {"percent", 10, 1005, 101}, {"percent", 100, 5000, 4999}, {"fixed", 8000, 5000, 4999},
        {"percent", 50, 1, 0}, {"fixed", 500, 1, 0}, {"percent", 10, 0, 0}, {"fixed", 0, 5000, 0},
        {"percent", -5, 5000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(promo(c.type, c.valeur).computeDiscountAmount(c.amount), c.expected) << c.type << c.valeur << " " << c.amount;
}

TEST_F(SocialPromotionTest, CouponCheck) {
    const QDateTime past = clock.now().addDays(-1);
    // edit alters an active 10% promotion, and key is the expected message key, empty for a plain
    // success. hasPromotion tells the refusals apart: a coupon worth nothing comes back without
    // its promotion, the other refusals still carry it.
    struct Case {
        const char* name;
        std::function<void(SocialPromotion&)> edit;
        qint64 amount;
        bool ok;
        const char* key;
        qint64 discount;
        bool hasPromotion;
    };
    // Some cases break two rules at once to fix the order: inactive is reported before expired,
    // and expired before used up. A discount that rounds to nothing is an invalid value, as with
    // 1% of 40, which is 0.4. Amount 0 is accepted with a discount of 0 and a key asking for
    // items, even below the minimum, but an inactive coupon is still refused. A maximum of 0 means
    // no limit, so 99 uses pass.
    const Case cases[] = {
        {"fixed 0", [](auto& p) { p.type = "fixed"; p.valeur = 0; }, 5000, false, "coupon_invalid_value", 0, false},
        {"1% of 40", [](auto& p) { p.valeur = 1; }, 40, false, "coupon_invalid_value", 0, false},
        {"amount 1", [](auto&) {}, 1, false, "coupon_invalid_value", 0, false},
        {"empty cart skips the minimum", [](auto& p) { p.montantMinimum = 5000; }, 0, true, "storefront_cart_coupon_need_items", 0, true},
        {"empty cart keeps other rules", [](auto& p) { p.actif = false; }, 0, false, "coupon_inactive", 0, true},
        {"below minimum", [](auto& p) { p.montantMinimum = 5000; }, 4999, false, "coupon_min_amount", 0, true},
        {"at minimum", [](auto& p) { p.montantMinimum = 5000; }, 5000, true, "", 500, true},
        {"inactive and expired", [&](auto& p) { p.actif = false; p.dateFin = past; }, 5000, false, "coupon_inactive", 0, true},
        {"expired and used up", [&](auto& p) { p.dateFin = past; p.utilisationMax = 1; p.utilisations = 1; }, 5000, false, "coupon_expired", 0, true},
        {"not started", [&](auto& p) { p.dateDebut = clock.now().addSecs(60); }, 5000, false, "coupon_not_started", 0, true},
        {"limit 3 of 3", [](auto& p) { p.utilisationMax = 3; p.utilisations = 3; }, 5000, false, "coupon_limit_reached", 0, true},
        {"limit 0", [](auto& p) { p.utilisationMax = 0; p.utilisations = 99; }, 5000, true, "", 500, true},
    };
    for (const Case& c : cases) {
        SocialPromotion p = promo(QStringLiteral("percent"), 10);
        c.edit(p);
        const CouponApplyResult r = CouponService::validateCoupon(p, c.amount, clock.now());
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.errorKey, QString::fromUtf8(c.key)) << c.name;
        EXPECT_EQ(r.discount, c.discount) << c.name;
        EXPECT_EQ(r.promotion.has_value(), c.hasPromotion) << c.name;
        // The minimum is handed back as the bare stored number, without grouping or currency, so
        // whoever shows the message has to format it.
        if (r.errorKey == QStringLiteral("coupon_min_amount"))
            EXPECT_EQ(r.params, (QMap<QString, QString>{{"amount", "5000"}}));
        else
            EXPECT_TRUE(r.params.isEmpty()) << c.name;
    }
}

TEST_F(SocialPromotionTest, EndDateExpiresAtItsFirstInstant) {
    SocialPromotion p = promo("percent", 10);
    // The comparison is strict: at the end instant itself the promotion still holds, and one step
    // of the clock later it has expired. An end date stored as midnight therefore ends the
    // promotion as that day begins, not as it closes.
    p.dateFin = clock.now();
    EXPECT_FALSE(p.isExpired(clock.now()));
    clock.advance(1);
    EXPECT_TRUE(p.isExpired(clock.now()));
    p.dateFin.reset();
    p.dateDebut = QDateTime(clock.now().date(), QTime(0, 0));
    EXPECT_FALSE(p.isNotStarted(clock.now()));
}

TEST_F(SocialPromotionTest, ReadsStoredValuesToTheLetter) {
    docdb::Map m;
    m.insert("code", " promo10 ");
    // A floating-point number is not converted for this integer field: 10.0 reads as 0. The
    // minimum stored as the string "2500" is parsed.
    m.insert("valeur", 10.0);
    // The string "false" and the number 0 both leave the promotion active; of the values tried
    // here only the boolean false turns it off.
    m.insert("actif", "false");
    m.insert("montant_minimum", "2500");
    m.insert("utilisations", 4);
    m.insert("canal", "pos");
    m.insert("influenceur_nom", "awa");
    m.insert("date_fin", docdb::Value());
    auto p = SocialPromotion::fromFirestore("id1", m);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->code, "PROMO10");
    EXPECT_EQ(p->valeur, 0);
    EXPECT_TRUE(p->actif);
    EXPECT_EQ(p->montantMinimum, 2500);
    EXPECT_EQ(p->utilisations, 4);
    EXPECT_FALSE(p->dateFin);
    // The influencer's name is enough, although the stored channel is "pos".
    EXPECT_TRUE(p->isInfluencer());
    EXPECT_EQ(p->type, "percent");

    m.insert("actif", 0);
    EXPECT_TRUE(SocialPromotion::fromFirestore("id1", m)->actif);
    m.insert("actif", false);
    EXPECT_FALSE(SocialPromotion::fromFirestore("id1", m)->actif);

    // The reverse case: the channel alone marks an influencer promotion, and with no name stored
    // the title is displayed in its place.
    docdb::Map inf;
    inf.insert("titre", "Promo été");
    inf.insert("canal", "influencer");
    p = SocialPromotion::fromFirestore("id2", inf);
    EXPECT_TRUE(p->isInfluencer());
    EXPECT_EQ(p->displayInfluencerName(), QString::fromUtf8("Promo été"));
    EXPECT_EQ(p->canal, "influencer");
    EXPECT_EQ(SocialPromotion::fromFirestore("id3", {})->canal, "all");

    docdb::Map bad;
    // A null date reads as no date, but a date held as a string rejects the whole document, even
    // in ISO form.
    bad.insert("date_debut", "2026-01-01T00:00:00");
    EXPECT_FALSE(SocialPromotion::fromFirestore("id4", bad));
}

TEST_F(SocialPromotionTest, WritesRemovalMarkersForClearedFieldsAndNeverTheCounters) {
    SocialPromotion p = promo("fixed", 5000);
    p.code = " promo10 ";
    // Spaces alone count as an empty message, so this field must be marked for removal like those
    // never set.
    p.message = "  ";
    p.dateDebut = clock.now();
    // Not zero, so its absence from the map shows that the counter is left out on principle and
    // not merely skipped when empty.
    p.caAttribue = 7;
    const docdb::Map m = p.toFirestore();
    EXPECT_EQ(m.value("code").toString(), "PROMO10");
    EXPECT_TRUE(m.value("date_debut").isTimestamp());
    // Saves merge into the stored document, where a missing key would leave the old value
    // standing. A cleared field therefore has to be written as an explicit Delete.
    for (const char* k : {"message", "date_fin", "influenceur_nom"})
        EXPECT_TRUE(m.value(k).isTransform() && m.value(k).toTransform().kind == docdb::Transform::Kind::Delete) << k;
    EXPECT_TRUE(m.value("updated_at").isTransform());
    for (const char* k : {"commandes_attribuees", "ca_attribue", "reductions_accordees", "created_at"})
        EXPECT_FALSE(m.contains(k)) << k;
    EXPECT_EQ(m.value("valeur").toInt(), 5000);
    EXPECT_EQ(m.value("date_debut").toDateTime(), *p.dateDebut);
}

TEST_F(SocialPromotionTest, DiscountLabelInStoredUnits) {
    EXPECT_EQ(promo("percent", 10).discountLabel("GNF"), "-10%");
    EXPECT_EQ(promo("fixed", 5000).discountLabel("GNF"), "-5000 GNF");
    // Dollars are stored in cents, so 500 reads 5,00, whereas the franc amount above has no
    // subunit and is printed as stored, without grouping.
    EXPECT_EQ(promo("fixed", 500).discountLabel("USD"), "-5,00 USD");
}

TEST_F(SocialPromotionTest, TrackingLinkAndShareText) {
    platform::DeploymentSettings settings;
    settings.set(platform::Setting::storefrontPublicHost, "shops.example.test");
    // With no domain of its own the shop is reached on the storefront host, through its slug. The
    // slug is trimmed and lowered, the code trimmed and raised.
    const QUrl def(InfluencerPromoShare::trackingUrl(settings, " promo10", QString(), " Ma-Boutique "));
    EXPECT_EQ(def.host(), "shops.example.test");
    EXPECT_EQ(def.path(), "/b/ma-boutique/c/PROMO10");
    EXPECT_EQ(def.scheme(), "https");
    const QUrl custom(InfluencerPromoShare::trackingUrl(settings, "PROMO10", "  https://www.Ma-Boutique.com/x  ", "ma-boutique"));
    EXPECT_EQ(custom.host(), "ma-boutique.com");
    EXPECT_EQ(custom.path(), "/c/PROMO10");
    // Left unescaped, the # would start the URL's fragment and cut the code short.
    EXPECT_TRUE(InfluencerPromoShare::trackingUrl(settings, "A B#?", "shop.test", "s").endsWith("/c/A%20B%23%3F"));

    AppTranslations::setLocale("en_US");
    SocialPromotion p = promo("percent", 10);
    p.titre = "Awa";
    const QString text = InfluencerPromoShare::shareText(p, "GNF", "Chez Awa", "https://x.test/c/PROMO10");
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Get 10% off at Chez Awa! 🧡\n\n1. Open the link: https://x.test/c/PROMO10\n")))
        << text.toStdString();
    // No influencer name is set, so the second hashtag comes from the title.
    EXPECT_TRUE(text.endsWith("\n\n#ad #Awa"));
    AppTranslations::setLocale("fr_FR");

    // In French: the percentage with its space, an amount grouped as prices are, the code as it
    // is typed at the till, the influencer's name as one hashtag word.
    SocialPromotion percent = promo("percent", 15);
    percent.code = " awa10 ";
    percent.influenceurNom = "Awa Bah-Diallo";
    const QString fr = InfluencerPromoShare::shareText(percent, "GNF", "Chez Awa", "https://x.test/c/AWA10");
    EXPECT_TRUE(fr.startsWith(QString::fromUtf8("Profitez de 15 % de réduction chez Chez Awa !"))) << fr.toStdString();
    EXPECT_TRUE(fr.contains(QString::fromUtf8("【 AWA10 】"))) << fr.toStdString();
    EXPECT_FALSE(fr.contains("awa10"));
    EXPECT_TRUE(fr.endsWith(QString::fromUtf8("#publicité #AwaBahDiallo"))) << fr.toStdString();
    const QString fixed = InfluencerPromoShare::shareText(promo("fixed", 250050), "GNF", "Chez Awa", "https://x.test/c/P");
    EXPECT_TRUE(fixed.startsWith(QString::fromUtf8("Profitez de 250 050 FG de réduction"))) << fixed.toStdString();
    // discountLabel() puts a minus before the amount; inside a sentence that already speaks of a
    // reduction it must not appear.
    EXPECT_FALSE(fixed.contains("-250"));
}
