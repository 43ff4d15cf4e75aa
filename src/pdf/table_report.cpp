/*
 * Builds a shop's landscape A4 table report out of layout blocks, and works out how many rows such
 * a report can list. document() stacks the shop's header, the title, the table and the optional
 * footer, and hands over pageFooter to number the pages. maxRows() lays out the same header, title
 * and table blocks to measure them, so a change of font or padding moves the limit by itself. The
 * spaces of 12 and 8 and the page format are written out in both functions and must stay equal.
 */
#include "pdf/table_report.h"

#include "pdf/pdf_canvas.h"

#include <QBuffer>
#include <QPdfWriter>

#include <cmath>

namespace TableReport {

namespace {
using namespace pdf;

const QColor kHeaderFill(0xEE, 0xEE, 0xEE);
const QColor kStripe(0xF7, 0xF7, 0xF7);

BlockPtr header(const Shop& shop) {
    std::vector<BlockPtr> lines{text(shop.nom, TextStyle{}.withSize(14).withBold())};
    const auto line = [&](const char* label, const QString& value) {
        // Blank or whitespace-only details leave no empty line behind their label; only the name
        // is added unconditionally.
        if (!value.trimmed().isEmpty()) lines.push_back(text(QString::fromUtf8(label) + value, TextStyle{}.withSize(9)));
    };
    line("Adresse: ", shop.adresse);
    line("Tel: ", shop.telephone);
    line("Email: ", shop.email);
    std::vector<RowItem> items;
    if (!shop.logo.isEmpty()) items.push_back({image(shop.logo, 48, 48), 0, 48});
    items.push_back({column(std::move(lines), Align::Left, 2), 1});
    return row(std::move(items), VAlign::Center, 10);
}

std::vector<TableColumn> columnsOf(int n) {
    std::vector<TableColumn> out;
    for (int i = 0; i < n; ++i) {
        TableColumn c;
        if (i == 0) {
            c.width = 22;
            c.align = Align::Center;
        } else {
            // Five columns, for example, come out as a fixed 22 wide, then shares of 2, 1.2, 1 and
            // 1, with the fourth and fifth aligned right.
            c.share = i == 1 ? 2 : i == 2 ? 1.2 : 1;
            c.align = i >= 3 ? Align::Right : Align::Left;
        }
        out.push_back(c);
    }
    return out;
}

BlockPtr titleOf(const QString& title) { return text(title, TextStyle{}.withSize(12).withBold()); }

BlockPtr tableOf(const std::vector<QStringList>& rows) {
    TableStyle style;
    style.header = TextStyle{}.withSize(8).withBold();
    style.cell = TextStyle{}.withSize(7);
    style.headerFill = kHeaderFill;
    style.stripeFill = kStripe;
    style.padding = 3;
    style.gridColor = QColor(0xDD, 0xDD, 0xDD);
    style.gridWidth = 0.5;
    // Needs at least the header row, since front() and begin() + 1 are undefined on an empty
    // vector: document() checks for that and maxRows() passes two rows. The header's length sets
    // the number of columns.
    const std::vector<QStringList> data(rows.begin() + 1, rows.end());
    return table(columnsOf(int(rows.front().size())), rows.front(), data, style);
}

BlockPtr pageFooter(int page, int count) {
    return padded(text(QStringLiteral("Page %1 / %2").arg(page).arg(count), TextStyle{}.withSize(7).withColor(Qt::darkGray), Align::Right),
                  QMarginsF(0, 6, 0, 0));
}
}  // namespace

pdf::Document document(const Shop& shop, const std::vector<QStringList>& rows, pdf::BlockPtr footer, const QString& title) {
    Document doc(PageFormat::a4Landscape(kMargin), kMaxPages);
    doc.add(header(shop));
    doc.add(space(12));
    doc.add(titleOf(title));
    doc.add(space(8));
    if (!rows.empty()) doc.add(tableOf(rows));
    if (footer) doc.add(footer);
    doc.setPageFooter(pageFooter);
    return doc;
}

pdf::BlockPtr summaryFooter(const std::vector<SummaryCell>& cells) {
    std::vector<RowItem> items;
    for (const SummaryCell& c : cells) {
        BlockPtr inner = column({text(c.label, TextStyle{}.withSize(7).withColor(Qt::darkGray)),
                                 text(c.value, TextStyle{}.withSize(10).withBold())},
                                Align::Left, 2);
        items.push_back({box(inner, BoxStyle{QColor(0xCC, 0xCC, 0xCC), 0.5, Qt::transparent, 3, 6}), 1});
    }
    // The block brings its own space of 12, because document() puts a footer straight after the
    // table.
    return column({space(12), text(QStringLiteral("RECAPITULATIF"), TextStyle{}.withSize(9).withBold()), space(4),
                   row(std::move(items), VAlign::Top, 8)});
}

qsizetype maxRows(const Shop& shop, int columns, pdf::BlockPtr footer, const QString& title) {
    (void)footer;  // the summary may take a page of its own: one page is kept for it
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Must agree with the context's scale: 1200 dots per inch over 72 points is about 16.67 dots
    // per point.
    writer.setResolution(1200);
    LayoutContext ctx{&writer, 1200 / 72.0};
    const PageFormat format = PageFormat::a4Landscape(kMargin);
    const double width = format.contentWidth();
    double above = 0;  // the shop's header and the title, over the table on the first page
    for (const BlockPtr& b : std::vector<BlockPtr>{header(shop), space(12), titleOf(title), space(8)})
        above += slicesHeight(b->layout(ctx, width));
    // The table's header row and one data row of single-line cells, measured as drawn.
    const Slices rows = tableOf({QStringList(columns, QStringLiteral("N")), QStringList(columns, QStringLiteral("0"))})->layout(ctx, width);
    // Without a measured data row there is nothing to count by, and the division by its height
    // below would be by zero.
    if (rows.size() < 2 || rows.back().height <= 0) return 0;
    const double headRow = rows.front().height;
    const double row = rows.back().height;
    // Measured with the highest page numbers, the longest text the foot can carry.
    const double content = format.contentHeight() - slicesHeight(pageFooter(kMaxPages, kMaxPages)->layout(ctx, width));
    // With 500 of room, a header row of 15 and rows of 12, 485 / 12 = 40.4 gives 40 rows; a room
    // smaller than the header row gives 0, not a negative count.
    const auto fit = [&](double room) { return qsizetype(std::max(0.0, std::floor((room - headRow) / row))); };
    // The first page loses the height above the table; of the other 999 pages one is kept for the
    // summary, which leaves 998 full ones.
    return fit(content - above) + fit(content) * (kMaxPages - 2);
}

}  // namespace TableReport
