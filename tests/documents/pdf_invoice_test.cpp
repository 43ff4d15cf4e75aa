/*
 * Generates invoices, pro formas, credit notes and payment receipts through PdfInvoiceApi and
 * checks what the finished PDF says. A recording print service is installed, so shared() can catch
 * the bytes, extract their text with poppler and hand it back for pattern checks; the name and
 * bytes of the last document stay in the fixture. Tests that call storeShop() run with the shop in
 * the database, the others with only the copy embedded in the order. Orders come from the shared
 * order() map, with a test's own fields laid over its defaults. The last test checks the price,
 * wording and rate rules directly, without a page.
 */
#include "documents/invoice_figures.h"
#include "documents/pdf_invoice_api.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "invoice_fixture.h"
#include "pdf/pdf_image_bytes.h"
#include "platform/deployment_settings.h"
#include "platform/key_value_store.h"
#include "support/french_words_cases.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/render_dir.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace invoice_fixture;

namespace {

// gtest builds a new fixture for each test, so the recorder starts empty every time. The print
// service and the locale are global, which is why SetUp sets them and TearDown puts them back.
class PdfInvoiceTest : public ::testing::Test {
protected:
    TestWorld world;
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();

    void SetUp() override {
        pdf::setPrintService(printer);
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    void TearDown() override {
        pdf::setPrintService(nullptr);
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }

    // Writes boutiques/b1, the id the embedded shop copy carries, so the order finds its shop in
    // the database.
    void storeShop(Map extra = {}) {
        Map doc = shopCopy();
        for (const auto& [k, v] : extra) doc.insert(k, v);
        await(world.db().doc(QStringLiteral("boutiques/b1")).set(doc));
    }

    // The document as it is shared, read back as text with its blanks squeezed.
    QString shared(const Commande& c, std::optional<Map> paiement = std::nullopt, std::optional<qsizetype> index = std::nullopt) {
        // Emptied first, so that a run that shares nothing returns an empty text instead of the
        // document before it. lastName and lastBytes are then left as they were.
        printer->shared.clear();
        // The true asks for sharing; false would go to the print dialog. A payment and its
        // position, given together, turn the invoice into a receipt.
        await(PdfInvoiceApi::generate(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}, c, true, paiement, index));
        if (printer->shared.empty()) return {};
        lastName = printer->shared.back().first;
        lastBytes = printer->shared.back().second;
        return poppler::squeeze(poppler::text(lastBytes));
    }
    QString lastName;
    QByteArray lastBytes;
};

// The pattern is a regular expression, so brackets, dots and plus signs meant literally must be
// escaped. It may match anywhere in the text.
bool pdfHas(const QString& text, const QString& pattern) {
    return text.contains(QRegularExpression(pattern));
}

}  // namespace

TEST_F(PdfInvoiceTest, NoVatNoDiscount_OneTotalHtRowEqualToTtcThenTheNet) {
    storeShop();
    // The default order has one line of 2 at 5000, no VAT and no discount. HT and TTC would be
    // equal, so only one is printed, and with nothing owed there is no remainder row.
    const QString t = shared(commande());
    EXPECT_TRUE(pdfHas(t, "Facture")) << t.toStdString();
    EXPECT_TRUE(pdfHas(t, "TOTAL HT 10 000 FG")) << t.toStdString();
    EXPECT_FALSE(t.contains("TOTAL TTC"));
    EXPECT_FALSE(t.contains("TVA ("));
    EXPECT_TRUE(pdfHas(t, "NET À PAYER 10 000 FG"));
    EXPECT_TRUE(pdfHas(t, "PAYÉ 10 000 FG"));
    EXPECT_FALSE(t.contains("RESTE"));
    EXPECT_TRUE(pdfHas(t, "Arrêtée la présente facture à la somme de : dix mille GNF"));
    EXPECT_TRUE(pdfHas(t, "Riz parfumé 25 kg 2 5 000 FG 10 000 FG"));
    EXPECT_TRUE(pdfHas(t, "Numéro : CMD-0012"));
    EXPECT_EQ(lastName, "facture_CMD-0012.pdf");
    const poppler::Info info = poppler::info(lastBytes);
    // A4 in points: 210 mm by 297 mm at 72 points per 25.4 mm.
    EXPECT_NEAR(info.pageSize.width(), 595.28, 0.01);
    EXPECT_NEAR(info.pageSize.height(), 841.89, 0.01);
}

