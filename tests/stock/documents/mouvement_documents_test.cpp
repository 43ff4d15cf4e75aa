/*
 * Builds movements in memory, turns them into a PDF report or a one-movement printout, and checks
 * the result by reading the rendered bytes back as text, words or pixels. The two small builders
 * feed every test, so the figures expected in a page can be worked out from the numbers passed in.
 * Print and share calls end in a recording service, which the tests inspect instead of a printer.
 * Locale and print service are set outside the fixture object, so the constructor sets both before
 * a test body runs and the expected French wording depends on that.
 */
#include "stock/mouvement_documents.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "pdf/file_handle_api.h"
#include "pdf/pdf_image_bytes.h"
#include "support/pdf_page_check.h"
#include "support/render_dir.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/test_util.h"
#include "platform/deployment_settings.h"
#include "support/test_world.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
namespace D = MouvementDocuments;

// Both figures are document values rather than integers, so a test can pass text such as "7" and
// check that it is still calculated with. The name doubles as the id of the line.
Map line(const QString& nom, docdb::Value before, docdb::Value quantity) {
    return Map{{"id", nom}, {"produit", Map{{"nom", nom}, {"stock", before}}}, {"stock", quantity}};
}

// Goes through fromJson, so a test exercises the same parsing as a stored record. The shop
// argument adds fields such as an e-mail to the base shop.
Mouvement movement(const QString& type, Array lignes, const QString& note = {}, Map shop = {}) {
    Map b{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"adresse", "Kaloum, Conakry"}, {"telephone", "+224 620 00 00 00"},
          {"entreprise", Map{{"id", "E1"}}}};
    for (const auto& [k, v] : shop) b.insert(k, v);
    Map m{{"date", "2025-03-03 10:15:00.000"}, {"type_mouvement", type}, {"boutique", b}, {"note", note}, {"lignes", lignes}};
    // An empty type takes the key out altogether, which gives a record without a type rather than
    // one with a blank type.
    if (type.isEmpty()) m.remove("type_mouvement");
    return Mouvement::fromJson("M1", m);
}

// The text as read back, the font's ligatures ("ﬁ") spelled out.
QString plain(const QString& s) { return poppler::squeeze(s).normalized(QString::NormalizationForm_KC); }
// The compatibility form leaves the minus sign U+2212 as it is, so the expectations can tell it
// from a plain hyphen.
QString textOf(const QByteArray& pdf) { return plain(poppler::text(pdf)); }

// Whether the word's box on its page holds red pixels (#F44336).
bool drawnRed(const QByteArray& pdf, const QString& word) {
    const poppler::Word w = poppler::word(poppler::words(pdf), word);
    // Pages count from 1, so 0 means the word was not found, and such a word counts as not red.
    if (w.page == 0) return false;
    QTemporaryDir dir;
    const int dpi = 144;
    const QStringList pngs = poppler::toPng(pdf, QDir(dir.path()).filePath("p"), dpi);
    // Guards the index below: the image of page n is entry n - 1.
    if (pngs.size() < w.page) return false;
    const QImage img(pngs[w.page - 1]);
    // PDF boxes are in points, 72 to the inch, so at 144 dpi the factor is 2 and a corner at (100,
    // 50) points lands on pixel (200, 100). The aligned rectangle then rounds outwards, so pixels
    // at the edge of the word are looked at too.
    const double k = dpi / 72.0;
    const QRect box = QRectF(w.box.topLeft() * k, w.box.bottomRight() * k).toAlignedRect();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            // The margins leave room for smoothed glyph edges. #F44336 is 244, 67, 54 and passes,
            // black fails on red, and white fails on green and blue. One matching pixel is enough.
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 120 && c.blue() < 120) return true;
        }
    return false;
}

class MouvementDocumentsTest : public ::testing::Test {
protected:
    TestWorld world;
    // Shared with the print module, so a test can read the recorded jobs after the call has
    // finished.
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();

