/*
 * Pins how a stored product map becomes a Produit and how it is written back. Reading is strict
 * for the name and for fields of a fixed kind, which throw a RecordError naming the key, and
 * lenient for numbers, limits and enumerated text, which fall back to a default or to absent.
 * toJson drops groups of keys whose switch is off. Expiry is computed from an injected clock, so
 * the date cases do not depend on the day the tests run.
 */
#include "catalogue/produit.h"

#include "foundation/record_fields.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// Adds the required name only when the map lacks one, so a test needs to state just the keys it is
// about.
Produit read(Map m) {
    if (!m.contains(K::nom)) m.insert(K::nom, QStringLiteral("Riz"));
    return Produit::fromJson(QStringLiteral("p1"), m);
}
}  // namespace

TEST(ProduitRecord, OnlyNameReadsTheDefaults) {
    const Produit p = read({});
    EXPECT_EQ(p.id, QStringLiteral("p1"));
    EXPECT_EQ(p.stock, 0);
    EXPECT_EQ(p.stockDefaut, 0);
    EXPECT_EQ(p.prixVente, 0);
    EXPECT_EQ(p.prixAchat, 0);
    // These two flags are on unless stored otherwise; those in the next check are off.
    EXPECT_TRUE(p.sendSms);
    EXPECT_TRUE(p.includePrice);
    EXPECT_FALSE(p.suivreStock || p.suivrePeremption || p.passageCuisine || p.tva || p.publieEnLigne ||
                 p.tarifAuPoids || p.paiementTrancheActif || p.promoVitrineActif || p.digitalWatermark);
    EXPECT_EQ(p.image, ProduitDefaults::placeholderImage);
    EXPECT_TRUE(p.image.endsWith(QStringLiteral("/default.jpg")));
    EXPECT_TRUE(p.categorie.isEmpty());
    EXPECT_TRUE(p.conditionnements.empty());
    EXPECT_TRUE(p.codeBarres.empty());
    EXPECT_EQ(p.typeLivraison, QStringLiteral("physique"));
    EXPECT_EQ(p.digitalMaxDownloads, 5);
    EXPECT_EQ(p.digitalExpirationJours, 30);
    EXPECT_TRUE(p.imagesVitrine.isEmpty());  // the placeholder is no storefront picture
}

TEST(ProduitRecord, NameIsRequiredAndKindsAreChecked) {
    EXPECT_THROW(Produit::fromJson(QStringLiteral("p"), Map{{K::stock, 3}}), records::RecordError);
    // Each key gets the number 42, which is the wrong kind for all of them. The error must name
    // the key, so that a bad record can be traced to its field.
    const QString typed[] = {K::suivreStock, K::sendSms, K::categorie, K::conditionnements, K::searchTerme,
                             K::description, K::image};
    for (const QString& key : typed) {
        try {
            read(Map{{key, 42}});
            // Reached only if the read did not throw; the loop goes on, so one run reports every
            // lenient key.
            ADD_FAILURE() << key.toStdString();
        } catch (const records::RecordError& e) {
            EXPECT_EQ(e.field(), key);
        }
    }
}

TEST(ProduitRecord, StockRule) {
    // Stock never goes below zero, and a real is cut to its whole part, 12.9 to 12. Text must be a
    // whole number once trimmed: "15.5" gives 0, not 15. A boolean or null also gives 0.
    struct Case {
        Value stored;
        qint64 stock;
    } cases[] = {
        {Value(-4), 0}, {Value(12.9), 12}, {Value("15"), 15}, {Value(" 15 "), 15},
        {Value("15.5"), 0}, {Value(true), 0}, {Value(), 0}, {Value(7), 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(Map{{K::stock, c.stored}}).stock, c.stock) << c.stored.debugString().toStdString();
        // The default stock follows the same rule as the stock itself.
        EXPECT_EQ(read(Map{{K::stockDefaut, c.stored}}).stockDefaut, c.stock);
    }
}

TEST(ProduitRecord, PricesAreWholeNumbersByText) {
    // Prices differ from stock in two ways: a negative one is kept, " -3 " giving -3, and a real
    // with a fraction gives 0 instead of being cut. A blank inside the digits also makes the text
    // unreadable.
    struct Case {
        Value stored;
        qint64 price;
    } cases[] = {
        {Value("2500"), 2500}, {Value(2500.0), 2500},  // a whole real is that price, not 0
        {Value(2500.5), 0},    {Value("25 00"), 0},    {Value(" -3 "), -3},
        {Value(true), 0},      {Value("abc"), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(Map{{K::prixVente, c.stored}}).prixVente, c.price) << c.stored.debugString().toStdString();
        EXPECT_EQ(read(Map{{K::prixAchat, c.stored}}).prixAchat, c.price);
    }
    // For an optional price, unreadable text means no price; 0 would look like a real one.
    EXPECT_EQ(read(Map{{K::prixGros, Value("x")}}).prixGros, std::nullopt);
    EXPECT_EQ(read(Map{{K::seuilCritique, Value(4.0)}}).seuilCritique, 4);
}