TEST_F(PdfInvoiceTest, WithVat_HtRateTtcAndNetRows) {
    storeShop();
    // 18 % of 10000 is 1800, so the TTC is 11800. The label shows the shop's 0.18 as a percentage.
    const QString t = shared(commande({{"montant_tva", 1800}, {"montant_total", 11800}, {"montant_payer", 11800}}));
    EXPECT_TRUE(pdfHas(t, "TOTAL HT 10 000 FG")) << t.toStdString();
    EXPECT_TRUE(pdfHas(t, "TVA \\(18 %\\) 1 800 FG"));
    EXPECT_TRUE(pdfHas(t, "TOTAL TTC 11 800 FG"));
    EXPECT_TRUE(pdfHas(t, "NET À PAYER 11 800 FG"));
}

TEST_F(PdfInvoiceTest, DiscountRowsFollowTheOrderKind) {
    storeShop();
    // A retail discount typed at checkout: the single total shows the amount before it.
    const QString retail = shared(commande({{"reduction", 1000}, {"reduction_source", "remise"}, {"montant_payer", 9000}}));
    EXPECT_TRUE(pdfHas(retail, "TOTAL HT 10 000 FG")) << retail.toStdString();
    EXPECT_TRUE(pdfHas(retail, "REMISE -1 000 FG"));
    EXPECT_TRUE(pdfHas(retail, "NET À PAYER 9 000 FG"));
    // Wholesale: no discount row and the total is not raised by it.
    Map grosLine = line("Sucre", 2, 5000, {{"prix_gros", 4500}});
    // The wholesale price applies at a quantity of 2 with no threshold set: 2 × 4500 = 9000. This
    // order names no reduction_source; the wholesale order in the next test names "remise" and
    // does get its discount row.
    const QString gros = shared(commande({{"commande_en_gros", true}, {"lignes", Array{grosLine}}, {"reduction", 1000},
                                          {"montant_payer", 8000}}));
    EXPECT_FALSE(gros.contains("REMISE")) << gros.toStdString();
    EXPECT_TRUE(pdfHas(gros, "Sucre 2 4 500 FG 9 000 FG"));
    EXPECT_TRUE(pdfHas(gros, "TOTAL HT 9 000 FG"));
}

