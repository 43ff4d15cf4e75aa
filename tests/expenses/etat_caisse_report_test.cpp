/*
 * Checks the cash-state PDF from three sides: the entries read from the document store, the sums
 * made from them, and the text and ink of the rendered pages. The tests on sums store movements,
 * then pass one DepenseReportContext through readEntries, figures and document in that order, so a
 * wrong page can be told from a wrong sum. The empty-period and archive tests go through build,
 * which covers the whole path in one call. The context carries the period, filters, loaded names
 * and currency, so changing it between calls changes what is read or printed.
 */
#include "depense_report_fixture.h"

#include "expenses/depense_report_blocks.h"
#include "expenses/etat_caisse_report.h"
#include "pdf/file_handle_api.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

class EtatCaisseReportTest : public DepenseReportTest {
protected:
    // With nullopt in place of archive rows, build takes its entries from the store; the archive
    // test passes its own rows there.
    QByteArray rendered(const DepenseReportContext& c) { return await(EtatCaisseReport::build(world.db(), world.guard(), c, std::nullopt)).document.render(); }
};

}  // namespace

TEST_F(EtatCaisseReportTest, AnEmptyPeriodGivesEveryBlockWithZeros) {
    DepenseReportContext c = context();
    // The till balance is taken from the context and not summed from entries: it prints 125000
    // while the net balance of the same page is zero.
    c.totalCaisse = 125000;
    const QString t = text(rendered(c));
    const QString zero = money(0);
    for (const QString& s : {QStringLiteral("BOUTIQUE B1"), QStringLiteral("Madina, Conakry"), QStringLiteral("ÉTAT CAISSE"),
                             QStringLiteral("Généré le 05/03/2026 18:30"), QStringLiteral("Filtres appliqués:"),
                             QStringLiteral("• Période: du 5 mars 2026"), QStringLiteral("État de la caisse"),
                             QStringLiteral("Solde de la caisse: ") + money(125000), QStringLiteral("Total des entrées: ") + zero,
                             QStringLiteral("Total des sorties: ") + zero, QStringLiteral("SOLDE NET: ") + zero,
                             QStringLiteral("Résumé par type de dépense:"), QStringLiteral("TOTAL GÉNÉRAL: ") + zero,
                             QStringLiteral("Résumé par source de provenance:"),
                             QStringLiteral("TOTAL DES DÉPENSES: ") + zero})
        EXPECT_TRUE(t.contains(s)) << s.toStdString() << "\n" << t.toStdString();
    // The narrow description column still holds its heading's word whole.
    const auto split = renders::checkHeadings(rendered(c), 1, {"Date", "Référence", "Montant", "Type", "Description", "Utilisateur"});
    EXPECT_TRUE(split.isEmpty()) << renders::report(split);
    // The title keeps its accent and spaces, while the file name checked below for the same period
    // is lower case with underscores.
    EXPECT_EQ(poppler::info(rendered(c)).title, "État caisse du 5 mars 2026");
    // The category and product summaries are left out when they have no rows, unlike the type and
    // source summaries, which stay with a zero total.
    EXPECT_FALSE(t.contains(QStringLiteral("Résumé par catégorie:")));
    EXPECT_FALSE(t.contains(QStringLiteral("Résumé par produit:")));
    EXPECT_EQ(DepenseReportBlocks::fileName(EtatCaisseReport::filePrefix, c.dateRange), "etat_caisse_du_5_mars_2026");
    // fileName gives a bare name; the .pdf ending comes from sharedFileName.
    EXPECT_EQ(FileHandleApi::sharedFileName(DepenseReportBlocks::fileName(EtatCaisseReport::filePrefix, c.dateRange)),
              "etat_caisse_du_5_mars_2026.pdf");
}

