/*
 * Derives the customer display's view from snapshots built in memory and compares its texts, with
 * no window and no storage behind it. The two helpers compute each line's total and the cart's
 * total from quantity and unit price, so a test starts from figures that agree and then changes
 * one field. A view is a result of the snapshot at the time of the call, so View::of must be
 * called again after each change. Amounts are compared as formatted strings, which pins the
 * currency format along with the figures.
 */
#include "customer_display/customer_display_view.h"

#include "customer_display/customer_display_snapshot_keys.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using View = CustomerDisplayView;
// Not compact in either direction, as the last test checks, so the text tests share one full-size
// layout.
const QSizeF kWide(1280, 800);

CustomerDisplayLine viewLine(const QString& nom, qint64 q, qint64 unit, std::optional<QString> note = std::nullopt) {
    return CustomerDisplayLine{nom, q, unit, q * unit, std::move(note)};
}

// The total covers the lines alone: a discount set later on the snapshot does not change it.
CustomerDisplaySnapshot cart(QList<CustomerDisplayLine> items, const QString& locale = "fr_FR") {
    CustomerDisplaySnapshot s;
    s.mode = CustomerDisplayModes::cart;
    s.boutiqueNom = "Chez Vuz";
    s.devise = "GNF";
    s.items = std::move(items);
    // Reads s.items and not the parameter, which has been moved from by now. An empty list leaves
    // the total at its default.
    for (const auto& l : s.items) s.total += l.totalLigne;
    s.locale = locale;
    return s;
}

TEST(CustomerDisplayView, TheViewAndItsItemCountFollowTheCart) {
    // The snapshot's mode is cart here too, so it is the empty list that turns the view idle.
    EXPECT_EQ(View::of(cart({}), kWide).kind, View::Kind::idle) << "a cart without lines is idle";
    EXPECT_EQ(View::of(cart({}), kWide).itemCount, std::nullopt);
    struct Case {
        QList<CustomerDisplayLine> lines;
        QString count;
    };
    // The count adds quantities, not lines: 1 + 1 gives 2, while a single line of 3 gives 3. A sum
    // of 1 takes the singular.
    const std::vector<Case> cases{{{viewLine("Riz", 1, 100), viewLine("Huile", 1, 50)}, "2 articles"},
                                  {{viewLine("Riz", 1, 100)}, "1 article"},
                                  {{viewLine("Riz", 3, 100)}, "3 articles"}};
    for (const Case& c : cases) {
        const View v = View::of(cart(c.lines), kWide);
        EXPECT_EQ(v.kind, View::Kind::cart);
        EXPECT_EQ(v.itemCount.value_or(""), c.count);
    }
}

TEST(CustomerDisplayView, ALinesSecondLineIsItsNoteElseTheUnitPriceOfSeveral) {
    // One line for each case: quantity 1 without a note has no detail, quantity 2 shows its unit
    // price, and a note wins over the unit price even at quantity 2, with its outer blanks cut.
    // The total is 1000 + 3000 + 1000 = 5000.
    const View v = View::of(cart({viewLine("Riz", 1, 1000), viewLine("Huile", 2, 1500), viewLine("Pain", 2, 500, QString("  bien cuit "))}), kWide);
    ASSERT_EQ(v.lines.size(), 3);
    EXPECT_EQ(v.lines[0].detail, "");
    EXPECT_EQ(v.lines[1].detail, "1 500 FG");
    EXPECT_EQ(v.lines[2].detail, "bien cuit");
    EXPECT_EQ(v.lines[1].total.value_or(""), "3 000 FG");
    EXPECT_EQ(v.total.value_or(""), "5 000 FG");
}

TEST(CustomerDisplayView, WithoutPricesNoAmountShowsButTheTotalLabelStays) {
    CustomerDisplaySnapshot s = cart({viewLine("Riz", 2, 1000)});
    s.remise = 200;
    const View priced = View::of(s, kWide);
    // The sign is U+2212, the minus sign, so a plain hyphen would not compare equal.
    EXPECT_EQ(priced.discount.value_or(""), QString::fromUtf8("\u2212 200 FG"));
    s.showPrices = false;
    const View v = View::of(s, kWide);
    EXPECT_EQ(v.lines[0].total, std::nullopt);
    EXPECT_EQ(v.lines[0].detail, "") << "no unit price either";
    EXPECT_EQ(v.discount, std::nullopt);
    EXPECT_EQ(v.total, std::nullopt);
    EXPECT_EQ(v.totalLabel, "Total à payer");

    // Prices are still off from above, which leaves the order number as the one thing that can
    // bring the card up. A number made of blanks counts as none.
    s.mode = CustomerDisplayModes::thankYou;
    s.numeroCommande = "  ";
    EXPECT_FALSE(View::of(s, kWide).paidCard) << "no prices and no order number: no card";
    s.numeroCommande = "C-12";
    const View thanks = View::of(s, kWide);
    EXPECT_TRUE(thanks.paidCard);
    EXPECT_EQ(thanks.paid, std::nullopt);
    EXPECT_EQ(thanks.orderRef.value_or(""), "Commande n° C-12");
}

