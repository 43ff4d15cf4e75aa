// The inventory sheet read back from its PDF: the sections follow what the count and the shop
// hold, a long count runs on over A4 pages with the signature after its last row, and the logo
// comes from the shop's current document or the application.
#include "stock_control/inventaire_pdf.h"

#include "foundation/app_translations.h"
#include "pdf/pdf_image_bytes.h"
#include "support/pdf_page_check.h"
#include "support/png_bytes.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/render_dir.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;

namespace {

Inventaire count(const QDateTime& at, int lignes, std::optional<QString> note = std::nullopt) {
    Inventaire inv;
    inv.id = QStringLiteral("i1");
    inv.date = at;
    inv.note = std::move(note);
    inv.boutique = Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"adresse", "Kaloum"}, {"telephone", "620112233"}, {"email", "kaloum@exemple.gn"}};
    inv.utilisateur = Map{{"id", "u1"}, {"nom", "Awa Camara"}};
    for (int i = 1; i <= lignes; ++i)
        inv.lignes.push_back(docdb::Value(Map{{"produit", Map{{"id", QStringLiteral("p%1").arg(i)}, {"nom", QStringLiteral("Article%1").arg(i, 2, 10, QLatin1Char('0'))}}},
                                              {"ancien_stock", 10 + i},
                                              {"nouveau_stock", i}}));
    return inv;
}

// Squeezed text lets the tests write a table row as its cells with single spaces between them.
QString plain(const QByteArray& pdf) { return poppler::squeeze(poppler::text(pdf)); }
// The fallback logo is passed in directly, so the layout tests need neither a database nor the
// network.
QByteArray render(const Inventaire& inv) { return InventairePdf::generateDocument(inv, PdfImageBytes::fallbackLogo()).render(); }

QByteArray pngOf(Qt::GlobalColor c) { return pngBytes(c); }

}  // namespace

// The sheet is written in the screen's language, its labels and its columns alike.
TEST(InventairePdfTest, TheSectionsFollowWhatTheCountAndTheShopHold) {
    struct Case {
        const char* locale;
        QStringList lines;
        const char* title;
    };
    // The labels are spelled out rather than looked up, so a changed translation fails here. The
    // space before the colon in "Téléphone :" and "Email :" is part of the match.
    const std::vector<Case> cases{
        {"fr_FR",
         {"Adresse: Kaloum", "Téléphone : 620112233", "Email : kaloum@exemple.gn", "INVENTAIRE", "Utilisateur: Awa Camara",
          "Produit Ancien Stock Nouveau Stock"},
         "INVENTAIRE"},
        {"en_US",
         {"Address: Kaloum", "Phone: 620112233", "Email: kaloum@exemple.gn", "INVENTORY", "User: Awa Camara",
          "Product Stock before New stock"},
         "INVENTORY"},
    };
    for (const Case& c : cases) {
        // Must come before the render: the labels are written into the PDF in the locale current
        // at that moment.
        AppTranslations::setLocale(QString::fromLatin1(c.locale));
        const QByteArray full = render(count(QDateTime(QDate(2024, 3, 5), QTime(14, 7)), 2, QStringLiteral("Comptage du soir")));
        const QString text = plain(full);
        // Article01 11 1 is 10 + 1 before and 1 after. The match stops at the new stock; the
        // difference and value that follow are checked in the next test.
        for (const QString& line : c.lines + QStringList{"Boutique Kaloum", "NOTE", "Comptage du soir", "Article01 11 1", "Article02 12 2", "Signature"})
            EXPECT_TRUE(text.contains(line)) << c.locale << ": " << line.toStdString() << "\n" << text.toStdString();
        EXPECT_EQ(renders::report(renders::checkPage(full, 1, {c.title, "Signature"})), "") << c.locale;
        poppler::toPng(full, renders::renderDir("stock_control") + "/inventaire_sheet_" + c.locale, 96);
    }
    // The locale is shared by the whole process, and later tests look for French text such as
    // INVENTAIRE.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);

    // No note is given here, so its heading must go as well as its text. A missing email drops its
    // row, while a missing address keeps the label with nothing after it.
    Inventaire bare = count(QDateTime(QDate(2024, 3, 5), QTime(14, 7)), 1);
    bare.boutique.remove("email");
    bare.boutique.remove("adresse");
    const QString without = plain(render(bare));
    EXPECT_FALSE(without.contains("NOTE"));
    EXPECT_FALSE(without.contains("Email"));
    // With (?m) the anchors match at each line's ends, so the label has to stand alone on its
    // line.
    EXPECT_TRUE(QRegularExpression("(?m)^ *Adresse: *$").match(without).hasMatch()) << without.toStdString();
}