    MouvementDocumentsTest() {
        declareApplicationIndexes(*world.local);
        AppTranslations::setLocale("fr_FR");
        pdf::setPrintService(printer);
    }
    // Clears the service so that later tests do not go on printing into this fixture's recorder.
    ~MouvementDocumentsTest() override { pdf::setPrintService(nullptr); }
};

// Final stock is the stock before less the quantity for an exit: 2 - 5 = -3, and "7" - 3 = 4. The
// report writes the quantity with U+2212 and the negative stock with a hyphen, while the printout
// uses the hyphen for both.
TEST_F(MouvementDocumentsTest, AnExitBelowItsStockShowsItsSignAndANegativeStockInRed) {
    const Mouvement exit = movement(Mouvement::sortie, {line("Riz parfumé", 2, 5), line("Sucre", "7", 3)});
    const QByteArray report = D::report({exit}, {}).render();
    const QString r = textOf(report);
    EXPECT_TRUE(r.contains(QStringLiteral("Riz parfumé 2 \u22125 -3"))) << r.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("Sucre 7 \u22123 4")));
    // In the report the word "-3" can be just the first line's final stock, because the second
    // line's quantity of 3 carries the other minus sign.
    EXPECT_TRUE(drawnRed(report, "-3"));
    EXPECT_FALSE(drawnRed(report, "4"));

    const QByteArray printout = D::printout(exit, PdfImageBytes::fallbackLogo()).render();
    const QString p = textOf(printout);
    EXPECT_TRUE(p.contains(QStringLiteral("Riz parfumé 2 -5 -3"))) << p.toStdString();
    EXPECT_TRUE(drawnRed(printout, "-3"));
    EXPECT_TRUE(p.contains(QStringLiteral("MOUVEMENT DE STOCK")));
    EXPECT_TRUE(p.contains(QStringLiteral("Type: Sortie de stock")));
    EXPECT_FALSE(p.contains(QStringLiteral("Email:")));
    const QString withEmail = textOf(D::printout(movement(Mouvement::entree, {line("Riz", 2, 5)}, "Arrivage du port",
                                                         Map{{"email", "kaloum@example.com"}}),
                                                PdfImageBytes::fallbackLogo())
                                         .render());
    EXPECT_TRUE(withEmail.contains(QStringLiteral("Email: kaloum@example.com")));
    // An entry adds: 2 + 5 = 7, with an explicit plus sign before the quantity.
    EXPECT_TRUE(withEmail.contains(QStringLiteral("Riz 2 +5 7")));
    EXPECT_TRUE(withEmail.contains(QStringLiteral("NOTE")));
    // The owner's sign-in address, held by a shop registered earlier, is no e-mail to print.
    world.setSetting(platform::Setting::signInEmailDomain, QStringLiteral("comptes.dorvik.local"));
    const QString signIn = textOf(D::printout(movement(Mouvement::entree, {line("Riz", 2, 5)}, QString(),
                                                       Map{{"email", "224620000001@comptes.dorvik.local"}}),
                                              PdfImageBytes::fallbackLogo())
                                      .render());
    EXPECT_FALSE(signIn.contains(QStringLiteral("Email:"))) << signIn.toStdString();
}

