/*
 * Checks the profitability PDF, which sets the sales of a period's orders against its expenses by
 * category, product and expense type. Most tests write orders and movements to the store, let
 * RentabiliteReport::build read them and search the rendered text for runs of neighbouring cells.
 * One test hands parsed orders straight to figures, to check grouping without store or page. Two
 * sums run side by side: the headline sales take each order's own total, while the table rows take
 * line amounts net of the order's discount.
 */
#include "depense_report_fixture.h"

#include "expenses/depense_report_blocks.h"
#include "expenses/rentabilite_report.h"
#include "foundation/write_guard_service.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// The price stands on both the product and its packaging, and a packaging holds one unit, so a
// line is worth quantity times price: 2 at 3000 gives 6000.
Map line(const QString& productId, const QString& nom, qint64 quantity, qint64 price) {
    return Map{{"produit", Map{{"id", productId}, {"nom", nom}, {"prix_vente", price}}},
               {"quantite", quantity},
               {"conditionnement", Map{{"nom", "Unité"}, {"total_unite", 1}, {"prix_vente", price}}}};
}

class RentabiliteReportTest : public DepenseReportTest {
protected:
    // Stores an order as it stands, taken at 11:00 on the report's day. The total is given by hand
    // and not worked out from the lines, so a test with a discount must pass the reduced total
    // itself.
    void putOrder(const QString& id, const Array& lignes, qint64 montantTotal, const Map& extra = {}) {
        const QDateTime when = at(11);
        Map m{{"numero_commande", id.toUpper()}, {"lignes", lignes},       {"montant_total", montantTotal},
              {"boutique", shop.toJson()},      {"caissier", awa.toJson()}, {"date_commande", Value(when)},
              {"date_only", Dates::dateTimeToInt(when)}, {"pro_format", false}, {"trashed", false}};
        // Extra fields replace the defaults of the same name. date_only is not worked out again
        // from a new date_commande, so an order moved to another day needs both.
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("commandes").doc(id).set(m));
    }
    RentabiliteReport::Built built(const DepenseReportContext& c) {
        return await(RentabiliteReport::build(world.db(), world.guard(), world.clock, c));
    }
    static const RentabiliteReport::Row* rowOf(const std::vector<RentabiliteReport::Row>& rows, const QString& nom) {
        for (const auto& r : rows)
            if (r.nom == nom) return &r;
        return nullptr;
    }
};

}  // namespace

TEST_F(RentabiliteReportTest, AnEmptyPeriodGivesZerosAndTheThreeEmptyBoxes) {
    const RentabiliteReport::Built b = built(context());
    // The name carries no extension, and its words differ from the title printed on the page.
    EXPECT_EQ(b.name, "rapport_categories_produits_du_5_mars_2026");
    // Rendered once, so that the text, the word boxes and the image below all describe the same
    // bytes.
    const QByteArray pdf = b.document.render();
    const QString t = text(pdf);
    const QString zero = money(0);
    for (const QString& s : {QStringLiteral("BOUTIQUE B1"), QStringLiteral("RAPPORT DE RENTABILITÉ"), QStringLiteral("Analyse Revenus vs Dépenses"),
                             QStringLiteral("• Période: du 5 mars 2026"), QStringLiteral("Résumé financier"),
                             QStringLiteral("Revenus des ventes: ") + zero, QStringLiteral("Dépenses opérationnelles: ") + zero,
                             QStringLiteral("Entrées d'argent: ") + zero, QStringLiteral("Nombre de commandes: 0"),
                             QStringLiteral("BÉNÉFICE NET: ") + zero,
                             QStringLiteral("Aucune donnée de catégorie disponible pour cette période"),
                             QStringLiteral("Aucune donnée de produit disponible pour cette période"),
                             QStringLiteral("Aucune dépense par type disponible pour cette période")})
        EXPECT_TRUE(t.contains(s)) << s.toStdString() << "\n" << t.toStdString();
    // Zero is no loss: green.
    EXPECT_TRUE(inked(page(pdf, QStringLiteral("rentabilite_vide")), valueAfter(poppler::words(pdf), QStringLiteral("NET:")).box,
                      QColor(0x4C, 0xAF, 0x50)));
}