TEST(CustomerDisplayView, ThankYouPaysTheTotalWhenNoAmountWasGiven) {
    CustomerDisplaySnapshot s = cart({viewLine("Riz", 2, 1000)});
    s.mode = CustomerDisplayModes::thankYou;
    EXPECT_EQ(View::of(s, kWide).paid.value_or(""), "2 000 FG");
    // Differs from the lines' 2 x 1000 on purpose, to show that a given amount wins over the
    // computed total.
    s.montantTotal = 1800;
    s.message = "  Merci Awa ";
    const View v = View::of(s, kWide);
    EXPECT_EQ(v.paid.value_or(""), "1 800 FG");
    EXPECT_EQ(v.thankYou, "Merci Awa");
    s.message = " ";
    // A blank message falls back to the standard thanks, whose exclamation mark follows a no-break
    // space.
    EXPECT_EQ(View::of(s, kWide).thankYou, QString::fromUtf8("Merci pour votre achat\u00a0!"));
}

TEST(CustomerDisplayView, TextsFollowTheSnapshotsLanguageFrenchByDefault) {
    struct Case {
        QString locale;
        QString heading;
    };
    // The language counts with or without its region. An empty locale and a language other than
    // these two both end in French.
    const std::vector<Case> cases{{"en_US", "Your order"}, {"en", "Your order"}, {"fr_FR", "Votre commande"},
                                  {"", "Votre commande"}, {"de_DE", "Votre commande"}};
    for (const Case& c : cases) EXPECT_EQ(View::of(cart({viewLine("Riz", 1, 1)}, c.locale), kWide).heading, c.heading) << c.locale.toStdString();
    CustomerDisplaySnapshot s;
    s.locale = "en_US";
    EXPECT_EQ(View::tr(s, "no_such_key_anywhere"), "no_such_key_anywhere");
    EXPECT_EQ(View::tr(s, "customer_display_items_many", {{"count", "4"}}), "4 items");
}

TEST(CustomerDisplayView, TheBrandShowsTheNameOrDorvikAndALogoFromItsData) {
    CustomerDisplaySnapshot s;
    s.boutiqueNom = "  ";
    // The initial comes from the fallback name, not from the blank one.
    View v = View::of(s, kWide);
    EXPECT_EQ(v.brandName, "Dorvik");
    EXPECT_EQ(v.initial, "D");
    EXPECT_EQ(v.logo, View::Logo::initial);

    // A real picture encoded in memory gives known bytes to compare with the decoded logo.
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    s.boutiqueNom = "awa";
    s.boutiqueLogo = "data:image/png;base64," + QString::fromLatin1(png.toBase64());
    v = View::of(s, kWide);
    EXPECT_EQ(v.logo, View::Logo::picture);
    EXPECT_EQ(v.logoBytes, png) << "decoded after the comma";
    // The initial is upper-cased from "awa" and is filled in even when a picture is there.
    EXPECT_EQ(v.initial, "A");

    struct Case {
        QString logo;
        View::Logo kind;
    };
    const std::vector<Case> cases{{"https://cdn.test/l.png", View::Logo::address}, {"http://cdn.test/l.png", View::Logo::address},
                                  {"QQ==", View::Logo::initial} /* one byte */, {"%%%", View::Logo::initial},
                                  {"QUJD", View::Logo::picture} /* bytes that are no picture: the page leaves the circle empty */};
    for (const Case& c : cases) {
        s.boutiqueLogo = c.logo;
        EXPECT_EQ(View::of(s, kWide).logo, c.kind) << c.logo.toStdString();
    }
}

TEST(CustomerDisplayView, NarrowOrLowWindowsAreCompact) {
    // One short side is enough: 700 is too narrow despite 900 of height, and 500 too low despite
    // 1280 of width. 720 by 520 already passes, which fixes the limits between these values.
    EXPECT_TRUE(View::isCompact({700, 900}));
    EXPECT_TRUE(View::isCompact({1280, 500}));
    EXPECT_FALSE(View::isCompact({720, 520}));
    EXPECT_FALSE(View::isCompact(kWide));
}

}  // namespace