TEST(ProduitRecord, Barcodes) {
    // A single stored code is trimmed and becomes a list of one, while empty text becomes an empty
    // list.
    EXPECT_EQ(read(Map{{K::codeBarres, Value("  4006381333931 ")}}).codeBarres, (Array{Value("4006381333931")}));
    EXPECT_TRUE(read(Map{{K::codeBarres, Value("")}}).codeBarres.empty());
    // A code stored as a number has lost its leading zero, so 36000291452 and "036000291452" stand
    // for the same code. Both stay in the list, and hasBarcode matches across the difference in
    // leading zeros, but not when the last digit differs.
    const Produit p = read(Map{{K::codeBarres, Array{Value(36000291452.0), Value("036000291452")}}});
    EXPECT_EQ(p.codeBarres.size(), 2u);  // a list is kept as stored
    EXPECT_TRUE(p.hasBarcode(QStringLiteral("0036000291452")));
    // An empty search matches nothing, so a blank scan does not find a product.
    EXPECT_FALSE(p.hasBarcode(QString()));
    EXPECT_FALSE(p.hasBarcode(QStringLiteral("0036000291453")));
}

TEST(ProduitRecord, StorefrontPictures) {
    Array seven;
    for (int i = 0; i < 7; ++i) seven.push_back(Value(QStringLiteral("https://img/%1.jpg").arg(i)));
    // Of seven pictures the first five are kept, in stored order.
    EXPECT_EQ(read(Map{{K::imagesVitrine, seven}}).imagesVitrine.size(), 5);
    EXPECT_EQ(read(Map{{K::imagesVitrine, seven}}).imagesVitrine.first(), QStringLiteral("https://img/0.jpg"));
    // Neither list entry is usable: one is a default.jpg address, here on another host, and the
    // other is null. With the list empty, the main picture takes its place, trimmed.
    const Produit onlyPlaceholders = read(Map{{K::image, Value(" https://img/main.jpg ")},
                                              {K::imagesVitrine, Array{Value("https://x/default.jpg"), Value()}}});
    EXPECT_EQ(onlyPlaceholders.imagesVitrine, QStringList{QStringLiteral("https://img/main.jpg")});
    // Duplicates are found after trimming, so " a " repeats "a" and the first position is kept.
    const Produit dup = read(Map{{K::imagesVitrine, Array{Value("a"), Value(" a "), Value("b")}}});
    EXPECT_EQ(dup.imagesVitrine, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(ProduitRecord, DigitalLimitsAndType) {
    // Downloads are held between 1 and 100, so 0 becomes 1 and 250 becomes 100. Unreadable text
    // gives the default of 5 instead of a limit.
    struct Case {
        Value downloads;
        int expectedDownloads;
    } cases[] = {{Value(0), 1}, {Value(250), 100}, {Value("abc"), 5}, {Value("12"), 12}};
    for (const Case& c : cases)
        EXPECT_EQ(read(Map{{K::digitalMaxDownloads, c.downloads}}).digitalMaxDownloads, c.expectedDownloads);
    EXPECT_EQ(read(Map{{K::digitalExpirationJours, 9999}}).digitalExpirationJours, 3650);
    // Case matters but outer blanks do not: "Digital" falls back to physique, while " service " is
    // accepted.
    EXPECT_EQ(read(Map{{K::typeLivraison, "Digital"}}).typeLivraison, QStringLiteral("physique"));
    EXPECT_EQ(read(Map{{K::typeLivraison, " service "}}).typeLivraison, QStringLiteral("service"));
    // A deposit of zero is read as no deposit, and a type in the wrong case as no type.
    EXPECT_EQ(read(Map{{K::acompteValeur, 0}}).acompteValeur, std::nullopt);
    EXPECT_EQ(read(Map{{K::acompteType, "Percent"}}).acompteType, std::nullopt);
    EXPECT_EQ(read(Map{{K::roleCadeau, " base "}}).roleCadeau, QStringLiteral("base"));
}

TEST(ProduitRecord, ToJsonWritesInstalmentsPromotionAndDigitalKeysOnlyWhenOn) {
    // The deposit keys are stored while instalments are off, and digital keys are stored on a
    // product that is not digital. Both groups must be left out when this is written.
    const Map stored{{K::paiementTrancheActif, false}, {K::acompteType, "percent"}, {K::acompteValeur, 30},
                     {K::promoVitrineActif, true}, {K::prixPromoVitrine, 900},
                     {K::promoFinVitrine, docdb::Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC))},
                     {K::modeLivraisonDigital, "cle"}, {K::digitalWatermark, true}};
    const Map physical = read(stored).toJson();
    EXPECT_FALSE(physical.contains(K::acompteType));
    EXPECT_FALSE(physical.contains(K::acompteValeur));
    // The stored timestamp is written as UTC text with milliseconds.
    EXPECT_EQ(physical.value(K::promoFinVitrine), Value("2026-03-01T12:00:00.000Z"));
    EXPECT_EQ(physical.value(K::prixPromoVitrine), Value(900));
    for (const QString& k : {K::modeLivraisonDigital, K::digitalMaxDownloads, K::digitalWatermark, K::formation})
        EXPECT_FALSE(physical.contains(k)) << k.toStdString();
    // An absent threshold is still written, as null, unlike the switched groups above whose keys
    // are missing altogether.
    EXPECT_TRUE(physical.value(K::seuilCritique).isNull());
    EXPECT_TRUE(physical.contains(K::seuilCritique));

    // The same record with two things changed, the delivery type and the instalment switch, so the
    // keys that now appear are due to these alone.
    Map digitalMap = stored;
    digitalMap.insert(K::typeLivraison, "digital");
    digitalMap.insert(K::paiementTrancheActif, true);
    const Map digital = read(digitalMap).toJson();
    EXPECT_EQ(digital.value(K::acompteType), Value("percent"));
    EXPECT_EQ(digital.value(K::acompteValeur), Value(30));
    EXPECT_EQ(digital.value(K::modeLivraisonDigital), Value("cle"));
    // Never stored, so the default from reading is what gets written.
    EXPECT_EQ(digital.value(K::digitalMaxDownloads), Value(5));
    EXPECT_EQ(digital.value(K::digitalWatermark), Value(true));
    const QStringList keys = digital.keys();
    // The order of the written keys is part of the contract: this opening run is fixed, and the
    // delivery type comes before the digital keys.
    EXPECT_EQ(keys.mid(0, 7), (QStringList{K::id, K::nom, K::suivreStock, K::suivrePeremption, K::sendSms,
                                           K::includePrice, K::prixVente}));
    EXPECT_LT(keys.indexOf(K::typeLivraison), keys.indexOf(K::modeLivraisonDigital));
}

