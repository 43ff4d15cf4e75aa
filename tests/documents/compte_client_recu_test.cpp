/*
 * Tests the account receipt itself: its file name, number, barcode value and signed amount, then
 * the A4 page and the roll built from them. Small builders make a movement and a shop with
 * sensible defaults that a test can override key by key. Documents are rendered to PDF and read
 * back through poppler as text, page size or pixels, so the checks rest on what would be printed.
 * The last test sends both forms through a recording print service.
 */
#include "documents/pdf_compte_client_recu_api.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "invoice_fixture.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace invoice_fixture;
namespace Recu = PdfCompteClientRecuApi;

namespace {

// The entries of extra are laid over the defaults, so a test can replace a single one, such as the
// note with blanks. The default note is padded with spaces to show that the receipt trims it.
MouvementCompteClient movement(const QString& type, Map extra = {}) {
    Map m{{"type", type}, {"montant", 50000}, {"solde_apres", 125000}, {"client", Map{{"nom", "Mariama Camara"}}},
          {"date", QDateTime(QDate(2024, 1, 31), QTime(15, 45, 0))}, {"note", "  Avance sur commande  "},
          {"utilisateur", Map{{"nom", "Aïssatou"}}}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return MouvementCompteClient::fromJson(QStringLiteral("ab12-cd34-ef56-7890-aaaa"), m, kClock);
}

Boutique shop(Map extra = {}) {
    Map m = shopCopy();
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Boutique::fromJson(QStringLiteral("b1"), m);
}

QString textOf(const pdf::Document& d) { return poppler::squeeze(poppler::text(d.render())); }

// The colour most used by the pixels of the rendered page that are neither white nor grey.
bool pageShows(const QByteArray& pdf, const QColor& colour) {
    // Looks at the first page alone and stops at the first pixel whose three channels each lie
    // less than 12 from the wanted colour, which absorbs small rendering differences. For a red of
    // 0x0B, which is 11, values from 0 to 22 pass. Without a rendered page the answer is false.
    QTemporaryDir dir;
    const QStringList pngs = poppler::toPng(pdf, QDir(dir.path()).filePath("p"), 50);
    if (pngs.isEmpty()) return false;
    const QImage img(pngs.first());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 12 && std::abs(c.green() - colour.green()) < 12 &&
                std::abs(c.blue() - colour.blue()) < 12)
                return true;
        }
    return false;
}

}  // namespace

TEST(CompteClientRecu, NumbersNamesAndSignsOfAMovement) {
    const MouvementCompteClient depot = movement("depot");
    const MouvementCompteClient retrait = movement("retrait");
    EXPECT_EQ(Recu::fileBase(depot), "recu_depot_20240131_154500");
    EXPECT_EQ(Recu::fileBase(retrait), "recu_retrait_20240131_154500");
    EXPECT_EQ(Recu::receiptNumber(depot), "AB12CD34");
    // The value is CC and the first 16 letters and digits of the id in capitals, so the last
    // group, aaaa, is cut. The receipt number takes the first 8; a shorter id such as a-1b2c gives
    // A1B2C, without padding.
    EXPECT_EQ(Recu::barcodeValue(depot), "CCAB12CD34EF567890");
    const MouvementCompteClient shortId = MouvementCompteClient::fromJson("a-1b2c", {{"type", "depot"}}, kClock);
    EXPECT_EQ(Recu::receiptNumber(shortId), "A1B2C");
    EXPECT_EQ(Recu::signedAmount(depot, "GNF"), "+ 50 000 FG");
    // The sign of a withdrawal is U+2212, the minus sign, so a plain hyphen would not match.
    EXPECT_EQ(Recu::signedAmount(retrait, "GNF"), QString(QChar(0x2212)) + " 50 000 FG");
    // An older till's capitals are a withdrawal on paper too.
    const MouvementCompteClient capitals = movement("RETRAIT");
    EXPECT_EQ(Recu::fileBase(capitals), "recu_retrait_20240131_154500");
    EXPECT_EQ(Recu::signedAmount(capitals, "GNF"), Recu::signedAmount(retrait, "GNF"));
    EXPECT_EQ(MouvementCompteClient::fromJson("x", {{"client_nom", "Sans fiche"}}, kClock).clientNom, "Sans fiche");
}

