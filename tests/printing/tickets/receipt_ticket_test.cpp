/*
 * Checks the sale receipt as bytes and as text: createReceip builds the ticket from the sources,
 * an order, a paper size and options, and receiptText turns the bytes back into text. Golden
 * renders fix the whole layout on three paper widths, while other tests look for single rows,
 * amounts or printer commands. Shop and enterprise data come from the test database, so they have
 * to be written before the receipt is built; the order carries its own copy of the shop as well.
 * The last test checks the amount formatting on its own.
 */
#include "printing/tickets/receipt_ticket.h"
#include "printing/tickets/ticket_kit.h"
#include "ticket_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <optional>

namespace {

using ReceiptTicket::createReceip;

const QList<PaperSize> receiptPapers{PaperSize::mm58, PaperSize::mm72, PaperSize::mm80};

class ReceiptTicketTest : public TicketTest {
protected:
    // Three lines (426 000), one sold under its original price; a discount of 5 000, then 18 % VAT.
    Commande retail() const {
        // 300 000, 90 000 and 36 000 make the 426 000. The stored montant_ht is that sum before
        // the discount; the VAT is 18 % of 421 000, which is 75 780, and the TTC is 421 000 + 75
        // 780 = 496 780. With 450 000 paid, 46 780 stays as credit. The totals are typed in, so a
        // changed line needs them worked out again.
        return order({line(QStringLiteral("Riz brisé 25 kg"), 2, 150000, {{QStringLiteral("prix_original"), 160000}}),
                      line(QStringLiteral("Huile 5 L"), 1, 90000, {{QStringLiteral("note"), QStringLiteral("bidon rouge")}}),
                      line(QStringLiteral("Sucre"), 3, 12000)},
                     {{QStringLiteral("montant_total"), 426000}, {QStringLiteral("reduction"), 5000},
                      {QStringLiteral("reduction_source"), QStringLiteral("remise")},
                      {QStringLiteral("montant_ht"), 426000}, {QStringLiteral("montant_tva"), 75780},
                      {QStringLiteral("montant_ttc"), 496780}, {QStringLiteral("montant_payer"), 450000},
                      {QStringLiteral("credit"), 46780}});
    }
    // Builds and decodes with one paper size, so the bytes are read at the width they were laid
    // out for.
    QString receiptText(const Commande& c, PaperSize p = PaperSize::mm80, ReceiptTicket::Options o = {}) {
        return text(await(createReceip(sources(), c, p, o)), p);
    }
};

TEST_F(ReceiptTicketTest, GoldenRetailReceipts) {
    for (PaperSize p : receiptPapers) golden(QStringLiteral("receipt_retail"), p, await(createReceip(sources(), retail(), p)));
}

TEST_F(ReceiptTicketTest, GoldenHospitalityReceiptWithServerAndTable) {
    storeShop(QStringLiteral("Restauration"));
    // 2 x 45 000 and 2 x 10 000 make 110 000, all of it still owed and with no VAT stored.
    const Commande c = order({line(QStringLiteral("Poulet braisé"), 2, 45000, {{QStringLiteral("note"), QStringLiteral("bien cuit")}}),
                              line(QStringLiteral("Jus de bissap"), 2, 10000)},
                             {{QStringLiteral("montant_total"), 110000}, {QStringLiteral("montant_ttc"), 110000},
                              {QStringLiteral("montant_ht"), 110000}, {QStringLiteral("credit"), 110000},
                              {QStringLiteral("serveur"), docdb::Map{{QStringLiteral("nom"), QStringLiteral("Mamadou")}}},
                              {QStringLiteral("table"), docdb::Map{{QStringLiteral("nom"), QStringLiteral("T4")},
                                                                   {QStringLiteral("section"), docdb::Map{{QStringLiteral("nom"), QStringLiteral("Terrasse")}}}}}});
    for (PaperSize p : receiptPapers) golden(QStringLiteral("receipt_hospitality"), p, await(createReceip(sources(), c, p)));
    const QString t = receiptText(c);
    // In a restaurant the note on the chicken stays off the receipt, no stored VAT means no VAT
    // row, and the unpaid sum is headed Montant dû instead of NET À PAYER.
    EXPECT_FALSE(t.contains(QStringLiteral("Notes")));
    EXPECT_FALSE(t.contains(QStringLiteral("TVA")));
    EXPECT_FALSE(t.contains(QStringLiteral("NET À PAYER")));
    EXPECT_TRUE(t.contains(QStringLiteral("Montant dû")));
}

TEST_F(ReceiptTicketTest, GoldenPaymentReceiptOfTheSecondOfThreePayments) {
    docdb::Array paiements;
    for (qint64 m : {100000, 150000, 200000})
        paiements.push_back(docdb::Map{{QStringLiteral("montant"), m}, {QStringLiteral("methode"), QStringLiteral("Espèces")},
                                       {QStringLiteral("date_paiement"), QDateTime(QDate(2026, 1, 16), QTime(9, 0))}});
    Commande c = order({line(QStringLiteral("Ciment"), 10, 50000)},
                       {{QStringLiteral("montant_total"), 500000}, {QStringLiteral("montant_ht"), 500000},
                        {QStringLiteral("montant_ttc"), 500000}, {QStringLiteral("montant_payer"), 450000},
                        {QStringLiteral("credit"), 50000}, {QStringLiteral("paiements"), paiements}});
    ReceiptTicket::Options o;
    // The receipt of one payment takes the payment and its place in the list, counted from zero:
    // index 1 is the second.
    o.paiement = paiements[1].toMap();
    o.paymentIndex = 1;
    for (PaperSize p : receiptPapers) golden(QStringLiteral("receipt_payment_2_of_3"), p, await(createReceip(sources(), c, p, o)));
    const QString t = receiptText(c, PaperSize::mm80, o);
    // The amounts stand as they were after the second payment: 100 000 + 150 000 = 250 000 paid,
    // and 500 000 - 250 000 still due. The third payment must not count, or the rows would say 450
    // 000 and 50 000. The padding is part of the text, so the columns are checked too.
    EXPECT_TRUE(t.contains(QStringLiteral("PAYÉ                                  250 000 FG")));
    EXPECT_TRUE(t.contains(QStringLiteral("Reste à payer                         250 000 FG")));
}

TEST_F(ReceiptTicketTest, LabelsCarryTheQuantityOnlyOnWidePaperAndShortOrdersFeedMore) {
    const Commande two = order({line(QStringLiteral("Pain"), 2, 1000), line(QStringLiteral("Lait"), 1, 2000)},
                               {{QStringLiteral("montant_total"), 4000}, {QStringLiteral("montant_ht"), 4000}, {QStringLiteral("montant_ttc"), 4000}});
    // The leading line break ties the name to the start of its row, and the space after it shows
    // that padding follows instead of a quantity.
    EXPECT_TRUE(receiptText(two, PaperSize::mm58).contains(QStringLiteral("\nPain ")));
    EXPECT_FALSE(receiptText(two, PaperSize::mm58).contains(QStringLiteral("Pain x 2")));
    EXPECT_TRUE(receiptText(two, PaperSize::mm72).contains(QStringLiteral("Pain x 2")));
    const QByteArray shortOne = await(createReceip(sources(), two, PaperSize::mm80));
    Commande three = two;
    // The stored totals stay at 4 000, as only the number of lines matters here: two get the extra
    // feed, three do not.
    three.lignes.push_back(line(QStringLiteral("Oeufs"), 1, 500));
    const QByteArray longOne = await(createReceip(sources(), three, PaperSize::mm80));
    // A blank row of 48 columns, then ESC d 3, which feeds three lines. The literal is split after
    // the escape byte because d, like the a below, is a hexadecimal digit and would be read as
    // part of the escape.
    const QByteArray threeEmpty = QByteArray(48, ' ') + "\n" + QByteArray("\x1b" "d\x03", 3);
    // ESC a 1 centres the text, so the feed has to stand right before the centred footer.
    EXPECT_TRUE(shortOne.contains(threeEmpty + QByteArray("\x1b" "a\x01", 3) + "Powered by"));
    EXPECT_FALSE(longOne.contains(threeEmpty));
}

TEST_F(ReceiptTicketTest, HeaderAndTotalsRules) {
    Commande c = retail();
    const QString t = receiptText(c);
    EXPECT_FALSE(t.contains(QStringLiteral("Code marchand")));  // no code, no line
    EXPECT_TRUE(t.contains(QStringLiteral("TVA (18 %)")));
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL BRUT (PRIX")));  // wrapped in its column
    EXPECT_TRUE(t.contains(QStringLiteral("bidon rouge")));  // the notes table
    EXPECT_FALSE(t.contains(QStringLiteral("Statut:")));     // the enterprise setting is off

    // Stored HT equal to TTC with VAT: only the TTC line, the discount added back.
    c.montantHt = c.montantTtc;
    // The 496 780 due plus the 5 000 of discount gives 501 780.
    const QString ttcOnly = receiptText(c);
    EXPECT_FALSE(ttcOnly.contains(QStringLiteral("TOTAL HT")));
    EXPECT_TRUE(ttcOnly.contains(QStringLiteral("TOTAL TTC                             501 780 FG")));

    // The rate in the label follows the order's copy of the shop. The HT is set to 1 merely to
    // differ from the TTC, as equal amounts print the TTC line alone.
    c.boutiqueMap.insert(QStringLiteral("tva"), 0.07);
    c.montantHt = 1;
    EXPECT_TRUE(receiptText(c).contains(QStringLiteral("TVA (7 %)")));

    // The code is put in the stored shop and not in the order's copy, yet it is printed: the
    // stored shop is the one read for it.
    storeShop(QStringLiteral("Commerce générale"), {{QStringLiteral("code_marchand"), QStringLiteral("CM-42")}});
    EXPECT_TRUE(receiptText(c).contains(QStringLiteral("Code marchand: CM-42")));
}

// The totals read back from the ticket and added up again from the first: a discount comes off and the VAT
// goes on, and every total under them and the net equal what the rows above come to.
TEST_F(ReceiptTicketTest, TheTotalsOfEveryDiscountKindAddUpTopToBottom) {
    // Group 1 is the label and group 2 the amount; MultilineOption makes the anchors hold for each
    // printed line. The first label stops at PRIX because the column wraps there, and the TVA
    // label takes whatever rate stands in its brackets. A new totals row has to be added here, or
    // the sums below pass it over.
    static const QRegularExpression row(QStringLiteral(
        "^(TOTAL BRUT \\(PRIX|TOTAL HT|TVA \\([^)]*\\)|TOTAL TTC|REMISE|NET HT|NET À PAYER)[^0-9-]*(-?[0-9][0-9 ]*) FG$"),
        QRegularExpression::MultilineOption);
    const docdb::Array lines{line(QStringLiteral("Riz 25 kg"), 2, 150000), line(QStringLiteral("Huile 5 L"), 1, 90000)};
    // The rice lowered by hand by 2 500 a bag: the lines carry the cut.
    const docdb::Array lowered{line(QStringLiteral("Riz 25 kg"), 2, 147500, {{QStringLiteral("prix_original"), 150000}}),
                               line(QStringLiteral("Huile 5 L"), 1, 90000)};
    // 390 000 of lines, 5 000 off, then 18 % of 385 000.
    const auto discounted = [&](const char* source) {
        // The HT stored with these kinds is the sum before the discount: 390 000 - 5 000 = 385
        // 000, and 69 300 of VAT makes 454 300. Only the source differs between the three cases.
        return order(lines, {{QStringLiteral("reduction"), 5000}, {QStringLiteral("reduction_source"), QString::fromLatin1(source)},
                             {QStringLiteral("montant_ht"), 390000}, {QStringLiteral("montant_tva"), 69300},
                             {QStringLiteral("montant_ttc"), 454300}, {QStringLiteral("montant_total"), 454300},
                             {QStringLiteral("montant_payer"), 454300}});
    };
    const auto byHand = [&](qint64 tva) {
        // Here the stored HT is already lowered: 2 x 147 500 + 90 000 = 385 000, the 5 000 being 2
        // 500 on each of two bags. Taking it off once more would give 380 000, so the rows have to
        // start from a gross of 390 000.
        return order(lowered, {{QStringLiteral("reduction"), 5000}, {QStringLiteral("reduction_source"), QStringLiteral("prix_modifie")},
                               {QStringLiteral("montant_ht"), 385000}, {QStringLiteral("montant_tva"), tva},
                               {QStringLiteral("montant_ttc"), 385000 + tva}, {QStringLiteral("montant_total"), 385000 + tva},
                               {QStringLiteral("montant_payer"), 385000 + tva}});
    };
    // 300 000 of taxed lines and 25 000 untaxed, a 10 % coupon: 18 % of the taxed 270 000 left.
    const Commande partlyTaxed = order({line(QStringLiteral("Riz 25 kg"), 2, 150000), line(QStringLiteral("Sucre 1 kg"), 5, 5000)},
                                       {{QStringLiteral("reduction"), 32500}, {QStringLiteral("reduction_source"), QStringLiteral("coupon")},
                                        {QStringLiteral("montant_ht"), 325000}, {QStringLiteral("montant_tva"), 48600},
                                        {QStringLiteral("montant_ttc"), 341100}, {QStringLiteral("montant_total"), 341100},
                                        {QStringLiteral("montant_payer"), 341100}});
    // The discount comes off the HT, the VAT is computed on the net HT, and the TTC is what is due.
    const QString discountedRows = QStringLiteral("TOTAL HT / REMISE / NET HT / TVA / TOTAL TTC / NET À PAYER");
    // The labels in rows are in printing order. For the partly taxed sale 325 000 - 32 500 = 292
    // 500, and 48 600 of VAT makes 341 100. Without VAT, the lowered prices leave out both the TVA
    // and the TOTAL TTC row.
    const struct {
        const char* name;
        Commande order;
        QString rows;
        qint64 net;
    } cases[] = {
        {"checkout discount", discounted("remise"), discountedRows, 454300},
        {"coupon", discounted("coupon"), discountedRows, 454300},
        {"voucher", discounted("bon_achat"), discountedRows, 454300},
        {"coupon on a partly taxed sale", partlyTaxed, discountedRows, 341100},
        {"prices lowered by hand", byHand(69300), "TOTAL BRUT / REMISE / TOTAL HT / TVA / TOTAL TTC / NET À PAYER", 454300},
        {"prices lowered by hand without VAT", byHand(0), "TOTAL BRUT / REMISE / TOTAL HT / NET À PAYER", 385000},
    };
    for (const auto& k : cases) {
        const QString t = receiptText(k.order);
        QStringList labels, faults;
        std::optional<qint64> running;
        // -1 stands for a ticket without a NET À PAYER row; the amounts read below lose their
        // minus sign, so none can equal it.
        qint64 net = -1;
        for (auto it = row.globalMatch(t); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Reduced to fixed names, so that the expected rows need neither the rate nor the
            // cut-off end of the wrapped label.
            const QString label = m.captured(1).startsWith(QStringLiteral("TVA"))          ? QStringLiteral("TVA")
                                  : m.captured(1).startsWith(QStringLiteral("TOTAL BRUT")) ? QStringLiteral("TOTAL BRUT")
                                                                                            : m.captured(1);
            // The sign is dropped and the label decides: a discount is subtracted below whether or
            // not it was printed with a minus.
            const qint64 value = QString(m.captured(2)).remove(QLatin1Char(' ')).remove(QLatin1Char('-')).toLongLong();
            labels << label;
            if (label == QStringLiteral("NET À PAYER")) net = value;
            if (label == QStringLiteral("TOTAL TTC")) EXPECT_EQ(value, k.net) << k.name << ": the TTC is what is due";
            // The first row sets the start. A checkout discount runs from 390 000 to 385 000 after
            // REMISE, which NET HT must match, then to 454 300 after TVA, which TOTAL TTC and NET
            // À PAYER must match. A row that disagrees is noted and the running sum kept, so later
            // rows are still measured against the same sum.
            if (!running) running = value;
            else if (label == QStringLiteral("REMISE")) *running -= value;
            else if (label == QStringLiteral("TVA")) *running += value;
            else if (value != *running) faults << QStringLiteral("%1 %2, the rows above come to %3").arg(label).arg(value).arg(*running);
        }
        // The joined labels catch a missing, extra or misplaced row, which the sums alone can
        // miss.
        EXPECT_EQ(labels.join(QStringLiteral(" / ")).toStdString(), k.rows.toStdString()) << k.name << "\n" << t.toStdString();
        EXPECT_TRUE(faults.isEmpty()) << k.name << ": " << faults.join(QStringLiteral("; ")).toStdString() << "\n" << t.toStdString();
        EXPECT_EQ(net, k.net) << k.name;
    }
}

// Without stored totals the net due comes from the lines as the order prices them (wholesale
// prices, units, quantities written as text), not from the printed price times the quantity.
TEST_F(ReceiptTicketTest, TheNetDueOfLinesWithoutStoredTotalsIsTheOrdersOwn) {
    static const QRegularExpression netRow(QStringLiteral("^NET À PAYER[^0-9]*([0-9][0-9 ]*) FG$"), QRegularExpression::MultilineOption);
    const docdb::Map gros{{QStringLiteral("prix_gros"), 800}, {QStringLiteral("seuil_gros"), 5}};
    docdb::Map noId = line(QStringLiteral("Sel"), 4, 700);
    // The product is a separate map here, so the one without its id has to be put back into the
    // line.
    docdb::Map produitSansId = noId.value(QStringLiteral("produit")).toMap();
    produitSansId.remove(QStringLiteral("id"));
    noId.insert(QStringLiteral("produit"), produitSansId);
    // The quantity starts at 0 and is replaced by a text, so the 3 x 1 200 = 3 600 expected below
    // can only come from reading that text.
    docdb::Map asText = line(QStringLiteral("Sucre"), 0, 1200);
    asText.insert(QStringLiteral("quantite"), QStringLiteral("3"));
    // 10 x 800 = 8 000, as 10 is past the threshold of 5, and 4 x 1 000 = 4 000 below it. In a
    // wholesale order the threshold does not matter: 2 x 800 + 5 000 = 6 600, the oil keeping its
    // price for want of a wholesale one. The salt without a product id adds nothing beside a line
    // that has one, so the net is 5 000 and not 7 800.
    const struct {
        const char* name;
        docdb::Array lines;
        bool wholesale;
        qint64 net;
    } cases[] = {
        {"a retail quantity past the wholesale threshold", {line(QStringLiteral("Riz"), 10, 1000, gros)}, false, 8000},
        {"a retail quantity under it", {line(QStringLiteral("Riz"), 4, 1000, gros)}, false, 4000},
        {"a wholesale order", {line(QStringLiteral("Riz"), 2, 1000, gros), line(QStringLiteral("Huile"), 1, 5000)}, true, 6600},
        {"a line without a product id beside one with", {noId, line(QStringLiteral("Huile"), 1, 5000)}, false, 5000},
        {"a quantity written as text", {asText}, false, 3600},
    };
    for (const auto& k : cases) {
        const Commande c = order(k.lines, {{QStringLiteral("commande_en_gros"), k.wholesale}});
        // The order's own figure is checked first, so a failure here points to the pricing and one
        // further down to the receipt.
        ASSERT_EQ(c.montantTtcNet(), k.net) << k.name;
        const QRegularExpressionMatch m = netRow.match(receiptText(c));
        ASSERT_TRUE(m.hasMatch()) << k.name;
        EXPECT_EQ(QString(m.captured(1)).remove(QLatin1Char(' ')).toLongLong(), k.net) << k.name;
    }
}

TEST_F(ReceiptTicketTest, AnOpenRestaurantOrderOfARetailShopOwesNothingOnItsReceipt) {
    docdb::Array paiements{docdb::Map{{QStringLiteral("montant"), 0}, {QStringLiteral("methode"), QStringLiteral("Espèces")}}};
    Commande c = order({line(QStringLiteral("Plat"), 1, 30000)},
                       {{QStringLiteral("montant_total"), 30000}, {QStringLiteral("montant_ht"), 30000}, {QStringLiteral("montant_ttc"), 30000},
                        {QStringLiteral("credit"), 30000}, {QStringLiteral("restaurant"), true}, {QStringLiteral("paiements"), paiements}});
    EXPECT_FALSE(receiptText(c).contains(QStringLiteral("Reste à payer")));
    ReceiptTicket::Options o;
    // The payment is 0, so the same 30 000 is open in both receipts; only the one made for a given
    // payment shows it.
    o.paiement = paiements[0].toMap();
    EXPECT_TRUE(receiptText(c, PaperSize::mm80, o).contains(QStringLiteral("Reste à payer")));
}

TEST_F(ReceiptTicketTest, DeliveryStatusFollowsTheEnterpriseSetting) {
    const auto showStatus = [&](const QString& entreprise, bool on) {
        await(world.db().doc(QStringLiteral("entreprises/") + entreprise).set(docdb::Map{{QStringLiteral("showDeliveryStatusOnDocuments"), on}}));
    };
    const QString status = QStringLiteral("Statut: Livré");
    showStatus(QStringLiteral("E1"), true);
    Commande c = retail();
    c.status = true;
    EXPECT_TRUE(receiptText(c).contains(status));

    // The stored shop's enterprise decides, not the one the order's copy of the shop names.
    storeShop(QStringLiteral("Commerce générale"), {{QStringLiteral("entreprise"), docdb::Map{{QStringLiteral("id"), QStringLiteral("E2")}}}});
    // E2 has no document yet, and a missing switch counts as off, even though E1 is on.
    EXPECT_FALSE(receiptText(c).contains(status));
    showStatus(QStringLiteral("E2"), true);
    showStatus(QStringLiteral("E1"), false);
    EXPECT_TRUE(receiptText(c).contains(status));

    // A shop no longer stored prints from the order's copy, with its enterprise's switch.
    await(world.db().doc(QStringLiteral("boutiques/b1")).remove());
    // E2 is still on and E1 off, so the missing status shows that E1 decides once the shop is
    // gone.
    EXPECT_FALSE(receiptText(c).contains(status));
    showStatus(QStringLiteral("E1"), true);
    EXPECT_TRUE(receiptText(c).contains(status));
}

TEST_F(ReceiptTicketTest, LogosAndForeignSymbols) {
    // Twice as wide as high, so the square size checked below shows that the picture comes out at
    // 150 x 150 whatever its shape.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    const auto decoded = TicketKit::decodeLogoForPrint(QString::fromLatin1(png.toBase64()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(150, 150));
    EXPECT_FALSE(TicketKit::decodeLogoForPrint(QStringLiteral("https://example.test/logo.png")));
    EXPECT_FALSE(TicketKit::decodeLogoForPrint(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())));

    storeShop(QStringLiteral("Commerce générale"), {{QStringLiteral("logo"), QString::fromLatin1(png.toBase64())}});
    const QByteArray withLogo = await(createReceip(sources(), retail(), PaperSize::mm80));
    // GS v 0 prints a raster picture: a mode byte, then the bytes in a row and the number of rows,
    // each low byte first. 150 dots need 19 bytes, since 18 hold only 144. The length is given
    // because the literal contains zero bytes.
    EXPECT_TRUE(withLogo.contains(QByteArray("\x1dv0\x00\x13\x00\x96\x00", 8)));  // 150 dots: 19 bytes a row, 150 rows
    ReceiptTicket::Options texts;
    texts.pictures = false;
    const QByteArray textsOnly = await(createReceip(sources(), retail(), PaperSize::mm80, texts));
    // Without pictures the barcode goes as well as the logo, since it is printed as a raster too.
    EXPECT_EQ(textsOnly.count(QByteArray("\x1dv0", 3)), 0);
    // From the last Merci to the end both tickets must agree byte for byte, so leaving the
    // pictures out does not touch the closing part.
    EXPECT_TRUE(textsOnly.endsWith(withLogo.right(withLogo.size() - withLogo.lastIndexOf("Merci"))));
    storeShop(QStringLiteral("Commerce générale"), {{QStringLiteral("logo"), QStringLiteral("https://example.test/logo.png")},
                                                    {QStringLiteral("devise"), QStringLiteral("EUR")}});
    // The standard table holds "€" and the French letters: the ticket prints them as they are.
    const QString euro = receiptText(retail());
    EXPECT_TRUE(euro.contains(QStringLiteral(" €"))) << euro.toStdString();
    EXPECT_TRUE(euro.contains(QStringLiteral("Épicerie Kaloum"))) << euro.toStdString();
    EXPECT_TRUE(euro.contains(QStringLiteral("Riz brisé 25 kg")));
    EXPECT_FALSE(euro.contains(QStringLiteral(" EUR")));
    EXPECT_FALSE(euro.contains(QLatin1Char('?')));
    EXPECT_EQ(await(createReceip(sources(), retail(), PaperSize::mm80)).count(QByteArray("\x1dv0", 3)), 1);  // the barcode only
}

// A ticket's amounts: a symbol the printer's table lacks gives way to the code; written alone or
// after a text.
TEST(TicketKitMoney, AmountsOfOneCurrency) {
    using EscPos::CodePage;
    struct Case { QString currency; qint64 amount; bool withSymbol; QString expected; CodePage page = CodePage::pc858; };
    // Amounts count the smallest unit: EUR, USD and GBP have two decimals, so 5 reads 0,05 and
    // 123456 reads 1 234,56, while GNF has none. XYZ gets no decimals and its code as the symbol.
    // PC437 has no euro sign, so EUR is written out there.
    const std::vector<Case> cases = {
        {"GNF", 1500, true, "1 500 FG"},      {"GNF", 1500000, false, "1 500 000"}, {"EUR", 123456, true, "1 234,56 €"},
        {"USD", 5, false, "0,05"},            {"USD", -250, true, "-2,50 $"},       {"XYZ", -42, true, "-42 XYZ"},
        {"GBP", 0, true, "0,00 £"},           {"EUR", 123456, true, "1 234,56 €", CodePage::wpc1252},
        {"EUR", 123456, true, "1 234,56 EUR", CodePage::pc437},
    };
    for (const auto& c : cases) {
        const TicketKit::MoneyText money(c.currency, c.page);
        EXPECT_EQ(TicketKit::money(c.amount, c.currency, c.withSymbol, c.page), c.expected) << c.currency.toStdString() << " " << c.amount;
        // The text already in the string has to stay in front: appendTo() adds to it and does not
        // replace it.
        QString appended = QStringLiteral("Total ");
        money.appendTo(appended, c.amount, c.withSymbol);
        EXPECT_EQ(appended, QStringLiteral("Total ") + c.expected) << c.currency.toStdString() << " " << c.amount;
    }
}

}  // namespace