// The totals block read back from the page and added up again: HT + VAT is the TTC row, a discount
// comes off where it is printed, and the net is what is left. A discount of every kind, with VAT and without.
TEST_F(PdfInvoiceTest, EveryTotalsBlockAddsUpTopToBottom) {
    storeShop();
    // 2 × 1500000 + 3 × 305000 = 3915000, the starting figure of every case built on these lines.
    const Array gnfLines{line("Riz parfumé 25 kg", 2, 1500000), line("Huile végétale 5 L", 3, 305000)};
    // The same lines with the rice lowered by hand by 2 500 a bag: the lines carry the cut.
    const Array loweredLines{line("Riz parfumé 25 kg", 2, 1497500, {{"prix_original", 1500000}}), line("Huile végétale 5 L", 3, 305000)};
    // Euro amounts are in cents: 2 × 12550 + 4900 = 30000, or 300 €.
    const Array eurLines{line("Café moulu", 2, 12550), line("Thé vert", 1, 4900)};
    struct Case {
        const char* name;
        Map order;
        QStringList rows;  // the labels expected, top to bottom
        qint64 net;
    };
    // The discount comes off the HT, the VAT is computed on the net HT, and the TTC is what is due.
    const QStringList vatRows{"TOTAL HT", "REMISE", "NET HT", "TVA", "TOTAL TTC", "NET À PAYER"};
    // 3 915 000 of lines, 5 000 off, 18 % of 3 910 000.
    const auto discounted = [&](const char* source) {
        // Only the source changes between calls, so a checkout discount, a coupon and a voucher
        // must all print the same block.
        return Map{{"lignes", gnfLines}, {"montant_tva", 703800}, {"reduction", 5000}, {"reduction_source", source},
                   {"montant_total", 4613800}, {"montant_ttc", 4613800}, {"montant_payer", 4613800}};
    };
    const Map gnf = discounted("remise");
    // Nothing is paid yet, and the net row still shows the full 4613800: it is the amount due,
    // whatever has been received.
    Map proForma = gnf;
    proForma.insert("pro_format", true);
    proForma.insert("montant_payer", 0);
    proForma.insert("credit", 4613800);
    proForma.insert("paiements", Array{});
    // 18 % of 30000 − 1000 is 5220, and 29000 + 5220 = 34220.
    const Map eur{{"boutique", shopCopy("EUR")}, {"lignes", eurLines}, {"montant_tva", 5220}, {"reduction", 1000},
                  {"reduction_source", "remise"}, {"montant_total", 34220}, {"montant_payer", 34220}};
    Map grossiste = gnf;
    grossiste.insert("commande_en_gros", true);
    const Map noVat{{"lignes", gnfLines}, {"reduction", 5000}, {"reduction_source", "remise"}, {"montant_total", 3910000},
                    {"montant_payer", 3910000}};
    const Map couponNoVat{{"lignes", gnfLines}, {"reduction", 5000}, {"reduction_source", "coupon"}, {"montant_total", 3910000},
                          {"montant_ttc", 3910000}, {"montant_payer", 3910000}};
    // The cut is in the lines: 3 910 000 of lines and 18 % of them.
    const Map lowered{{"lignes", loweredLines}, {"montant_tva", 703800}, {"reduction", 5000}, {"reduction_source", "prix_modifie"},
                      {"montant_total", 4613800}, {"montant_ttc", 4613800}, {"montant_payer", 4613800}};
    // Without VAT the gross goes under the TOTAL HT label, and the net follows directly after the
    // discount.
    const Map loweredNoVat{{"lignes", loweredLines}, {"reduction", 5000}, {"reduction_source", "prix_modifie"},
                           {"montant_total", 3910000}, {"montant_ttc", 3910000}, {"montant_payer", 3910000}};
    // 300 000 of taxed lines and 25 000 untaxed, a 10 % coupon: 18 % of the taxed 270 000 left.
    const Map partlyTaxed{{"lignes", Array{line("Riz parfumé 25 kg", 2, 150000), line("Sucre 1 kg", 5, 5000)}},
                          {"montant_tva", 48600}, {"reduction", 32500}, {"reduction_source", "coupon"},
                          {"montant_total", 341100}, {"montant_ttc", 341100}, {"montant_payer", 341100}};
    const std::vector<Case> cases = {
        {"coupon on a partly taxed sale", partlyTaxed, vatRows, 341100},
        {"invoice", gnf, vatRows, 4613800},
        {"pro forma", proForma, vatRows, 4613800},
        {"invoice in euros", eur, vatRows, 34220},
        {"wholesale with a checkout discount", grossiste, vatRows, 4613800},
        {"no VAT", noVat, {"TOTAL HT", "REMISE", "NET À PAYER"}, 3910000},
        {"coupon", discounted("coupon"), vatRows, 4613800},
        {"voucher", discounted("bon_achat"), vatRows, 4613800},
        {"coupon without VAT", couponNoVat, {"TOTAL HT", "REMISE", "NET À PAYER"}, 3910000},
        {"prices lowered by hand", lowered, {"TOTAL BRUT", "REMISE", "TOTAL HT", "TVA", "TOTAL TTC", "NET À PAYER"}, 4613800},
        {"prices lowered by hand without VAT", loweredNoVat, {"TOTAL HT", "REMISE", "NET À PAYER"}, 3910000},
    };
    for (const Case& k : cases) {
        const QString t = shared(commande(k.order));
        // Comparing the labels catches a missing or misplaced row, the faults catch a figure that
        // does not follow from the rows above it, and the net ties the block to the expected
        // amount.
        const ReaddedTotals totals = readdTotals(t);
        EXPECT_EQ(totals.labels.join(" / ").toStdString(), k.rows.join(" / ").toStdString()) << k.name << "\n" << t.toStdString();
        EXPECT_TRUE(totals.faults.isEmpty()) << k.name << ": " << totals.faults.join("; ").toStdString() << "\n" << t.toStdString();
        EXPECT_EQ(totals.net, k.net) << k.name;
        // The discount is already off above the TTC row, so TTC and net must be the same figure.
        // Cases without VAT have no such row.
        if (totals.labels.contains("TOTAL TTC")) EXPECT_EQ(totals.ttc, k.net) << k.name;
    }
}