TEST_F(RentabiliteReportTest, LinesCountTheirOwnNetAmountsAgainstTheExpenses) {
    // The category name copied into the product is out of step with the category's own document on
    // purpose: the row must read "Boissons", not "old".
    await(world.db().doc("produits/p1").set(Map{{"nom", "Jus"}, {"categorie", Map{{"id", "c1"}, {"nom", "old"}}}}));
    // Holds only the category's id, so its name can come from nowhere but categories/c2.
    await(world.db().doc("produits/p3").set(Map{{"nom", "Riz"}, {"categorie", Map{{"id", "c2"}}}}));
    await(world.db().doc("categories/c1").set(Map{{"nom", "Boissons"}}));
    await(world.db().doc("categories/c2").set(Map{{"nom", "Épicerie"}}));
    // A discount of 1,000 over lines of 6,000 and 4,000; p2's document is gone.
    // The newer order is read first.
    putOrder("o1", {Value(line("p1", "Jus", 2, 3000)), Value(line("p2", "Savon", 1, 4000))}, 9000,
             {{"reduction", 1000}, {"date_commande", Value(at(12))}});
    // Two packagings of one product: each line once.
    putOrder("o2", {Value(line("p3", "Riz", 1, 3000)), Value(line("p3", "Riz", 2, 1000))}, 5000);
    // The expense names its own category, c7, beside product p1, whose category is c1. The 2000 is
    // charged to Nettoyage and to the product Jus, and not to Boissons.
    store("e1", movement(2000, true,
                         {{"type_mouvement_cash", type("t1", "Entretien")}, {"categories", ids({"c7"})},
                          {"categories_display", names({"Nettoyage"})}, {"produits", ids({"p1"})}, {"produits_display", names({"Jus"})}}));
    store("e2", movement(7000, false));  // money in
    // Cancelled, so its 400 must not reach the expense total and its type must not get a row.
    store("e3", movement(400, true, {{"type_mouvement_cash", type("t2", "Transport")}, {"annulee", true}}));

    const RentabiliteReport::Built b = built(context());
    const QByteArray pdf = b.document.render();
    const QString t = text(pdf);
    // The sales total takes the orders' totals, not the lines'.
    EXPECT_TRUE(t.contains(QStringLiteral("Revenus des ventes: ") + money(14000)));
    // Counts orders, not their four lines.
    EXPECT_TRUE(t.contains(QStringLiteral("Nombre de commandes: 2")));
    EXPECT_TRUE(t.contains(QStringLiteral("Dépenses opérationnelles: ") + money(2000)));
    EXPECT_TRUE(t.contains(QStringLiteral("Entrées d'argent: ") + money(7000)));
    // 14000 of sales less 2000 of expenses. The 7000 of money in is shown but does not raise the
    // profit.
    EXPECT_TRUE(t.contains(QStringLiteral("BÉNÉFICE NET: ") + money(12000)));
    // Products: net of the discount, a line of a gone product counted here only.
    EXPECT_TRUE(t.contains(QStringLiteral("Jus ") + money(5400) + " " + money(2000) + " " + money(3400) + " 2")) << t.toStdString();
    // The discount is spread by line value: 1000 over 10000 takes 600 from Jus, leaving 5400, and
    // 400 from Savon, leaving 3600. The cells are sales, expenses, profit and quantity.
    EXPECT_TRUE(t.contains(QStringLiteral("Savon ") + money(3600) + " " + money(0) + " " + money(3600) + " 1"));
    // Both packagings add up in one row: 3000 + 2 × 1000 in sales and 1 + 2 in quantity.
    EXPECT_TRUE(t.contains(QStringLiteral("Riz ") + money(5000) + " " + money(0) + " " + money(5000) + " 3"));
    // Categories: those with sales first, then the expense-only one at a loss.
    const qsizetype boissons = t.indexOf(QStringLiteral("Boissons ") + money(5400));
    // The category rows hold 5400 + 5000 = 10400 of the 14000 sold; the other 3600 is Savon, which
    // has no product document to give it a category.
    const qsizetype epicerie = t.indexOf(QStringLiteral("Épicerie ") + money(5000));
    const qsizetype nettoyage = t.indexOf(QStringLiteral("Nettoyage ") + money(0) + " " + money(2000) + " " + money(-2000));
    // indexOf gives -1 for a missing row, so asking the first to be at least 0 and each next one
    // to be greater proves that all three are there as well as their order.
    EXPECT_TRUE(boissons >= 0 && epicerie > boissons && nettoyage > epicerie) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Dépenses par type")));
    EXPECT_TRUE(t.contains(QStringLiteral("Entretien ") + money(2000)));
    EXPECT_FALSE(t.contains(QStringLiteral("Transport")));
    const QImage img = page(pdf, QStringLiteral("rentabilite"));
    const auto words = poppler::words(pdf);
    // A word that starts with a minus sign need not be an amount, so one red match among them is
    // enough.
    bool redLoss = false;
    for (const poppler::Word& w : words)
        if (w.text.startsWith(QLatin1Char('-'))) redLoss = redLoss || inked(img, w.box, QColor(0xF4, 0x43, 0x36));
    EXPECT_TRUE(redLoss);
    // Covers the column headings of all three tables, each of which must keep its words unbroken.
    const auto split = renders::checkHeadings(pdf, 1, {"Catégorie", "Revenus", "Dépenses", "Bénéfice", "Produit", "Ventes", "Quantité",
                                                       "Type de dépense", "Montant"});
    EXPECT_TRUE(split.isEmpty()) << renders::report(split);
}

