/*
 * Turns a list of returns into a printable document and sends it to the print path. generate()
 * waits for the logo, then document() adds up the totals, calls groupBy() three times for the
 * summaries and writes one detail row per return. The grouping keys are the displayed labels
 * themselves, so what groups the rows is also what they show. An empty list still gives a report,
 * with zero totals and tables without rows.
 */
#include "stock_control/retours_report_pdf.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "pdf/pdf_printing.h"
#include "reports/table_report.h"
#include "stock_control/retour_defectueux_labels.h"

#include <QHash>

#include <algorithm>

namespace RetoursReportPdf {

namespace {
const QColor kRetoursPdfHeadingFill(0xE0, 0xE0, 0xE0);
const QString kRetoursPdfAbsent = QStringLiteral("—");

QString retoursPdfMoney(qint64 amount, const QString& devise) { return Money::moneyFormat(docdb::Value(amount), devise); }
QString retoursPdfMotif(const RetourDefectueux& r) {
    return RetourDefectueuxLabels::motif(r.motif);
}
QString retoursPdfCompensation(const RetourDefectueux& r) {
    return RetourDefectueuxLabels::compensation(r.compensation);
}

pdf::TableStyle retoursPdfTableStyle(double size) {
    pdf::TableStyle style;
    style.header = pdf::TextStyle{}.withSize(size).withBold();
    style.cell = pdf::TextStyle{}.withSize(size);
    style.headerFill = kRetoursPdfHeadingFill;
    style.padding = 4;
    style.gridWidth = 0.5;
    return style;
}

// The title serves twice, as the heading above the table and as the header of its label column.
// Cells, headers and widths are each four long and in the same order; a new column must be added
// to all three.
pdf::BlockPtr retoursPdfSection(const QString& devise, const std::vector<GroupRow>& rows, const QString& title) {
    using namespace pdf;
    std::vector<QStringList> cells;
    for (const GroupRow& g : rows)
        cells.push_back({g.label, QString::number(g.count), QString::number(g.quantite), retoursPdfMoney(g.montant, devise)});
    const QStringList head{title, ::tr("retour_def_report_count"), ::tr("retour_def_report_qty"),
                           ::tr("retour_def_report_amount")};
    return column({text(title, TextStyle{}.withSize(16).withBold()), space(6),
                   table({{3}, {1}, {1}, {2}}, head, std::move(cells), retoursPdfTableStyle(9)), space(14)});
}
}  // namespace

std::vector<GroupRow> groupBy(const std::vector<RetourDefectueux>& retours, const std::function<QString(const RetourDefectueux&)>& key) {
    std::vector<GroupRow> rows;
    // Maps a key to its row's index rather than its address, because push_back may move the rows
    // in memory.
    QHash<QString, size_t> at;
    for (const RetourDefectueux& r : retours) {
        const QString k = key(r);
        auto it = at.find(k);
        if (it == at.end()) {
            // rows.size() is read before the push, so it is the index the new row is about to
            // take.
            it = at.insert(k, rows.size());
            rows.push_back(GroupRow{k});
        }
        GroupRow& g = rows[*it];
        ++g.count;
        g.quantite += r.quantite;
        g.montant += r.montant;
    }
    // Stable, so groups of equal amount keep the order in which they were first met. For example,
    // A 100, B 300, A 150 gives A a count of 2 and 250, and B, with 300, comes out first.
    std::stable_sort(rows.begin(), rows.end(), [](const GroupRow& a, const GroupRow& b) { return a.montant > b.montant; });
    return rows;
}

pdf::Document document(const Boutique& shop, const QByteArray& logo, const QString& periode, const std::vector<RetourDefectueux>& retours) {
    using namespace pdf;
    const QString title = ::tr("retour_def_report");
    Document doc = TableReport::letterheadDocument(shop, logo, title, 20 * kMm);
    // Summed from the returns directly, not from the groups, so the totals do not depend on how
    // the sections are keyed.
    qint64 quantite = 0, montant = 0;
    for (const RetourDefectueux& r : retours) {
        quantite += r.quantite;
        montant += r.montant;
    }
    const QString sep = QStringLiteral(" : ");
    doc.add(text(title, TextStyle{}.withSize(22).withBold()));
    doc.add(space(4));
    doc.add(text(periode.toUpper(), TextStyle{}.withSize(11)));
    doc.add(text(::tr("store") + sep + shop.nom, TextStyle{}.withSize(11)));
    doc.add(space(8));
    const TextStyle figure = TextStyle{}.withSize(11).withBold();
    doc.add(text(::tr("retour_def_report_count") + sep + QString::number(retours.size()), figure));
    doc.add(text(::tr("retour_def_report_qty") + sep + QString::number(quantite), figure));
    doc.add(text(::tr("retour_def_report_amount") + sep + retoursPdfMoney(montant, shop.devise), figure));
    doc.add(space(14));
    // The three sections cover the same returns, so the amounts of each one add up to the total
    // printed above.
    doc.add(retoursPdfSection(shop.devise, groupBy(retours, retoursPdfCompensation), ::tr("retour_def_report_by_compensation")));
    doc.add(retoursPdfSection(shop.devise, groupBy(retours, retoursPdfMotif), ::tr("retour_def_report_by_motif")));
    doc.add(retoursPdfSection(shop.devise, groupBy(retours, [](const RetourDefectueux& r) { return r.produitNom; }),
                              ::tr("retour_def_report_by_product")));
    doc.add(text(::tr("retour_def_report_details"), TextStyle{}.withSize(16).withBold()));
    doc.add(space(6));
    // Ten cells per return, in the order of head and of the ten widths given to the table below.
    // The three lists are matched by position only, so a column is added or moved in all of them
    // together. A missing client or operator prints as a dash.
    std::vector<QStringList> rows;
    rows.reserve(retours.size());
    for (const RetourDefectueux& r : retours)
        rows.push_back({Dates::formatDateFr(r.date.toString(Qt::ISODateWithMs)), r.numero, r.commandeNumero, r.produitNom,
                        QString::number(r.quantite), retoursPdfMoney(r.montant, shop.devise), retoursPdfMotif(r),
                        retoursPdfCompensation(r), r.clientNom.value_or(kRetoursPdfAbsent), r.operateurNom.value_or(kRetoursPdfAbsent)});
    const QStringList head{::tr("date"),
                           ::tr("number"),
                           ::tr("retour_def_report_invoice"),
                           ::tr("articles"),
                           ::tr("quantity"),
                           ::tr("retour_def_report_amount"),
                           ::tr("retour_def_motif"),
                           ::tr("retour_def_compensation"),
                           ::tr("client"),
                           ::tr("retour_def_report_operator")};
    doc.add(table({{1.6}, {1.6}, {0.8}, {1.8}, {0.7}, {1.2}, {1.1}, {1.5}, {1.3}, {1.3}}, head, std::move(rows), retoursPdfTableStyle(8)));
    return doc;
}

namespace {
// Takes the document by value, so the coroutine's frame owns what it renders.
QCoro::Task<QByteArray> retoursPdfRender(pdf::Document doc) { co_return doc.render(); }
}  // namespace

// shop, periode and retours are taken by value because they are used after the wait for the logo,
// when the caller's own may be gone. guard and http are references and must stay alive until the
// logo is loaded.
QCoro::Task<void> generate(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, Boutique shop, QString periode,
                           std::vector<RetourDefectueux> retours) {
    QCoro::Task<QByteArray> loading = TableReport::loadBoutiqueLogoBytes(std::move(db), guard, http, shop);
    const QByteArray logo = co_await loading;
    const pdf::Document doc = document(shop, logo, periode, retours);
    // Landscape whatever format the print path proposes.
    pdf::LayoutCallback onLayout = [doc](pdf::PageFormat) { return retoursPdfRender(doc); };
    // The callback captured its own copy of doc, so moving it into the print path leaves
    // doc.format() usable here.
    QCoro::Task<void> printing = DorvikPrinting::layoutPdf(std::move(onLayout), doc.format(), fileName);
    co_await printing;
}

}  // namespace RetoursReportPdf