TEST_F(PdfInvoiceTest, ProFormaAndCreditOrders) {
    storeShop();
    // A pro forma shows neither a paid nor a remainder row, although 10000 stands in credit.
    const QString pro = shared(commande({{"pro_format", true}, {"montant_payer", 0}, {"credit", 10000}, {"paiements", Array{}}}));
    EXPECT_TRUE(pdfHas(pro, "Facture pro forma")) << pro.toStdString();
    EXPECT_FALSE(pro.contains("Numéro :"));
    EXPECT_TRUE(pro.contains("CMD-0012"));  // the barcode's text
    EXPECT_FALSE(pro.contains("PAYÉ"));
    EXPECT_FALSE(pro.contains("RESTE"));
    // With nothing paid the remainder would only repeat the net, and neither row is printed.
    const QString credit = shared(commande({{"montant_payer", 0}, {"credit", 10000}, {"paiements", Array{}}}));
    EXPECT_FALSE(credit.contains("RESTE")) << credit.toStdString();
    EXPECT_FALSE(credit.contains("PAYÉ"));
    const QString part = shared(commande({{"montant_payer", 6000}, {"credit", 4000}}));
    EXPECT_TRUE(pdfHas(part, "PAYÉ 6 000 FG"));
    EXPECT_TRUE(pdfHas(part, "RESTE À PAYER 4 000 FG"));
}

TEST_F(PdfInvoiceTest, PaymentReceiptCumulatesUpToItsPayment) {
    storeShop();
    // The receipt must print the cheque number without the blanks stored around it.
    const Array payments{payment(4000), payment(3000, "Chèque", {{"no_cheque", "  CH-778  "}}), payment(2000)};
    const Commande c = commande({{"paiements", payments}, {"montant_payer", 9000}, {"credit", 1000}});
    // Index 1 is the second payment. The receipt counts only up to it: 4000 + 3000 = 7000 paid and
    // 3000 left, although the order as a whole stands at 9000 and 1000.
    const QString t = shared(c, payments[1].toMap(), 1);
    EXPECT_TRUE(pdfHas(t, "Reçu de paiement")) << t.toStdString();
    EXPECT_TRUE(pdfHas(t, "Date du paiement : 05/03/2026 14:30"));
    EXPECT_TRUE(pdfHas(t, "MONTANT DU PAIEMENT 3 000 FG"));
    EXPECT_TRUE(pdfHas(t, "MODE DE PAIEMENT Chèque"));
    EXPECT_TRUE(pdfHas(t, "N° DE CHÈQUE CH-778"));
    EXPECT_TRUE(pdfHas(t, "PAYÉ 7 000 FG"));
    EXPECT_TRUE(pdfHas(t, "RESTE À PAYER 3 000 FG"));
    // The file name ends in the zero-based position as it was passed in.
    EXPECT_EQ(lastName, "recu_paiement_CMD-0012_1.pdf");

    // 8000 + 5000 is more than the 10000 due. The paid row shows the real 13000, and the remainder
    // row is dropped rather than printed as a negative amount.
    const Array over{payment(8000), payment(5000)};
    const QString overpaid = shared(commande({{"paiements", over}}), over[1].toMap(), 1);
    EXPECT_TRUE(pdfHas(overpaid, "PAYÉ 13 000 FG")) << overpaid.toStdString();
    EXPECT_FALSE(overpaid.contains("RESTE"));

    // A position without its payment, or the reverse, is the ordinary invoice.
    EXPECT_TRUE(pdfHas(shared(c, std::nullopt, 1), "^\\s*Boutique Kaloum[\\s\\S]*Facture"));
    EXPECT_FALSE(shared(c, payments[0].toMap(), std::nullopt).contains("Reçu"));
}

