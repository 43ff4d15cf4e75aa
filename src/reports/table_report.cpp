/*
 * Builds the report's PDF pages and the pictures they need. The rows are turned into strings, the
 * first becoming the table's heading row, and blocks are stacked under the letterhead on landscape
 * A4 pages. Pictures are loaded before any layout: the shop's own values are tried first, then its
 * stored document for those still absent. maxRows measures the same heading and table blocks that
 * document adds, so both must go on using the shared builders. generateDocument joins the two
 * halves by awaiting the logo, then rendering.
 */
#include "reports/table_report.h"

#include "errors/what_of.h"
#include "foundation/offline_safe.h"
#include "pdf/pdf_canvas.h"
#include "pdf/pdf_image_bytes.h"
#include "platform/http_client.h"
#include "session/auth_form_rules.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QPdfWriter>

#include <cmath>

Q_LOGGING_CATEGORY(lcTableReport, "dorvik.reports.table")

namespace TableReport {
namespace {
using namespace pdf;

constexpr double kMargin = 20;
const QColor kHeadingFill(0xE0, 0xE0, 0xE0);
const QColor kStripe(0xF5, 0xF5, 0xF5);
const QColor kPageNumber(0x9E, 0x9E, 0x9E);
const QColor kSummaryBorder(0xBD, 0xBD, 0xBD);
const QColor kSummaryLabel(0x61, 0x61, 0x61);

QString present(const std::optional<QString>& v) { return v.value_or(QString()); }

// An empty field leaves no line, and neither does a value that AuthFormRules takes for a sign-in
// address, so the text column holds one to four lines. The logo and the gap have fixed widths of
// 48 and 10; the text takes what is left.
BlockPtr letterhead(const Boutique& shop, const QByteArray& logo) {
    std::vector<BlockPtr> lines{text(shop.nom, TextStyle{}.withSize(14).withBold())};
    const TextStyle small = TextStyle{}.withSize(8);
    for (const auto& [label, value] : {std::pair{"Adresse: ", present(shop.adresse)}, std::pair{"Tel: ", present(shop.telephone)},
                                       std::pair{"Email: ", present(shop.email)}})
        if (!value.isEmpty() && !AuthFormRules::isSignInAddress(value)) lines.push_back(text(QString::fromUtf8(label) + value, small));
    return row({{image(logo, 48, 48), 0, 48}, {space(0), 0, 10}, {column(std::move(lines)), 1}}, VAlign::Center);
}

// Column 0 is a narrow centred index; 1 and 2 the wide texts (headings centred); the rest figures.
std::vector<TableColumn> columnsFor(int count) {
    // The index has a fixed width of 22 and the weights share the rest. Five columns weigh 0, 2,
    // 1.2, 1 and 1, so column 1 gets 2/5.2 of the width left after the index.
    std::vector<TableColumn> columns;
    for (int i = 0; i < count; ++i) {
        if (i == 0) columns.push_back({0, Align::Center, std::nullopt, 22});
        else if (i == 1) columns.push_back({2, Align::Left, Align::Center});
        else if (i == 2) columns.push_back({1.2, Align::Left, Align::Center});
        else columns.push_back({1, Align::Right});
    }
    return columns;
}
}  // namespace

// Each row keeps its own length: a short one is not padded to match the headings.
std::vector<QStringList> normalizePdfTableData(const Rows& rows) {
    std::vector<QStringList> out;
    out.reserve(rows.size());
    for (const QVariantList& r : rows) {
        QStringList cells;
        for (const QVariant& v : r) cells << (v.isNull() || !v.isValid() ? QString() : v.toString());
        out.push_back(std::move(cells));
    }
    return out;
}

namespace {
// Answers every request unreplied: the chain's reading when web addresses must not be fetched.
class TrNoWebClient : public platform::HttpClient {
public:
    // The failure is an answer, not an exception, so the resolver meets an ordinary failed fetch.
    QCoro::Task<platform::HttpResponse> send(platform::HttpRequest) override {
        platform::HttpResponse none;
        none.error = platform::HttpError::network;
        co_return none;
    }
};

// None comes back when the value gives no bytes or when the PNG step refuses them; without a PNG
// step the raw bytes pass unchanged. reading is held by reference, so the caller must keep it
// alive until the task is done.
QCoro::Task<std::optional<QByteArray>> trPngOf(platform::HttpClient& http, const BoutiqueImageReading& reading,
                                               PdfImageBytes::ImageValue value) {
    auto resolving = PdfImageBytes::resolveRawBytes(http, std::move(value));
    const std::optional<QByteArray> raw = co_await resolving;
    if (!raw) co_return std::nullopt;
    co_return reading.png ? reading.png(*raw) : raw;
}
}  // namespace

QCoro::Task<std::vector<std::optional<QByteArray>>> loadBoutiqueImages(docdb::Database db, WriteGuardService& guard, Boutique shop,
                                                                       std::vector<BoutiqueImage> images, BoutiqueImageReading reading) {
    // Lives in the coroutine's frame, so the reference below stays valid across every await.
    TrNoWebClient noWeb;
    platform::HttpClient& http = reading.web ? *reading.web : noWeb;
    std::vector<std::optional<QByteArray>> out;
    bool missing = false;
    for (const BoutiqueImage& image : images) {
        auto own = trPngOf(http, reading, image.own);
        out.push_back(co_await own);
        missing = missing || !out.back();
    }
    // Nothing absent spares the read; a shop without an id has no document to look up.
    if (!missing || shop.id.isEmpty()) co_return out;
    // Stays empty when the document does not exist or the read throws, and the loop below then
    // skips every image.
    docdb::Map stored;
    try {
        const docdb::DocumentSnapshot doc = co_await getDocOfflineSafe(guard, Boutique::find(db, shop.id));
        if (doc.exists()) stored = doc.data();
    } catch (...) {
        // An unreadable shop leaves what its own values gave.
        qCWarning(lcTableReport) << "the shop's stored pictures not read for the report:" << dorvik::whatOf(std::current_exception());
    }
    for (size_t i = 0; i < images.size(); ++i) {
        if (out[i] || !stored.contains(images[i].field)) continue;
        auto fromDocument = trPngOf(http, reading, stored.value(images[i].field));
        out[i] = co_await fromDocument;
    }
    co_return out;
}

QCoro::Task<QByteArray> loadBoutiqueLogoBytes(docdb::Database db, WriteGuardService& guard, Boutique shop, BoutiqueImageReading reading) {
    // Copied first, because shop is moved into the call below and the order in which arguments are
    // evaluated is not fixed: read there, the logo might already be gone.
    const docdb::Value own = shop.logo;
    auto loading = loadBoutiqueImages(std::move(db), guard, std::move(shop), {BoutiqueImage{own, QStringLiteral("logo")}}, reading);
    const std::vector<std::optional<QByteArray>> found = co_await loading;
    // One image was asked for, so there is exactly one entry and front() is valid.
    if (found.front()) co_return *found.front();
    co_return PdfImageBytes::fallbackLogo();
}

QCoro::Task<QByteArray> loadBoutiqueLogoBytes(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, Boutique shop) {
    // Only the web client is given; the PNG step keeps its default, PdfImageBytes::sanitize.
    auto loading = loadBoutiqueLogoBytes(std::move(db), guard, std::move(shop), BoutiqueImageReading{&http});
    co_return co_await loading;
}

BlockPtr buildStockReportSummaryFooter(const std::array<std::pair<QString, QString>, 3>& items) {
    const auto summaryCell = [](const QString& label, const QString& value) {
        return box(column({text(label, TextStyle{}.withSize(7).withColor(kSummaryLabel)), space(3),
                           text(value, TextStyle{}.withSize(10).withBold())}),
                   BoxStyle{kSummaryBorder, 0.5, kStripe, 4, 8});
    };
    std::vector<RowItem> cells;
    // Equal weights make the three boxes equally wide, whatever the length of their texts.
    for (const auto& [label, value] : items) cells.push_back({summaryCell(label, value), 1});
    return column({space(12), text(QStringLiteral("RECAPITULATIF"), TextStyle{}.withSize(9).withBold()), space(6),
                   row(std::move(cells), VAlign::Top, 6)});
}

namespace {
// Shared by document and maxRows: a block added here is counted in the first page's height without
// further change.
std::vector<BlockPtr> heading(const Boutique& shop, const QByteArray& logo, const QString& title) {
    return {letterhead(shop, logo), space(10), text(title, TextStyle{}.withSize(12).withBold()), space(8)};
}

// Also laid out by maxRows to measure a row, so text size and padding changed here alter the
// number of rows a report may hold.
BlockPtr tableOf(const QStringList& heading, const std::vector<QStringList>& data, int columnCount) {
    TableStyle style;
    style.header = TextStyle{}.withSize(8).withBold();
    style.cell = TextStyle{}.withSize(7);
    style.headerFill = kHeadingFill;
    style.stripeFill = kStripe;
    style.padding = 5;
    style.gridColor = Qt::black;
    style.gridWidth = 1;
    return table(columnsFor(columnCount), heading, data, style);
}

// maxRows reads spaceAbove and the style back from here to work out the height the numbers take
// from each page.
const PageNumbers kPageNumbers{TextStyle{}.withSize(8).withColor(kPageNumber), Align::Right, 1 * 28.35};
}  // namespace

Document document(const Boutique& shop, const QByteArray& logo, const Rows& rows, BlockPtr summary, const QString& title) {
    const std::vector<QStringList> cells = normalizePdfTableData(rows);
    const QStringList head = cells.empty() ? QStringList() : cells.front();
    const std::vector<QStringList> data = cells.size() >= 2 ? std::vector<QStringList>(cells.begin() + 1, cells.end())
                                                            : std::vector<QStringList>();
    // The heading row sets the number of columns: 5 headings give 5 columns, whatever the length
    // of the data rows. With an empty heading row no table is added below.
    const int columnCount = !head.isEmpty() ? int(head.size()) : !data.empty() ? int(data.front().size()) : 1;
    Document doc(PageFormat::a4Landscape(kMargin), kMaxPages);
    doc.setPageNumbers(kPageNumbers);
    doc.setTitle(title);
    for (BlockPtr& b : heading(shop, logo, title)) doc.add(std::move(b));
    if (!head.isEmpty()) doc.add(tableOf(head, data, columnCount));
    if (summary) doc.add(std::move(summary));
    return doc;
}

// The title is only set on the document here. Unlike in document, no title block is drawn, so a
// report that wants it on the page adds its own.
Document letterheadDocument(const Boutique& shop, const QByteArray& logo, const QString& title, double margin) {
    Document doc(PageFormat::a4Landscape(margin), kMaxPages);
    doc.setPageNumbers(kPageNumbers);
    doc.setTitle(title);
    doc.add(letterhead(shop, logo));
    doc.add(space(10));
    return doc;
}

qsizetype maxRows(const Boutique& shop, const QByteArray& logo, int columns, const QString& title) {
    // Nothing is drawn into this buffer; it gives the writer a device to measure text on. It is
    // opened before the writer takes it and, being declared first, outlives it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    // The scale is dots per point: 1200 / 72, about 16.67.
    LayoutContext ctx{&writer, 1200 / 72.0};
    const PageFormat format = PageFormat::a4Landscape(kMargin);
    const double width = format.contentWidth();
    double above = 0;  // the letterhead and the title, over the table on the first page
    for (const BlockPtr& b : heading(shop, logo, title)) above += slicesHeight(b->layout(ctx, width));
    // The table's heading row and one data row of single-line cells, measured as drawn.
    const Slices rows =
        tableOf(QStringList(columns, QStringLiteral("N")), {QStringList(columns, QStringLiteral("0"))}, columns)->layout(ctx, width);
    // One slice for the headings and one for the data row are expected. Fewer, or a row without
    // height, would leave nothing to divide by, so no rows are said to fit.
    if (rows.size() < 2 || rows.back().height <= 0) return 0;
    const double headRow = rows.front().height;
    const double row = rows.back().height;
    // A sample text stands in for the real page numbers, since only the height of its line
    // matters.
    const double numbers = kPageNumbers.spaceAbove +
                           slicesHeight(text(QStringLiteral("Page 1000 / 1000"), kPageNumbers.style)->layout(ctx, width));
    const double content = format.contentHeight() - numbers;
    // Every page is charged a heading row. With room 400, a heading row of 20 and rows of 15,
    // floor(380 / 15) gives 25 rows. A page too low for its headings counts 0 rather than a
    // negative number.
    const auto fit = [&](double room) { return qsizetype(std::max(0.0, std::floor((room - headRow) / row))); };
    // The summary may take a page of its own: one page is kept for it.
    return fit(content - above) + fit(content) * (kMaxPages - 2);
}

QCoro::Task<QByteArray> generateDocument(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, Boutique shop, Rows rows, BlockPtr summary,
                                         QString title) {
    // shop is passed as a copy because the letterhead needs it again after the await. guard and
    // http are references and must live until the task ends.
    const QByteArray logo = co_await loadBoutiqueLogoBytes(db, guard, http, shop);
    co_return document(shop, logo, rows, std::move(summary), title).render();
}

}  // namespace TableReport
