/*
 * Renders delivery notes and draft order forms to PDF bytes and checks the text that poppler reads
 * back, so the printed order and the amounts are tested together. Orders and drafts are built from
 * maps with a few fields overridden, and the shop is stored in the test world's database when a
 * case needs its document. The generateDocument calls return a document to render, while the
 * generate calls go through the installed print service, whose recorder keeps the name and bytes
 * handed over. The order form cases also add the printed totals up again and compare them with the
 * stored amount to pay.
 */
#include "documents/pdf_bon_livraison_api.h"
#include "documents/pdf_invoice_brouillon_api.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "invoice_fixture.h"
#include "pdf/pdf_image_bytes.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace invoice_fixture;

namespace {

class DocumentsTest : public ::testing::Test {
protected:
    TestWorld world;
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    void SetUp() override {
        pdf::setPrintService(printer);
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // The print service is installed outside the fixture, so it is taken out again here. Otherwise
    // a later test would still write to this test's recorder.
    void TearDown() override { pdf::setPrintService(nullptr); }
    // A key in extra takes the place of the shop copy's own, which lets a test add or change one
    // field of the stored shop.
    void storeShop(Map extra = {}) {
        Map doc = shopCopy();
        for (const auto& [k, v] : extra) doc.insert(k, v);
        await(world.db().doc(QStringLiteral("boutiques/b1")).set(doc));
    }
    static QString textOf(const pdf::Document& doc) { return poppler::squeeze(poppler::text(doc.render())); }
};

// The pattern is a regular expression, so literal brackets must be escaped, as in the VAT label
// with its rate.
bool has(const QString& text, const QString& pattern) { return text.contains(QRegularExpression(pattern)); }

// Two at 5,000 make the 10,000 stored as montant_total. Nothing here recalculates it, so a caller
// that changes the lines, the VAT or the discount must pass the matching montant_total too.
Map draftMap(Map extra = {}) {
    Map m{{"numero_commande", "BR00123"},
          {"date_creation", QDateTime(QDate(2025, 3, 5), QTime(9, 5))},
          {"statut", "brouillon"},
          {"lignes", Array{line("Riz", 2, 5000)}},
          {"boutique", shopCopy()},
          {"total_tva", 0},
          {"reduction", 0},
          {"montant_total", 10000},
          {"client", Map{{"nom", "Mariama Camara"}, {"telephone", "+224 621 11 22 33"}}}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

}  // namespace

// Both the T and the space are accepted between date and time, and the time may be missing. Text
// that is no date gives an empty string, not an error.
TEST(PdfBonLivraisonDate, DayMonthYearWithoutLeadingZeros) {
    EXPECT_EQ(PdfBonLivraisonApi::dateFormat(QStringLiteral("2024-12-09T14:05:00.000")), "9/12/2024");
    EXPECT_EQ(PdfBonLivraisonApi::dateFormat(QStringLiteral("2025-03-05 08:00:00.000")), "5/3/2025");
    EXPECT_EQ(PdfBonLivraisonApi::dateFormat(QStringLiteral("2025-03-05")), "5/3/2025");
    EXPECT_EQ(PdfBonLivraisonApi::dateFormat(QStringLiteral("hier")), "");
}

TEST_F(DocumentsTest, DeliveryNoteShowsWhatIsDeliveredWithoutPrices) {
    storeShop();
    const QString plain = textOf(PdfBonLivraisonApi::generateDocument(commande(), PdfImageBytes::fallbackLogo(), QString()));
    EXPECT_TRUE(has(plain, "Bon de livraison")) << plain.toStdString();
    EXPECT_TRUE(has(plain, "Date : 5/3/2026"));
    EXPECT_TRUE(has(plain, "Numéro : CMD-0012"));
    // Without date_livraison the whole line is left out, label included.
    EXPECT_FALSE(plain.contains("Livré le"));
    EXPECT_TRUE(has(plain, "Riz parfumé 25 kg 2"));
    // Any price or total would carry the currency, so its absence covers the whole note.
    EXPECT_FALSE(plain.contains("FG"));
    EXPECT_TRUE(has(plain, "Livreur Client"));
    EXPECT_TRUE(has(plain, "Date de livraison : _________________"));

    const QString delivered = textOf(PdfBonLivraisonApi::generateDocument(
        commande({{"date_livraison", QDateTime(QDate(2026, 3, 7), QTime(11, 0))}}), PdfImageBytes::fallbackLogo(), QString()));
    EXPECT_TRUE(has(delivered, "Livré le : 7/3/2026")) << delivered.toStdString();

    // The client key is removed altogether, not emptied. The note must still print its two closing
    // labels side by side.
    Map noCustomer = order();
    noCustomer.remove("client");
    const QString anonymous = textOf(PdfBonLivraisonApi::generateDocument(Commande::fromJson("c1", noCustomer, world.clock), {}, QString()));
    EXPECT_FALSE(anonymous.contains("Mariama"));
    EXPECT_TRUE(has(anonymous, "Livreur Client")) << anonymous.toStdString();

    const QString nameOnly = textOf(PdfBonLivraisonApi::generateDocument(commande({{"client", Map{{"nom", "Alpha"}}}}), {}, QString()));
    // The line breaks in the pattern require the name to stand alone on its line under the label,
    // with nothing printed in place of the missing phone number.
    EXPECT_TRUE(has(nameOnly, "Client\\s*\\n\\s*Alpha\\s*\\n")) << nameOnly.toStdString();
}

TEST_F(DocumentsTest, LongDeliveryNoteContinuesWithoutItsHeaderRow) {
    Array lines;
    for (int i = 1; i <= 60; ++i) lines.push_back(line(QStringLiteral("Carton %1").arg(i), i, 100));
    const QByteArray bytes = PdfBonLivraisonApi::generateDocument(commande({{"lignes", lines}}), {}, QString()).render();
    // Asserted, not just expected, because page 2 is read next.
    ASSERT_GE(poppler::info(bytes).pages, 2);
    const QString page2 = poppler::pageText(bytes, 2);
    EXPECT_FALSE(page2.contains("Désignation"));
    EXPECT_TRUE(page2.contains(QRegularExpression("Carton \\d+")));
    // The last of the 60 lines must be there, so that no row is lost at the page break.
    EXPECT_TRUE(poppler::text(bytes).contains("Carton 60"));
}

TEST_F(DocumentsTest, DeliveryNoteIsNamedAfterItsOrder) {
    storeShop();
    // With the last argument true the PDF ends up among the recorder's shared files, where its
    // name and bytes can be read.
    await(PdfBonLivraisonApi::generate(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}, commande({{"numero_commande", "12"}}), true));
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared[0].first, "bon_livraison_12.pdf");
    EXPECT_EQ(poppler::info(printer->shared[0].second).title, "Bon de livraison 12");
}

TEST_F(DocumentsTest, OrderFormTotalsFollowTheDraft) {
    storeShop();
    // Goes the whole way from stored map to printed text. This overload is given the database and
    // loads the shop by itself, so storeShop has to come first.
    const auto form = [&](Map extra) {
        const CommandeBrouillon b = CommandeBrouillon::fromJson("d1", draftMap(std::move(extra)), world.clock);
        return textOf(await(PdfInvoiceBrouillonApi::generateDocument(world.db(), world.guard(), world.http(), b)));
    };
    // Prices lowered by hand: the lines carry the cut, and the amount to pay is theirs.
    const Array loweredLines{line("Riz", 2, 4500, {{"prix_original", 5000}})};
    // Two at the lowered 4,500 make 9,000. Adding the 1,000 cut back gives the gross total of
    // 10,000 that opens the block, and the cut is not taken off a second time.
    const QString lowered = form({{"lignes", loweredLines}, {"reduction", 1000}, {"reduction_source", "prix_modifie"}, {"montant_total", 9000}});
    EXPECT_TRUE(has(lowered, "Bon de commande")) << lowered.toStdString();
    EXPECT_TRUE(has(lowered, "Statut: BROUILLON"));
    EXPECT_TRUE(has(lowered, "Date : 5/3/2025"));
    EXPECT_TRUE(has(lowered, "TOTAL BRUT 10 000 FG\\s+REMISE -1 000 FG\\s+TOTAL HT 9 000 FG\\s+NET À PAYER 9 000 FG"))
        << lowered.toStdString();
    EXPECT_FALSE(lowered.contains("Arrêtée"));

    // 18 % of 10,000 is 1,800, which makes 11,800 to pay.
    const QString vat = form({{"total_tva", 1800}, {"montant_total", 11800}, {"statut", "finalisee"}});
    EXPECT_TRUE(has(vat, "Statut: FINALISEE")) << vat.toStdString();
    EXPECT_TRUE(has(vat, "TOTAL HT 10 000 FG"));
    EXPECT_TRUE(has(vat, "TVA \\(18 %\\) 1 800 FG"));
    EXPECT_TRUE(has(vat, "TOTAL TTC 11 800 FG"));
    EXPECT_TRUE(has(vat, "NET À PAYER 11 800 FG"));

    // A discount with VAT, the checkout's or a coupon: it comes off the HT, the VAT is the one on the
    // net HT, and the TTC they make is the amount to pay.
    for (const char* source : {"remise", "coupon"}) {
        // 10,000 less 100 is 9,900, 18 % of that is 1,782, and the two make 11,682. Unlike lowered
        // prices, the lines still add up to the full 10,000, so the discount is printed below the
        // HT and a net HT follows.
        const QString discounted = form({{"total_tva", 1782}, {"reduction", 100}, {"reduction_source", source}, {"montant_total", 11682}});
        EXPECT_TRUE(has(discounted, "TOTAL HT 10 000 FG\\s+REMISE -100 FG\\s+NET HT 9 900 FG\\s+TVA \\(18 %\\) 1 782 FG\\s+TOTAL TTC 11 682 FG\\s+NET À PAYER 11 682 FG"))
            << source << "\n" << discounted.toStdString();
    }

    // No reduction_source is given here: the 500 off must be printed for a wholesale order all the
    // same.
    const QString gros = form({{"commande_en_gros", true}, {"reduction", 500}, {"montant_total", 9500}});
    EXPECT_TRUE(has(gros, "REMISE -500 FG")) << gros.toStdString();

    // Every draft's block, re-added from the top, comes to its amount to pay.
    const std::vector<std::pair<const char*, Map>> drafts = {
        {"no discount", {}},
        {"VAT", {{"total_tva", 1800}, {"montant_total", 11800}}},
        {"checkout discount with VAT", {{"total_tva", 1782}, {"reduction", 100}, {"reduction_source", "remise"}, {"montant_total", 11682}}},
        {"coupon with VAT", {{"total_tva", 1782}, {"reduction", 100}, {"reduction_source", "coupon"}, {"montant_total", 11682}}},
        {"coupon", {{"reduction", 100}, {"reduction_source", "coupon"}, {"montant_total", 9900}}},
        {"lowered prices", {{"lignes", loweredLines}, {"reduction", 1000}, {"reduction_source", "prix_modifie"}, {"montant_total", 9000}}},
        {"lowered prices with VAT",
         {{"lignes", loweredLines}, {"total_tva", 1620}, {"reduction", 1000}, {"reduction_source", "prix_modifie"}, {"montant_total", 10620}}},
        {"wholesale", {{"commande_en_gros", true}, {"reduction", 500}, {"montant_total", 9500}}},
    };
    // The faults name what does not add up in the printed block. The net is compared separately,
    // since a block may agree with itself and still differ from the stored amount.
    for (const auto& [name, extra] : drafts) {
        const QString t = form(extra);
        const ReaddedTotals totals = readdTotals(t);
        EXPECT_TRUE(totals.faults.isEmpty()) << name << ": " << totals.faults.join("; ").toStdString() << "\n" << t.toStdString();
        // Rebuilding the map gives the default 10,000 for the entries that do not override
        // montant_total.
        EXPECT_EQ(totals.net, draftMap(extra).value("montant_total").toInt()) << name;
    }

    // Built by hand with no id on the line or its product. The name and quantity are printed, but
    // price and amount come out as 0 FG in spite of the prix_vente of 700.
    Map noId{{"quantite", 3}, {"produit", Map{{"nom", "Sans fiche"}, {"prix_vente", 700}}}};
    const QString unknown = form({{"lignes", Array{noId}}});
    EXPECT_TRUE(has(unknown, "Sans fiche 3 0 FG 0 FG")) << unknown.toStdString();
}

TEST_F(DocumentsTest, OrderFormUsesTheSalesSignatureAndTheStoredFooter) {
    const CommandeBrouillon b = CommandeBrouillon::fromJson("d1", draftMap(), world.clock);
    // Rendered before the shop is stored. The draft carries the same shop copy that storeShop
    // starts from, so the missing footer shows that this copy alone does not bring it.
    const QByteArray noShopBytes = await(PdfInvoiceBrouillonApi::generateDocument(world.db(), world.guard(), world.http(), b)).render();
    EXPECT_EQ(poppler::info(noShopBytes).title, "Bon de commande BR00123");
    const QString noShop = poppler::squeeze(poppler::text(noShopBytes));
    EXPECT_FALSE(noShop.contains("Merci de votre confiance")) << noShop.toStdString();
    EXPECT_TRUE(has(noShop, "Service commercial"));
    storeShop({{"signature_commercial", QString::fromLatin1(PdfImageBytes::fallbackLogo().toBase64())}});
    // Loading is separate from drawing: the sources can be inspected here and then passed to the
    // overload that needs no database.
    const PdfInvoiceBrouillonApi::Sources s = await(PdfInvoiceBrouillonApi::loadSources(world.db(), world.guard(), world.http(), b));
    EXPECT_TRUE(s.signature.has_value());
    EXPECT_EQ(s.footer, QStringLiteral("Merci de votre confiance."));
    EXPECT_TRUE(textOf(PdfInvoiceBrouillonApi::generateDocument(b, s)).contains("Merci de votre confiance"));
    await(PdfInvoiceBrouillonApi::generate(world.db(), world.guard(), world.http(), b, true));
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared[0].first, "facture_brouillon_BR00123.pdf");
}
