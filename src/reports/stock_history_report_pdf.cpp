/*
 * Lays out the stock movements of a period as a PDF with one table per product, and supplies the
 * period title that the sales report uses too. generate has the history computed on a worker,
 * passes it to build, then hands the document over. build prints products and movements in the
 * order it receives them, so the sorting belongs to StockHistoryService::compute.
 */
#include "reports/stock_history_report_pdf.h"

#include "foundation/app_translations.h"
#include "reports/rapport_vente.h"
#include "reports/report_worker.h"

namespace StockHistoryReportPdf {

namespace {
using namespace pdf;

const QColor kCategoryGrey{0x61, 0x61, 0x61};
const QColor kEmptyGrey{0x75, 0x75, 0x75};
}  // namespace

QString determinerTitreRapport(const QString& label) {
    const bool du = label.contains(QStringLiteral("du"));
    // Must be tested before "du" alone, which would also match a full range. "du 01/03 au 05/03"
    // is periodic and "du 05/03" is daily.
    if (du && label.contains(QStringLiteral("au"))) return T("periodic_report");
    if (du) return T("daily_report");
    static const QStringList months = {QStringLiteral("JAN"), QStringLiteral("FÉV"), QStringLiteral("MAR"), QStringLiteral("AVR"),
                                       QStringLiteral("MAI"), QStringLiteral("JUN"), QStringLiteral("JUI"), QStringLiteral("AOÛ"),
                                       QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DÉC")};
    // "05 MAR 2026" matches and is daily; "Mars 2026" does not, because of its lower-case letters,
    // and gets the general title.
    for (const QString& m : months)
        if (label.contains(m)) return T("daily_report");
    return T("report");
}

pdf::Document build(const QString& periodLabel, const Boutique& shop, const StockHistoryResult& history) {
    Document doc(RapportVente::pageFormat(), RapportVente::maxPages);
    doc.setTitle(T("stock_history") + QLatin1Char(' ') + periodLabel);
    const TextStyle body;
    doc.add(text(T("stock_history"), RapportVente::titleStyle()));
    doc.add(space(4));
    doc.add(text(determinerTitreRapport(periodLabel), TextStyle{}.withSize(14)));
    doc.add(text(periodLabel.toUpper(), body));
    doc.add(text(T("store") + QStringLiteral(" : ") + shop.nom, body));
    doc.add(space(16));

    // Built once for the product tables; the cells of each row below must keep this order.
    const QStringList headers = {T("date_colon"), T("order_number"), T("stock_before"), T("quantity_sold_colon"), T("stock_after")};
    // Stays false when no product has a movement, which is what brings up the message at the end.
    bool any = false;
    for (const StockProduitHistory& p : history.produits) {
        // Avoids a product name and category standing above an empty table.
        if (p.entries.empty()) continue;
        any = true;
        doc.add(space(10));
        doc.add(text(p.nom, TextStyle{}.withBold().withSize(12)));
        doc.add(text(T("category_colon") + QStringLiteral(": ") + p.categorie, TextStyle{}.withSize(10).withColor(kCategoryGrey)));
        doc.add(space(4));
        std::vector<QStringList> rows;
        rows.reserve(p.entries.size());
        // The quantities are stored as doubles. Casting them to whole numbers keeps large ones
        // readable: 1500000 would otherwise print as "1.5e+06".
        for (const StockHistoryEntry& e : p.entries)
            rows.push_back({RapportVente::formatStockDate(e.date), e.numeroCommande, QString::number(e.stock),
                            QString::number(qint64(e.quantite)), QString::number(qint64(e.stockApres))});
        doc.add(RapportVente::pagedTable(headers, rows));
    }
    // The title, period and store stay on the page; the message takes the place of the tables.
    if (!any)
        doc.add(padded(text(T("no_product_found_orders"), TextStyle{}.withSize(14).withColor(kEmptyGrey)), QMarginsF(24, 24, 24, 24)));
    return doc;
}

// The arguments are taken by value so that they live on in the coroutine while it waits for the
// worker.
QCoro::Task<void> generate(QString periodLabel, bool download, bool includeOpenRestaurantOrders, Boutique shop,
                           SalesStatisticsService::Snapshot orders) {
    const StockHistoryResult history = co_await ReportWorker::stockHistory(std::move(orders), includeOpenRestaurantOrders);
    pdf::Document doc = build(periodLabel, shop, history);
    // The label "05 MAR 2026" gives the name "historique_stock_05_MAR_2026".
    co_await ReportWorker::handOver(RapportVente::reportFileName(filePrefix, periodLabel), std::move(doc), download);
}

}  // namespace StockHistoryReportPdf