TEST_F(MouvementDocumentsTest, TheReportNamesItsFiltersItsFiguresAndItsFile) {
    const QDateTime now = world.clock.now();
    // The text becomes part of a file name, where a slash would be read as a folder separator.
    const QString today = Dates::dateFormat(now.toString(Qt::ISODate)).replace('/', '_');
    EXPECT_EQ(D::reportName({}, now), D::reportPrefix + today);
    MouvementJournal::Filters day;
    day.range = std::pair{QDateTime(QDate(2025, 3, 3), QTime(0, 0)), QDateTime(QDate(2025, 3, 3), QTime(23, 59, 59))};
    // With a date range the name comes from the range and no longer from the current day, and its
    // spaces turn into underscores.
    EXPECT_EQ(D::reportName(day, now), D::reportPrefix + Dates::formatDateRange(day.range->first, day.range->second).replace(' ', '_'));
    EXPECT_FALSE(D::reportName(day, now).contains(' '));

    EXPECT_EQ(D::filterTexts({}), QStringList{AppTranslations::tr("no_filter")});
    D::ReportContext all;
    all.filters = day;
    all.filters.boutiqueId = "B1";
    all.filters.typeMouvement = Mouvement::entree;
    all.filters.produitId = "P9";
    all.filters.search = "  riz ";
    all.shopName = "Boutique Kaloum";  // the article is no longer among the choices
    // Five filters are set but four texts come out, since the article has an id and no name to
    // show. A range inside one day reads as a single date, and the search text keeps the spaces as
    // typed.
    EXPECT_EQ(D::filterTexts(all), (QStringList{"Filtrer par date: du 3 mars 2025", "Boutique: Boutique Kaloum",
                                                 "Type: Entrée de stock", "Recherche:   riz "}));

    // Without movements the filter line and the details heading stay, while the summary by shop is
    // left out.
    const QString empty = textOf(D::report({}, {}).render());
    EXPECT_TRUE(empty.contains(QStringLiteral("Aucun filtre")));
    EXPECT_FALSE(empty.contains(AppTranslations::tr("summary_by_shop")));
    EXPECT_TRUE(empty.contains(AppTranslations::tr("movement_details")));

    // Neither type: counted in the total only, labelled as an exit.
    const Mouvement odd = movement(QStringLiteral("Inventaire"), {line("Riz", 1, 1)});
    const QString figures = textOf(D::report({movement(Mouvement::entree, {line("Riz", 1, 1)}), odd}, {}).render());
    EXPECT_TRUE(figures.contains(QStringLiteral("Total Entrée de stock Sortie de stock"))) << figures.toStdString();
    // Two movements, of which one is an entry and none an exit: 2, 1, 0. The shop's own row below
    // still counts both.
    EXPECT_TRUE(figures.contains(QStringLiteral("2 1 0")));
    EXPECT_TRUE(figures.contains(QStringLiteral("Boutique Kaloum 2")));
}

TEST_F(MouvementDocumentsTest, SharingDeliversAPdfFileAndPrintingGoesUnderTheReportsName) {
    const std::vector<Mouvement> list = {movement(Mouvement::entree, {line("Riz", 1, 4)})};
    // The flag chooses the path: true shares a file, false sends a print job.
    await(D::printReport(list, {}, true, world.clock.now()));
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_TRUE(printer->shared[0].first.startsWith(D::reportPrefix));
    EXPECT_TRUE(printer->shared[0].first.endsWith(".pdf"));
    // A4 in points: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89.
    EXPECT_EQ(poppler::info(printer->shared[0].second).pageSize, QSizeF(595.28, 841.89));

    await(D::printReport(list, {}, false, world.clock.now()));
    ASSERT_EQ(printer->printed.size(), 1u);
    // The job name has no extension, the shared file does; apart from that both paths must give
    // the same name.
    EXPECT_EQ(printer->printed[0].jobName + ".pdf", printer->shared[0].first);
}

TEST_F(MouvementDocumentsTest, ATallMovementSplitsWithItsHeaderAndTooManyPagesFail) {
    Array lignes;
    // Seventy lines are more than one page holds, so the table has to break inside a single
    // movement. Page two must repeat the column titles, and the last line, 10 + 1 = 11, must not
    // be lost.
    for (int i = 0; i < 70; ++i) lignes.push_back(line(QStringLiteral("Article numéro %1").arg(i), 10, 1));
    const QByteArray pdf = D::report({movement(Mouvement::entree, lignes)}, {}).render();
    ASSERT_GE(poppler::info(pdf).pages, 2);
    EXPECT_TRUE(plain(poppler::pageText(pdf, 2)).contains(QStringLiteral("Article Stock initial Quantité Stock final")));
    EXPECT_TRUE(textOf(pdf).contains(QStringLiteral("Article numéro 69 10 +1 11")));

    std::vector<Mouvement> many(200, movement(Mouvement::entree, Array{line("Riz", 1, 1), line("Sucre", 1, 1), line("Sel", 1, 1)}));
    // Building and rendering sit in one statement, so the exception may come from either step.
    EXPECT_THROW(D::report(many, {}).render(), std::exception);
}