TEST_F(PdfInvoiceTest, EnglishLocaleWritesEnglishWords) {
    storeShop();
    // Two settings are at work: the words of the amount follow the locale in the key-value store,
    // the labels follow AppTranslations. Here the first is English while the second is still
    // French.
    world.kv().write(LocalKeys::locale, QStringLiteral("en_US"));
    EXPECT_TRUE(pdfHas(shared(commande()), "ten thousand"));
    AppTranslations::setLocale(AppTranslations::englishLocale);
    const QString en = shared(commande({{"montant_payer", 4000}, {"credit", 6000}}));
    EXPECT_TRUE(pdfHas(en, "Invoice")) << en.toStdString();
    EXPECT_TRUE(pdfHas(en, "REMAINING TO PAY 6 000 FG"));
    EXPECT_TRUE(pdfHas(en, "This invoice is closed at the sum of: ten thousand"));
    // The reverse mix: English labels with the amount in French words.
    world.kv().write(LocalKeys::locale, QStringLiteral("fr_FR"));
    EXPECT_TRUE(pdfHas(shared(commande()), "dix mille"));
}

// The addressee and the totals are set in the family of the rest of the page, and every face is
// embedded.
TEST_F(PdfInvoiceTest, OneEmbeddedFontFamilyForTheWholeInvoice) {
    storeShop();
    const Map client{{"nom", "Awa Camara"}, {"telephone", "622000111"}, {"adresse", "Kipé"}};
    // VAT and a coupon together bring out more of the total rows, so their text goes through the
    // font check too.
    const QString t = shared(commande({{"client", client}, {"montant_tva", 1800}, {"reduction", 500}, {"reduction_source", "coupon"}}));
    ASSERT_TRUE(pdfHas(t, "Awa Camara")) << t.toStdString();
    poppler::toPng(lastBytes, renders::renderDir(QStringLiteral("documents")) + QStringLiteral("/invoice_client_vat_coupon"), 70);
    const QList<poppler::Font> fonts = poppler::fonts(lastBytes);
    ASSERT_FALSE(fonts.isEmpty());
    QStringList families;
    for (const poppler::Font& f : fonts) {
        EXPECT_TRUE(f.embedded) << f.name.toStdString();
        // The family is the part before the first hyphen, so that the regular and bold faces of
        // one family count once.
        const QString family = f.name.section(QLatin1Char('-'), 0, 0);
        if (!families.contains(family)) families << family;
    }
    EXPECT_EQ(families.size(), 1) << families.join(", ").toStdString();
}

