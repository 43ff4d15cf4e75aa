/*
 * Turns a period's sales figures into a paged PDF and passes it on for printing or sharing.
 * generate drives the work in three steps: the figures are computed on a worker, build lays them
 * out, and handOver delivers the document. build adds blocks from top to bottom, so the order of
 * its calls is the order on the page. It relies on the rankings made by
 * SalesStatisticsService::compute and sorts nothing itself. One rows vector is refilled for the
 * successive tables, so it has to be cleared before each new one.
 */
#include "reports/daily_report_pdf.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "orders/commande_report_figures.h"
#include "pdf/file_handle_api.h"
#include "reports/rapport_vente.h"
#include "reports/report_worker.h"
#include "reports/stock_history_report_pdf.h"
#include "session/auth_form_rules.h"

namespace DailyReportPdf {

namespace {
using namespace pdf;
namespace F = CommandeReportFigures;

// The key goes through translation but the value is printed as given, so callers format amounts
// and counts first.
QString line(const char* key, const QString& value) { return T(key) + QStringLiteral(" : ") + value; }

const QColor kBoxFill{0xF5, 0xF5, 0xF5};
const QColor kBlue{0x15, 0x65, 0xC0};

// The keys must stand in the same order as the cells of the rows they head, since nothing ties a
// heading to its cell except position.
QStringList headings(std::initializer_list<const char*> keys) {
    QStringList out;
    for (const char* k : keys) out << T(k);
    return out;
}
}  // namespace

pdf::Document build(const QString& periodLabel, const Boutique& shop, const SalesStatisticsResult& s) {
    // Amounts carry the shop's own currency. The lambda holds shop by reference, which is enough
    // because it is not used after build returns.
    const auto money = [&](qint64 v) { return Money::moneyFormat(docdb::Value(v), shop.devise); };
    const auto quantity = [](double q) { return F::quantityText(q); };
    Document doc(RapportVente::pageFormat(), RapportVente::maxPages);
    doc.setTitle(StockHistoryReportPdf::determinerTitreRapport(periodLabel) + QLatin1Char(' ') + periodLabel);
    const TextStyle body;

    doc.add(text(StockHistoryReportPdf::determinerTitreRapport(periodLabel), RapportVente::titleStyle()));
    doc.add(space(8));
    doc.add(text(periodLabel.toUpper(), body));
    doc.add(text(line("store", shop.nom), body));
    doc.add(space(16));

    doc.add(RapportVente::sectionTitle(T("sales_summary")));
    doc.add(text(line("total_sales_ttc", money(s.totalMontantPayer)), body));
    doc.add(text(line("total_discount", money(s.totalReduction)), body));
    doc.add(text(line("total_credit", money(s.totalCredit)), body));
    doc.add(text(line("profit", money(s.totalBenefice)), body));
    doc.add(text(line("total_orders", QString::number(s.nombreCommandes)), body));
    // The box appears as soon as one order is flagged wholesale. Its amount adds up only the lines
    // where a wholesale price really applied, so it can show one order and an amount of 0.
    if (s.nombreCommandesEnGros > 0) {
        doc.add(space(10));
        doc.add(box(column({text(T("wholesale_sales_stats"), TextStyle{}.withBold().withSize(12).withColor(kBlue)),
                            text(line("wholesale_orders_count", QString::number(s.nombreCommandesEnGros)), body),
                            text(line("total_wholesale_sales", money(s.totalLignesPrixGros)), body)}),
                    BoxStyle{Qt::transparent, 0, kBoxFill, 5, 10}));
    }

    // A section whose rows are empty still prints its heading, with the dash from pagedTable
    // beneath it.
    const auto section = [&](const char* heading, const QStringList& headers, const std::vector<QStringList>& rows) {
        doc.add(space(16));
        doc.add(RapportVente::sectionTitle(T(heading)));
        doc.add(RapportVente::pagedTable(headers, rows));
    };

    std::vector<QStringList> rows;
    for (const auto& [methode, montant] : s.parMethode) rows.push_back({methode, money(montant)});
    section("payment_methods", headings({"method", "amount"}), rows);

    // Left out altogether when empty, unlike the other tables. These payments are already part of
    // the payment methods table above, so the two amounts must not be added together.
    if (!s.paiementsAnterieurs.empty()) {
        rows.clear();
        // An order without a readable date gets an empty cell. The date is turned into ISO text
        // first because dateFormat is given text here.
        for (const PriorDayPaymentStat& p : s.paiementsAnterieurs)
            rows.push_back({p.numeroCommande, p.dateCommande ? Dates::dateFormat(p.dateCommande->toString(Qt::ISODate)) : QString(),
                            p.methode, money(p.montant)});
        section("prior_order_payments_title", headings({"order_number", "date", "method", "amount"}), rows);
    }

    rows.clear();
    // The share is taken of totalLignes, the sum of the line amounts, and not of the amount paid:
    // 3000 in a total of 12000 is a quarter, whatever the customers have paid so far. A category
    // without wholesale lines shows "-" in place of 0.
    for (const SalesCategoryStat& c : s.categories)
        rows.push_back({c.nom, quantity(c.quantite), money(c.montant), F::percentText(c.montant, s.totalLignes),
                        c.lignesPrixGros > 0 ? QString::number(c.lignesPrixGros) : QStringLiteral("-")});
    section("sales_by_category",
            headings({"category", "quantity_sold", "total_amount", "sales_percentage", "lines_with_wholesale_price"}), rows);

    // Already ranked by amount, so the first entries are the best earners. The same list serves
    // the capped table here and the full product table further down.
    const auto& articles = s.articlesParMontant;
    rows.clear();
    for (size_t i = 0; i < articles.size() && i < size_t(F::topProducts); ++i) {
        const SalesArticleStat& a = articles[i];
        rows.push_back({a.nom, a.categorie, quantity(a.quantite), money(F::averageUnitPrice(a.montant, a.quantite)),
                        money(a.montant), T(a.lignesPrixGros >= 1 ? "yes" : "no")});
    }
    section("top_10_articles",
            headings({"article", "category", "quantity", "average_unit_price", "total_amount", "wholesale_price_applied"}), rows);

    rows.clear();
    for (const SalesClientStat& c : s.clients) rows.push_back({c.nom, c.telephone, QString::number(c.commandes), money(c.montant)});
    section("revenue_by_client", headings({"client_name", "phone", "orders_count", "total_amount"}), rows);

    rows.clear();
    // A cashier's sign-in name is no address to write to.
    for (const SalesAgentStat& a : s.agents)
        rows.push_back({a.nom, AuthFormRules::isSignInAddress(a.email) ? QString() : a.email, QString::number(a.commandes), money(a.montant)});
    section("revenue_by_agent", headings({"agent", "email", "orders_count", "total_amount"}), rows);

    // The same articles as in the top table, this time without the cap or the wholesale column.
    rows.clear();
    for (const SalesArticleStat& a : articles)
        rows.push_back({a.nom, a.categorie, quantity(a.quantite), money(F::averageUnitPrice(a.montant, a.quantite)), money(a.montant)});
    section("revenue_by_product", headings({"product", "category", "quantity_sold", "average_unit_price", "total_amount"}), rows);

    const auto& byQuantity = s.articlesParQuantite;
    // Shared by the most sold and least sold tables. With no articles it is 0, so the loops do not
    // run and the index arithmetic below never starts from an empty list.
    const size_t n = std::min<size_t>(byQuantity.size(), size_t(F::mostSoldInSummary));
    rows.clear();
    for (size_t i = 0; i < n; ++i)
        rows.push_back({byQuantity[i].nom, quantity(byQuantity[i].quantite), money(byQuantity[i].montant)});
    section("most_sold_products", headings({"product", "quantity_sold", "total_amount"}), rows);
    rows.clear();
    for (size_t i = 0; i < n; ++i) {
        // Reads the quantity ranking from its end, lowest first. With 7 products and n at 5 it
        // takes indexes 6, 5, 4, 3, 2, so the products at 2, 3 and 4 stand in both tables.
        const SalesArticleStat& a = byQuantity[byQuantity.size() - 1 - i];
        rows.push_back({a.nom, quantity(a.quantite), money(a.montant)});
    }
    section("least_sold_products", headings({"product", "quantity_sold", "total_amount"}), rows);
    return doc;
}

// The parameters are taken by value because the coroutine outlives the call: references could
// dangle once it is suspended.
QCoro::Task<void> generate(QString periodLabel, bool download, bool includeOpenRestaurantOrders, Boutique shop,
                           SalesStatisticsService::Snapshot orders) {
    // The snapshot is moved out here, so orders must not be read after this line.
    const SalesStatisticsResult stats = co_await ReportWorker::salesStatistics(std::move(orders), includeOpenRestaurantOrders);
    pdf::Document doc = build(periodLabel, shop, stats);
    co_await ReportWorker::handOver(RapportVente::reportFileName(filePrefix, periodLabel), std::move(doc), download);
}

}  // namespace DailyReportPdf