TEST_F(MouvementDocumentsTest, ThePrintoutCarriesTheShopsLogoOrTheBrandIcon) {
    // The movement's own copy of the shop has no logo field, so the answer depends on the stored
    // shop document with the same id.
    await(world.db().doc("boutiques/B1").set(Map{{"nom", "Boutique Kaloum"}}));
    const auto brand = await(D::logoOf(world.db(), world.http(), movement(Mouvement::entree, {})));
    ASSERT_TRUE(brand.has_value());
    EXPECT_EQ(*brand, PdfImageBytes::fallbackLogo());
    await(world.db().doc("boutiques/B1").set(Map{{"nom", "Boutique Kaloum"}, {"logo", "not base64 at all!"}}));
    // A logo that is present but unreadable gives no image at all; the brand icon stands in just
    // for a shop without a logo.
    EXPECT_FALSE(await(D::logoOf(world.db(), world.http(), movement(Mouvement::entree, {}))).has_value());

    // Puts back a shop without a logo, so the unreadable one does not carry over into the print
    // below.
    await(world.db().doc("boutiques/B1").set(Map{{"nom", "Boutique Kaloum"}}));
    await(D::printMouvement(world.db(), world.http(), movement(Mouvement::sortie, {line("Riz", 2, 5)})));
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_TRUE(printer->printed[0].jobName.startsWith(QStringLiteral("mouvement_")));
    EXPECT_TRUE(textOf(printer->printed[0].bytes).contains(QStringLiteral("Riz 2 -5 -3")));
}

// Page one of the printout and of the report, in both languages, checked as a person reads it.
TEST_F(MouvementDocumentsTest, RendersPageOne) {
    const QString dir = renders::renderDir("stock");
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        // Translates when called, so the expected words follow the language set at the top of each
        // round.
        const auto T = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
        const Mouvement exit = movement(Mouvement::sortie, {line("Riz parfumé 25 kg", 2, 5), line("Sucre", 7, 3)}, "Casse en rayon");
        const Mouvement entry = movement(Mouvement::entree, {line("Huile 5 L", 10, 12)}, QString(), Map{{"email", "kaloum@example.com"}});
        const QByteArray printout = D::printout(exit, PdfImageBytes::fallbackLogo()).render();
        poppler::toPng(printout, dir + "/mouvement_printout_" + locale, 60);
        const auto p = renders::checkPage(printout, 1, {"Boutique Kaloum", T("stock_movement").toUpper(), T("article"),
                                                        T("final_stock"), "Riz parfumé 25 kg", "Casse en rayon", T("signature")});
        // The check returns its list of problems, so an empty list is a pass and the message
        // prints whatever was found.
        EXPECT_TRUE(p.isEmpty()) << "printout " << locale.toStdString() << renders::report(p);
        D::ReportContext c;
        // The filter in the context changes the texts printed on the page, not the rows: both
        // movements are passed in, which is why the entry "Huile 5 L" is expected under an exit
        // filter.
        c.filters.typeMouvement = Mouvement::sortie;
        const QByteArray report = D::report({exit, entry}, c).render();
        poppler::toPng(report, dir + "/mouvement_report_" + locale, 60);
        const auto r = renders::checkPage(report, 1, {T("movements_history"), T("filters_applied"), T("summary_by_shop"),
                                                      T("movement_details"), "Huile 5 L", "Sucre"});
        EXPECT_TRUE(r.isEmpty()) << "report " << locale.toStdString() << renders::report(r);
    }
    // The language outlives this test, so it is set back for whatever runs next.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

}  // namespace