TEST(CompteClientRecu, A4FormIsOnePageWithSignedAmountAndDetails) {
    TestWorld world;
    // The words expected below are French, so the locale is set here and not left to what an
    // earlier test chose.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    const QByteArray depot = Recu::buildA4(shop(), movement("depot"), QString()).render();
    EXPECT_EQ(poppler::info(depot).pages, 1);
    const QString t = poppler::squeeze(poppler::text(depot));
    EXPECT_TRUE(t.contains("+ 50 000 FG")) << t.toStdString();
    EXPECT_TRUE(t.contains("REÇU DE DÉPÔT"));
    EXPECT_TRUE(t.contains("N° AB12CD34"));
    EXPECT_TRUE(t.contains("Montant 50 000 FG"));  // the details row: no sign
    EXPECT_TRUE(t.contains("Note Avance sur commande\n") || t.contains("Note Avance sur commande "));
    EXPECT_TRUE(t.contains("Caissier Aïssatou"));
    EXPECT_TRUE(t.contains("Référence CCAB12CD34EF567890"));
    EXPECT_TRUE(t.contains("Tél. +224 620 00 00 01"));
    EXPECT_TRUE(pageShows(depot, QColor(0x0B, 0x8E, 0x36)));
    const QByteArray retrait = Recu::buildA4(shop(), movement("retrait"), QString()).render();
    EXPECT_TRUE(poppler::text(retrait).contains(QString(QChar(0x2212)) + " 50 000 FG"));
    EXPECT_TRUE(pageShows(retrait, QColor(0xC6, 0x28, 0x28)));

    // Blank strings and an empty utilisateur map count as absent: the whole row goes, label
    // included.
    const QString bare = textOf(Recu::buildA4(shop({{"adresse", "   "}, {"telephone", "  "}}),
                                              movement("depot", {{"note", "   "}, {"utilisateur", Map{}}}), QString()));
    EXPECT_FALSE(bare.contains("Tél.")) << bare.toStdString();
    EXPECT_FALSE(bare.contains("Note"));
    EXPECT_FALSE(bare.contains("Caissier"));
    Map longNote;
    // A space after every 40 letters turns the 3,000 into 75 words that can wrap, so it is the
    // amount of text that fails, not one word too wide for the line.
    longNote.insert("note", QString(3000, QLatin1Char('x')).replace(QRegularExpression("(x{40})"), "\\1 "));
    EXPECT_THROW(Recu::buildA4(shop(), movement("depot", longNote), QString()).render(), std::exception);  // never a second page
}

TEST(CompteClientRecu, RollFitsItsWidthAndKeepsThePhoneLine) {
    TestWorld world;
    const MouvementCompteClient m = movement("retrait", {{"note", "  "}});
    // Unlike the A4 page, the roll keeps its phone label when the number is blank. It also leaves
    // out the cashier, although this movement has one.
    const QString t = textOf(Recu::buildThermal(shop({{"telephone", "  "}}), m, Recu::rollFormat(), QString()));
    EXPECT_TRUE(t.contains("Tél.")) << t.toStdString();
    EXPECT_FALSE(t.contains("Note"));
    EXPECT_FALSE(t.contains("Caissier"));
    EXPECT_EQ(Recu::rollBarcodeWidth(pdf::PageFormat{QSizeF(164.4, 0), {}, true}), 130);
    EXPECT_EQ(Recu::rollBarcodeWidth(Recu::rollFormat()), 160);
    EXPECT_NEAR(poppler::info(Recu::buildThermal(shop(), m, {QSizeF(164.4, 0), {}, true}, QString()).render()).pageSize.width(), 164.4, 0.05);
    // A width of 0 falls back to 226.77, the same page width that printThermal() produces in the
    // next test.
    EXPECT_NEAR(poppler::info(Recu::buildThermal(shop(), m, {QSizeF(0, 0), {}, true}, QString()).render()).pageSize.width(), 226.77, 0.05);
}

TEST(CompteClientRecu, PrintsSharesAndRollsThroughThePrintPath) {
    TestWorld world;
    auto printer = std::make_shared<RecordingPrintService>();
    pdf::setPrintService(printer);
    // The final true asks for sharing instead of printing. The shared file's name ends in .pdf,
    // while a print job goes by the base name alone.
    await(Recu::generate(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}, shop(), movement("depot"), true));
    await(Recu::printThermal(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}, shop(), movement("retrait")));
    pdf::setPrintService(nullptr);
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared[0].first, "recu_depot_20240131_154500.pdf");
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_EQ(printer->printed[0].jobName, "recu_retrait_20240131_154500");
    EXPECT_TRUE(printer->printed[0].format.roll);
    EXPECT_NEAR(printer->printed[0].format.margins.left(), 14.17, 0.01);
    EXPECT_NEAR(poppler::info(printer->printed[0].bytes).pageSize.width(), 226.77, 0.05);
}