TEST(InventairePdfTest, EachLineAndTheTotalShowTheDifferenceAndItsValueAtCost) {
    Inventaire inv = count(QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 0);
    // The value is the difference times prix_achat, which count() leaves out, so these lines are
    // built by hand.
    const auto line = [](const char* nom, qint64 prixAchat, qint64 ancien, qint64 nouveau) {
        return docdb::Value(Map{{"produit", Map{{"id", nom}, {"nom", nom}, {"prix_achat", prixAchat}}}, {"ancien_stock", ancien}, {"nouveau_stock", nouveau}});
    };
    // A loss, a gain and no change: (20 - 22) x 65000 = -130000, (7 - 4) x 1000 = 3000, and 0. The
    // total sums both columns: -2 + 3 + 0 = 1 and -130000 + 3000 = -127000.
    inv.lignes = {line("Ciment", 65000, 22, 20), line("Fer", 1000, 4, 7), line("Sable", 0, 5, 5)};
    const QString text = plain(render(inv));
    for (const QString& row : {QString("Ciment 22 20 \u22122 \u2212130 000 FG"), QString("Fer 4 7 +3 +3 000 FG"), QString("Sable 5 5 0 0 FG"),
                               QString("Total +1 \u2212127 000 FG")})
        EXPECT_TRUE(text.contains(row)) << row.toStdString() << "\n" << text.toStdString();
}

TEST(InventairePdfTest, TheDatesBarcodeIsLeftOutWhenItsMonthCarriesAnAccent) {
    // "mar. 5 mars 2024" is plain; "jeu. 5 déc. 2024" is not: its date shows on the date row only.
    const QString march = plain(render(count(QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 1)));
    // Once on the date row and once more with the barcode.
    EXPECT_EQ(march.count("5 mars 2024"), 2) << march.toStdString();
    const QString december = plain(render(count(QDateTime(QDate(2024, 12, 5), QTime(9, 0)), 1)));
    EXPECT_EQ(december.count("5 déc. 2024"), 1) << december.toStdString();
    EXPECT_TRUE(december.contains("INVENTAIRE"));
}

TEST(InventairePdfTest, ALongCountRunsOnOverA4PagesWithTheSignatureLast) {
    const QByteArray pdf = render(count(QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 80));
    const poppler::Info info = poppler::info(pdf);
    ASSERT_GE(info.pages, 2);
    // A4 in PDF points: 210 mm / 25.4 x 72 = 595.28, and 297 mm gives 841.89.
    EXPECT_NEAR(info.pageSize.width(), 595.28, 1);
    EXPECT_NEAR(info.pageSize.height(), 841.89, 1);
    // Pages count from 1, so 0 means the text was found nowhere.
    int rowPage = 0, signaturePage = 0;
    for (int page = 1; page <= info.pages; ++page) {
        const QString t = poppler::pageText(pdf, page);
        if (t.contains("Article80")) rowPage = page;
        if (t.contains("Signature")) signaturePage = page;
    }
    EXPECT_EQ(signaturePage, info.pages) << "the signature closes the sheet";
    // Two pages alone could mean that just the signature moved over; the last row past page 1
    // shows that the table itself was split.
    ASSERT_GT(rowPage, 1) << "the table ran on";
    // The signature either fits under the last row or moves to the page right after it. On a
    // shared page, its place in the extracted text must come later than the row's.
    if (rowPage == signaturePage) {
        const QString last = poppler::pageText(pdf, rowPage);
        EXPECT_GT(last.indexOf("Signature"), last.indexOf("Article80"));
    } else {
        EXPECT_EQ(signaturePage, rowPage + 1);
    }
    for (int page = 1; page <= info.pages; ++page) EXPECT_EQ(renders::report(renders::checkPage(pdf, page, {})), "") << page;
}

TEST(InventairePdfTest, TheLogoIsTheShopsCurrentOneElseTheApplications) {
    TestWorld world;
    const Inventaire inv = count(QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 1);
    // Each call looks the logo up again, so it sees the shop document as last set. The count
    // itself stays the same: its copy of the shop has the id B1 and no logo.
    const auto logo = [&] { return await(InventairePdf::logo(world.db(), world.guard(), world.http(), inv)); };
    EXPECT_EQ(logo(), PdfImageBytes::fallbackLogo()) << "no shop document";
    await(world.db().doc("boutiques/B1").set(Map{{"nom", "Boutique Kaloum"}}));
    EXPECT_EQ(logo(), PdfImageBytes::fallbackLogo()) << "no logo";
    await(world.db().doc("boutiques/B1").set(Map{{"nom", "Boutique Kaloum"}, {"logo", "%%% pas du base64 %%%"}}));
    EXPECT_EQ(logo(), PdfImageBytes::fallbackLogo()) << "a logo that does not decode";
    // The stored logo is base64 text, and the decoded bytes must equal the original PNG exactly.
    const QByteArray red = pngOf(Qt::red);
    await(world.db().doc("boutiques/B1").set(Map{{"nom", "Boutique Kaloum"}, {"logo", QString::fromLatin1(red.toBase64())}}));
    EXPECT_EQ(logo(), red);
}

TEST(InventairePdfTest, PrintingHandsOneA4DocumentUnderTheCountsOwnName) {
    TestWorld world;
    QTemporaryDir tmp;
    auto printer = std::make_shared<RecordingPrintService>();
    pdf::setPrintService(printer);
    await(InventairePdf::print(world.db(), world.guard(), world.http(), count(QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 3)));
    // The print service is global. It is reset before the assertions, because a failing ASSERT
    // leaves the test at once and would keep the recorder installed for later tests.
    pdf::setPrintService(nullptr);
    ASSERT_EQ(printer->printed.size(), 1u);
    // The job name ends in the count's id, i1.
    EXPECT_EQ(printer->printed[0].jobName, "inventaire_i1");
    EXPECT_TRUE(plain(printer->printed[0].bytes).contains("Article03 13 3"));
}