TEST_F(EtatCaisseReportTest, MoneyInCancelledEntriesAndTheSums) {
    // No source is given here or for d5, and both count under "Caisse" below: 3000 + 500 = 3500.
    store("d1", movement(3000, true, {{"numero_depense", "DEP-1"}, {"type_mouvement_cash", type("t1", "Loyer")}}));
    store("d2", movement(2000, true, {{"numero_depense", "DEP-2"}, {"type_mouvement_cash", type("t2", "Transport")}, {"description", ""}},
                         "Banque"));
    store("d3", movement(1500, false, {{"numero_depense", "ENT-3"}}, "Portefeuille électronique"));
    // 9999 is used by no other entry or sum, so finding it on the page can only mean that the
    // cancelled entry got through.
    store("d4", movement(9999, true, {{"numero_depense", "DEP-4"}, {"annulee", true}}));
    store("d5", movement(500, true, {{"numero_depense", "DEP-5"}, {"type_mouvement_cash", type("t1", "Loyer")}}));
    const DepenseReportContext c = context();
    const std::vector<Depense> entries = await(EtatCaisseReport::readEntries(world.db(), world.guard(), c));
    ASSERT_EQ(entries.size(), 4u);  // the cancelled one is not read into the report
    const EtatCaisseReport::Figures f = EtatCaisseReport::figures(entries, c);
    EXPECT_EQ(f.entrees, 1500);
    // 3000 + 2000 + 500, the three expenses that are not cancelled.
    EXPECT_EQ(f.sorties, 5500);
    // Comparing the whole list checks the row order too, and that the money in of d3 opens no type
    // row. The rows add up to the 5500 of sorties.
    EXPECT_EQ(f.byType.entries(), (std::vector<std::pair<QString, qint64>>{{"Loyer", 3500}, {"Transport", 2000}}));
    // Money in counts by source too, in the order the sources first came.
    EXPECT_EQ(f.bySource.value("Caisse"), 3500);
    EXPECT_EQ(f.bySource.value("Banque"), 2000);
    EXPECT_EQ(f.bySource.value("Portefeuille électronique"), 1500);

    // Rendered from the very entries summed above, so the page and the figures must agree.
    const QByteArray pdf = EtatCaisseReport::document(entries, c, {}).render();
    const QString t = text(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("Total des entrées: ") + money(1500)));
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL GÉNÉRAL: ") + money(5500)));
    // The values by source add up to 7000, but this total is 5500: money in has its place among
    // the sources and stays out of the expense total.
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL DES DÉPENSES: ") + money(5500)));
    // Neighbouring cells come out as one run of text: reference, amount, then type. Money in has
    // no type of its own, so a fixed label fills that column.
    EXPECT_TRUE(t.contains(QStringLiteral("ENT-3 ") + money(1500) + QStringLiteral(" Entrée d'argent")));
    // The narrow description column wraps its text.
    EXPECT_TRUE(t.contains(QStringLiteral("Aucune")));
    // The row shows the movement's own time, not the 18:30 at which the report is generated.
    EXPECT_TRUE(t.contains(QStringLiteral("05/03/2026 09:00")));
    EXPECT_FALSE(t.contains(QStringLiteral("DEP-4")));
    EXPECT_FALSE(t.contains(money(9999)));
    // Expenses above the money in: a negative net balance, in red.
    const QString net = QStringLiteral("SOLDE NET: ") + money(-4000);
    // 1500 in less 5500 out.
    EXPECT_TRUE(t.contains(net)) << t.toStdString();
    const QImage img = page(pdf, QStringLiteral("etat_caisse"));
    const auto words = poppler::words(pdf);
    // The word boxes and the image come from the same PDF bytes, so the box found after "NET:"
    // lies over the printed amount and its colour can be looked up there.
    EXPECT_TRUE(inked(img, valueAfter(words, QStringLiteral("NET:")).box, QColor(0xF4, 0x43, 0x36)));
}