TEST_F(PdfInvoiceTest, InvoiceAndReceiptWriteTheFrenchWordsOfTheTable) {
    storeShop();
    for (const FrenchWordsCase& w : kFrenchWordsCases) {
        SCOPED_TRACE(w.amount);
        const Array paid{payment(w.amount)};
        // One line at quantity 1, fully paid by one payment: line, total and payment are all
        // w.amount, so the invoice and the receipt must carry the same sentence.
        const Commande c = commande({{"lignes", Array{line("Terrain", 1, w.amount)}},
                                     {"montant_total", w.amount},
                                     {"montant_payer", w.amount},
                                     {"paiements", paid}});
        const QString sentence = QStringLiteral("à la somme de : ") + QString::fromUtf8(w.words) + QStringLiteral(" GNF");
        const QString invoice = shared(c);
        EXPECT_TRUE(invoice.contains(sentence)) << invoice.toStdString();
        const QString receipt = shared(c, paid[0].toMap(), 0);
        EXPECT_TRUE(receipt.contains(QStringLiteral("Reçu de paiement")) && receipt.contains(sentence)) << receipt.toStdString();
    }
}

TEST_F(PdfInvoiceTest, MissingShopDocumentKeepsTheEmbeddedCopy) {
    // storeShop() is not called, so the shop comes from the copy in the order. Without "devise"
    // the amounts still print in FG, and without "pied_facture" there is no closing line.
    Map copy = shopCopy();
    copy.remove("devise");
    copy.remove("pied_facture");
    const QString t = shared(commande({{"boutique", copy}}));
    EXPECT_TRUE(pdfHas(t, "Boutique Kaloum")) << t.toStdString();
    EXPECT_TRUE(pdfHas(t, "Adresse : Avenue de la République, Conakry"));
    EXPECT_TRUE(pdfHas(t, "NET À PAYER 10 000 FG"));
    EXPECT_TRUE(pdfHas(t, "Le Gérant"));
    EXPECT_FALSE(t.contains("Merci de votre confiance"));
}

TEST_F(PdfInvoiceTest, TheShopHeaderPrintsALineOnlyWithAValueAndNeverTheSignInAddress) {
    // The header must leave out an e-mail in this domain, in either letter case, and still print
    // one from elsewhere.
    world.setSetting(platform::Setting::signInEmailDomain, QStringLiteral("comptes.dorvik.local"));
    struct Case {
        const char* name;
        Map shop;          // over the fixture's copy; a null value removes the field
        QString shown;     // a pattern the header holds, when not empty
        QString hidden;    // a pattern it must not hold
    };
    const std::vector<Case> cases = {
        {"no address", {{"adresse", Value()}}, "Téléphone : \\+224 620 00 00 01", "Adresse :"},
        {"blank address", {{"adresse", "  "}}, QString(), "Adresse :"},
        {"no phone", {{"telephone", Value()}}, "Adresse : Avenue", "Téléphone :"},
        {"the owner's sign-in address", {{"email", "224620000001@comptes.dorvik.local"}}, QString(), "comptes\\.dorvik"},
        {"the same in capitals", {{"email", "224620000001@COMPTES.DORVIK.LOCAL"}}, QString(), "(?i)comptes\\.dorvik"},
        {"the shop's own e-mail", {}, "kaloum@example\\.test", "Adresse : Adresse"},
    };
    for (const Case& c : cases) {
        Map copy = shopCopy();
        for (const auto& [k, v] : c.shop) {
            // A removed key and a blank text are different inputs; for the address, both must
            // leave out the label as well as the value.
            if (v.isNull()) copy.remove(k);
            else copy.insert(k, v);
        }
        const QString t = shared(commande({{"boutique", copy}}));
        // An empty pattern would match everything, so cases with nothing to look for skip this
        // check.
        if (!c.shown.isEmpty()) EXPECT_TRUE(pdfHas(t, c.shown)) << c.name << "\n" << t.toStdString();
        EXPECT_FALSE(pdfHas(t, c.hidden)) << c.name << "\n" << t.toStdString();
    }
}