TEST(ProduitRecord, PromotionEndFromText) {
    // Outer blanks are ignored, and the text comes back in the one written form, with milliseconds
    // added.
    const auto fin = Produit::parsePromoFin(Value(" 2026-03-01T12:00:00Z "));
    ASSERT_TRUE(fin);
    EXPECT_EQ(Produit::serializePromoFin(fin), QStringLiteral("2026-03-01T12:00:00.000Z"));
    // Unreadable text gives no end date and does not throw.
    EXPECT_EQ(Produit::parsePromoFin(Value("demain")), std::nullopt);
    EXPECT_EQ(Produit::parsePromoFin(Value("")), std::nullopt);
}

TEST(ProduitRecord, ExpiryAtAFixedClock) {
    // The time is set to mid-morning to show that only the date counts: a product dated the same
    // day is not yet expired at 10:00.
    platform::FakeClock clock(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    // From 15 January, 14 February is 16 + 14 = 30 days away and still counts as soon; one day
    // more does not. Zero days is soon, not expired, and a past date is expired, not soon.
    struct Case {
        bool suivreStock;
        QString date;
        bool expired, soon;
        std::optional<qint64> days;
    } cases[] = {
        {true, QStringLiteral("2026-01-14"), true, false, -1},
        {true, QStringLiteral("2026-01-15"), false, true, 0},
        {true, QStringLiteral("2026-02-14"), false, true, 30},
        {true, QStringLiteral("2026-02-15"), false, false, 31},
        {true, QString(), false, false, std::nullopt},
        {false, QStringLiteral("2026-01-14"), false, false, -1},  // not tracked: only the count
    };
    for (const Case& c : cases) {
        const Produit p = read(Map{{K::suivreStock, c.suivreStock}, {K::suivrePeremption, true},
                                   {K::prochainePeremption, c.date}});
        EXPECT_EQ(p.isPeremptionExpired(clock), c.expired) << c.date.toStdString();
        EXPECT_EQ(p.isPeremptionExpiringSoon(clock), c.soon) << c.date.toStdString();
        EXPECT_EQ(p.daysUntilPeremption(clock), c.days) << c.date.toStdString();
    }
}

TEST(ProduitRecord, QueryReaderSkipsAnUnreadableProduct) {
    const docdb::SnapshotMetadata meta{};
    // The middle document has no name, so reading it alone would throw.
    const docdb::QuerySnapshot snap({docdb::DocumentSnapshot(QStringLiteral("produits/a"), Map{{K::nom, "A"}}, meta),
                                     docdb::DocumentSnapshot(QStringLiteral("produits/b"), Map{{K::stock, 3}}, meta),
                                     docdb::DocumentSnapshot(QStringLiteral("produits/c"), Map{{K::nom, "C"}}, meta)},
                                    {}, meta);
    const std::vector<Produit> products = Produit::fromSnapshot(snap);
    // The unreadable product is left out and the others keep their order, so one bad record cannot
    // empty a whole list. The id is the last part of the document path.
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].id, QStringLiteral("a"));
    EXPECT_EQ(products[1].id, QStringLiteral("c"));
}