TEST_F(EtatCaisseReportTest, CategoryAndProductFiltersAndTheirNames) {
    // The display copy names p2 alone, so the name of p1 has to come from the products loaded in
    // the context.
    const Map both{{"type_mouvement_cash", type("t1", "Loyer")}, {"categories", ids({"c1"})}, {"produits", ids({"p1", "p2"})},
                   {"produits_display", Value(Array{Value(Map{{"id", "p2"}, {"nom", "Savon"}})})}};
    store("d1", movement(1000, true, both));
    store("d2", movement(700, true, {{"type_mouvement_cash", type("t1", "Loyer")}, {"categories", ids({"c1"})}}));
    // Neither c9 nor p9 is loaded or has a display copy, which leaves this entry without any name
    // to show.
    store("d3", movement(300, true, {{"type_mouvement_cash", type("t1", "Loyer")}, {"categories", ids({"c9"})}, {"produits", ids({"p9"})}}));
    DepenseReportContext c = context();
    Categorie boissons;
    boissons.id = "c1";
    boissons.nom = "Boissons";
    Produit eau;
    eau.id = "p1";
    eau.nom = "Eau";
    c.categories = {boissons};
    c.produits = {eau};
    c.filters.categorie = "c1";
    c.filters.produit = "p1";
    // Tagged with the category only: left out when both are asked.
    std::vector<Depense> entries = await(EtatCaisseReport::readEntries(world.db(), world.guard(), c));
    // Must stop the test on a wrong size, since front() on an empty vector is undefined.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().id, "d1");

    // Clears the filters but keeps the loaded category and product, so all three entries are read
    // and can still be named. Boissons then gets 1000 + 700.
    c.filters = {};
    entries = await(EtatCaisseReport::readEntries(world.db(), world.guard(), c));
    const EtatCaisseReport::Figures f = EtatCaisseReport::figures(entries, c);
    // The loaded records name the stored ids, a display copy names its own; an unknown category
    // counts as "Sans nom", an unknown product nowhere.
    EXPECT_EQ(f.byCategory.value("Boissons"), 1700);
    EXPECT_EQ(f.byCategory.value("Sans nom"), 300);
    // An amount is not shared out between its products: d1 counts its full 1000 for Eau and again
    // for Savon. The 300 of p9 appears in neither row.
    EXPECT_EQ(f.byProduct.entries(), (std::vector<std::pair<QString, qint64>>{{"Eau", 1000}, {"Savon", 1000}}));
    const QString t = text(EtatCaisseReport::document(entries, c, {}).render());
    EXPECT_TRUE(t.contains(QStringLiteral("Résumé par catégorie:")));
    EXPECT_TRUE(t.contains(QStringLiteral("Résumé par produit:")));
}

// filterLines works from the context alone, so nothing is stored here. The exact lists also fix
// the order of the lines.
TEST_F(EtatCaisseReportTest, FilterLinesNameTheirRecordsOrTheirIds) {
    DepenseReportContext c = context();
    TypeMouvementCash loyer;
    loyer.id = "t1";
    loyer.nom = "Loyer";
    c.types = {loyer};
    c.filters.caissier = "U404";
    c.filters.type = "t1";
    c.filters.transactionType = "sortie";
    c.filters.search = "dep";
    // An unknown user is named by its id, never by the first user loaded.
    EXPECT_EQ(DepenseReportBlocks::filterLines(c),
              (QStringList{"Période: du 5 mars 2026", "Utilisateur: U404", "Type: Loyer", "Type de transaction: Sorties (Dépenses)",
                           "Recherche: dep"}));
    // Drops the type and search filters. The type record stays loaded but gives no line without
    // its filter.
    c.filters = {};
    c.filters.caissier = "U1";
    c.filters.transactionType = "entree";
    EXPECT_EQ(DepenseReportBlocks::filterLines(c),
              (QStringList{"Période: du 5 mars 2026", "Utilisateur: Awa", "Type de transaction: Entrées d'argent"}));
    // The user and transaction filters are still set, yet an archive prints its period alone.
    c.archive = true;
    EXPECT_EQ(DepenseReportBlocks::filterLines(c), QStringList{"Période: du 5 mars 2026"});
}

TEST_F(EtatCaisseReportTest, AnArchiveReportsItsMovementsOfThePeriodInTheOldCurrency) {
    DepenseReportContext c = context();
    c.archive = true;
    c.shop.devise = "XOF";
    // Builds the rows in memory without storing them, so they can reach the report only as build's
    // last argument.
    const auto archived = [&](const QString& id, qint64 montant, const QDateTime& when, bool cancelled = false) {
        Map m = entry(montant, "Caisse", true, "Archivé", when);
        m.insert("annulee", cancelled);
        return Depense::fromJson(id, m);
    };
    // A live movement of the day is not the archive's.
    store("live", movement(123456, true));
    // One row to keep and two to drop: a2 lies three days before the period and a3 is cancelled.
    // The rows go in unsorted out, so build itself must do the filtering, leaving 2500.
    const std::vector<Depense> rows{archived("a1", 2500, at(8)), archived("a2", 800, at(8).addDays(-3)),
                                    archived("a3", 900, at(9), true)};
    const QString t = text(await(EtatCaisseReport::build(world.db(), world.guard(), c, rows)).document.render());
    const QString total = Money::moneyFormat(Value(2500), "XOF");
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL DES DÉPENSES: ") + total)) << t.toStdString();
    EXPECT_FALSE(t.contains(Money::moneyFormat(Value(800), "XOF")));
    // The first digits of the live 123456 are enough to look for, whatever separates the
    // thousands.
    EXPECT_FALSE(t.contains(QStringLiteral("123")));
}