TEST_F(PdfInvoiceTest, TitlesCustomerBlockAndStatusLine) {
    storeShop();
    // Turns on the delivery status line; the shop points to this document through the id in its
    // "entreprise" entry.
    await(world.db().doc(QStringLiteral("entreprises/e1")).set(Map{{"nom", "Kaloum SARL"}, {"showDeliveryStatusOnDocuments", true}}));
    Map historique = order();
    // The order has both a historique and pro_format, and the credit note title wins. A true
    // "status" prints as delivered; the second order below has none and counts as not delivered.
    const QString credit = shared(commande({{"historique", historique}, {"pro_format", true}, {"status", true},
                                            {"pays_provenance", "Chine"}}));
    EXPECT_TRUE(pdfHas(credit, "\\bAvoir\\b")) << credit.toStdString();
    EXPECT_TRUE(pdfHas(credit, "STATUT: LIVRÉ"));
    EXPECT_TRUE(pdfHas(credit, "À l'attention de"));
    EXPECT_TRUE(pdfHas(credit, "Téléphone: \\+224 621 11 22 33"));
    EXPECT_TRUE(pdfHas(credit, "Pays de provenance: Chine"));
    EXPECT_TRUE(pdfHas(credit, "Pour le client"));
    // A customer without phone or address still has both lines.
    const QString bare = shared(commande({{"client", Map{{"nom", "Alpha"}}}}));
    EXPECT_TRUE(pdfHas(bare, "Téléphone:\\s*\\n")) << bare.toStdString();
    EXPECT_TRUE(pdfHas(bare, "STATUT: NON LIVRÉ"));
}

TEST_F(PdfInvoiceTest, LongOrderRepeatsTheHeaderRowOnTheNextPage) {
    storeShop();
    Array lines;
    // 90 lines of 100 give the 9000 of the total and are more than one page holds.
    for (int i = 1; i <= 90; ++i) lines.push_back(line(QStringLiteral("Article %1").arg(i), 1, 100));
    shared(commande({{"lignes", lines}, {"montant_total", 9000}, {"montant_payer", 9000}}));
    const poppler::Info info = poppler::info(lastBytes);
    ASSERT_GE(info.pages, 2);
    const QString page2 = poppler::squeeze(poppler::pageText(lastBytes, 2));
    EXPECT_TRUE(pdfHas(page2, "Désignation Quantité Prix unitaire Total")) << page2.toStdString();
    // Article 50 has to fall on page 2, so this check also depends on how many rows fit on a page.
    EXPECT_TRUE(pdfHas(page2, "Article 50 "));
    EXPECT_TRUE(pdfHas(poppler::squeeze(poppler::pageText(lastBytes, info.pages)), "NET À PAYER 9 000 FG"));
}

TEST_F(PdfInvoiceTest, PrintingHandsTheA4DocumentToThePrintDialog) {
    storeShop();
    // With false the document goes to the print dialog, and the recorder keeps it in printed
    // instead of shared.
    await(PdfInvoiceApi::generate(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}, commande(), false));
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_TRUE(printer->printed[0].jobName.startsWith("facture_")) << "the preview offers the invoice's own name";
    EXPECT_TRUE(poppler::text(printer->printed[0].bytes).contains("Facture"));
}

TEST_F(PdfInvoiceTest, LineWithoutAWholeQuantityStopsTheDocument) {
    storeShop();
    Map bad = line("Riz", 1, 500);
    // line() takes a whole quantity, so the 1.5 has to be put over it afterwards.
    bad.insert("quantite", 1.5);
    // Reading the order is inside the expected throw as well, so the test accepts a refusal from
    // either step.
    EXPECT_THROW(await(PdfInvoiceApi::generate(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}, commande({{"lignes", Array{bad}}}), true)), std::exception);
    EXPECT_TRUE(printer->shared.empty());
}