TEST_F(RentabiliteReportTest, FiguresKeepTheRowOrderAndMoneyInChangesNoTable) {
    // Parses the order from a map as a stored one would be, but writes nothing, so figures can be
    // called directly.
    auto order = [this](const QString& id, const Array& lignes, qint64 total) {
        return Commande::fromJson(id, Map{{"lignes", lignes}, {"montant_total", total}, {"boutique", Map{{"id", "B1"}}},
                                          {"date_commande", Value(QDateTime(QDate(2026, 3, 5), QTime(9, 0)))}}, world.clock);
    };
    const std::vector<Commande> orders{order("o1", {Value(line("a", "Pain", 1, 100)), Value(line("b", "Pain", 1, 50))}, 150),
                                       order("o2", {Value(line("c", "", 1, 10))}, 10)};
    const Depense moneyIn = Depense::fromJson("m", movement(999, false));
    // The last argument maps product ids to category names. Only "a" is in it, so the lines of "b"
    // and "c" count in the product rows and in no category.
    const RentabiliteReport::Figures f = RentabiliteReport::figures(orders, {moneyIn}, {{"a", "Boulangerie"}});
    // Two products of one name share a row; a product without a name is "Sans nom".
    ASSERT_EQ(f.produits.size(), 2u);
    EXPECT_EQ(f.produits[0].nom, "Pain");
    // 100 from product "a" and 50 from product "b", merged because rows are keyed by name and not
    // by id.
    EXPECT_EQ(f.produits[0].ventes, 150);
    EXPECT_EQ(f.produits[0].quantiteVendue, 2);
    EXPECT_EQ(f.produits[1].nom, "Sans nom");
    ASSERT_EQ(f.categories.size(), 1u);
    // Only the line of "a": the 50 of "b" stays out, although both products are called Pain.
    EXPECT_EQ(f.categories[0].ventes, 100);
    // Money in shows up in this one figure; the operational expenses stay at zero and no type row
    // appears.
    EXPECT_EQ(f.entrees, 999);
    EXPECT_EQ(f.depensesOperationnelles, 0);
    EXPECT_TRUE(f.byType.empty());
    // Ids stay apart even where names are shared, and the nameless product is listed too.
    EXPECT_EQ(RentabiliteReport::productIds(orders), (QStringList{"a", "b", "c"}));
}

TEST_F(RentabiliteReportTest, TheOrderQueryTakesOneConditionAndASearchSpansEveryDay) {
    // The order's list of product ids is given by hand, since putOrder does not draw it from the
    // lines.
    putOrder("o1", {Value(line("p1", "Jus", 1, 1000))}, 1000, {{"produits", Array{Value("p1")}}});
    // The copy keeps Awa's name and changes the id alone, so the cashier filter can tell o1 from
    // o2 only by id.
    Map other = awa.toJson();
    other.insert("id", "U2");
    putOrder("o2", {Value(line("p2", "Riz", 1, 2000))}, 2000, {{"caissier", other}, {"produits", Array{Value("p2")}}});
    // Thirty days back is outside the period of the context; both date fields are moved together.
    const QDateTime earlier = at(11).addDays(-30);
    putOrder("o3", {Value(line("p1", "Jus", 1, 4000))}, 4000,
             {{"date_commande", Value(earlier)}, {"date_only", Dates::dateTimeToInt(earlier)}, {"search_terme", Array{Value("c-0")}},
              {"produits", Array{Value("p1")}}});
    DepenseReportContext c = context();
    // Builds and renders the report afresh for each context, so every check below runs its own
    // query.
    const auto salesOf = [&](const DepenseReportContext& ctx) { return text(built(ctx).document.render()); };
    // Leaves o2 alone, the one order taken by U2.
    c.filters.caissier = "U2";
    EXPECT_TRUE(salesOf(c).contains(QStringLiteral("Revenus des ventes: ") + money(2000)));
    // With a product, the orders of the period holding it, whoever took them.
    c.filters.produit = "p1";
    EXPECT_TRUE(salesOf(c).contains(QStringLiteral("Revenus des ventes: ") + money(1000)));
    // With a search, its orders of every date.
    c.filters = {};
    // o3 is the order carrying this search term. Its 4000 counts although its date lies outside
    // the period, which still stands in the context.
    c.filters.search = "c-0";
    EXPECT_TRUE(salesOf(c).contains(QStringLiteral("Revenus des ventes: ") + money(4000)));
}