TEST(InvoiceRules, UnitPricesRatesAndWordsWithCents) {
    struct Case {
        Map line;
        bool wholesale;
        qint64 price;
    };
    // A packaging unit with its own wholesale price and threshold. No case expects its prix_vente
    // of 999, so taking that price by mistake would show.
    const Map unit{{"prix_gros", 800}, {"seuil_gros", 10}, {"prix_vente", 999}};
    // In a retail sale the wholesale price starts at the threshold itself: 5 of 5 gives 900, 4
    // gives 1000. When the line has a conditionnement, its terms come first: 12 reaches 10 and
    // gives 800, while 6 falls back to the product's 1000. A wholesale order needs no threshold,
    // so a quantity of 1 gives 800 or 900, and it keeps prix_vente when there is no prix_gros.
    const Case cases[] = {
        {line("a", 5, 1000, {{"prix_gros", 900}, {"seuil_gros", 5}}), false, 900},
        {line("a", 4, 1000, {{"prix_gros", 900}, {"seuil_gros", 5}}), false, 1000},
        {[&] { Map l = line("a", 12, 1000, {{"prix_gros", 900}, {"seuil_gros", 5}}); l.insert("conditionnement", unit); return l; }(), false, 800},
        {[&] { Map l = line("a", 6, 1000); l.insert("conditionnement", unit); return l; }(), false, 1000},
        {[&] { Map l = line("a", 1, 1000, {{"prix_gros", 900}}); l.insert("conditionnement", unit); return l; }(), true, 800},
        {line("a", 1, 1000, {{"prix_gros", 900}}), true, 900},
        {line("a", 1, 1000), true, 1000},
    };
    for (const Case& c : cases) EXPECT_EQ(InvoiceRules::unitPrice(c.line, c.wholesale), c.price);

    // The unit follows the units and the cents their own name; a currency without cents by its code.
    const std::tuple<qint64, const char*, const char*, const char*> words[] = {
        {1250, "USD", "fr", "douze dollars et cinquante cents"},
        {1250, "USD", "en", "twelve dollars and fifty cents"},
        {1200, "EUR", "fr", "douze euros"},
        {150050, "EUR", "fr", "mille cinq cents euros et cinquante centimes"},
        {150050, "EUR", "en", "one thousand five hundred euros and fifty cents"},
        {100, "EUR", "fr", "un euro"},
        {101, "EUR", "fr", "un euro et un centime"},
        {50, "EUR", "fr", "cinquante centimes"},
        {0, "EUR", "fr", "zéro euro"},
        {300000000, "EUR", "fr", "trois millions d'euros"},
        {200000000, "USD", "fr", "deux millions de dollars"},
        {-150050, "EUR", "fr", "moins mille cinq cents euros et cinquante centimes"},
        {1250, "GNF", "fr", "mille deux cent cinquante GNF"},
        {3000000, "GNF", "fr", "trois millions GNF"},
    };
    // Amounts are in the smallest unit: 1250 is 12.50 in USD but 1250 whole units in GNF. Zero
    // cents are left unsaid, and so are zero units when there are cents, as in 50; a plain 0 still
    // gives "zéro euro". A negative amount reads as its positive words after "moins".
    for (const auto& [amount, currency, language, text] : words)
        EXPECT_EQ(InvoiceRules::amountInWords(amount, currency, language), QString::fromUtf8(text)) << amount << " " << currency;

    // In floating point 0.07 × 100 comes out slightly over 7, so the rate must be rounded to read
    // "7".
    Map shop = shopCopy("GNF", 0.07);
    EXPECT_EQ(InvoiceRules::rateText(commande({{"boutique", shop}}), Boutique::fromJson("b1", shop)), "7");
    // In a free-form order the rates come from the lines, already as percentages, and the shop's 7
    // is not used. 18.0 and 18 merge into one entry, the line without a rate adds none, and 5.5 is
    // written with a decimal comma.
    const Array free{line("x", 1, 100, {{"tva", 18.0}}), line("y", 1, 100, {{"tva", 5.5}}), line("z", 1, 100, {{"tva", 18}}),
                     line("w", 1, 100)};
    EXPECT_EQ(InvoiceRules::rateText(commande({{"free_form", true}, {"lignes", free}}), Boutique::fromJson("b1", shop)),
              "18 / 5,5");
}
