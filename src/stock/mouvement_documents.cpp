/*
 * Lays movements out as PDF blocks and sends the result to the print or file path. Both documents
 * read their lines through linesOf and draw them with CellTable, working out the final stock from
 * the stock recorded in the line and the movement's direction. printMouvement first awaits the
 * shop's logo and gives up without one, while printReport needs no read and builds its document at
 * once. The layout code keeps no state between calls.
 */
#include "stock/mouvement_documents.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "pdf/file_handle_api.h"
#include "pdf/pdf_canvas.h"
#include "pdf/pdf_image_bytes.h"
#include "pdf/pdf_printing.h"
#include "session/boutique.h"
#include "session/auth_form_rules.h"
#include "session/boutique_keys.h"

#include <QLoggingCategory>

#include <map>

Q_LOGGING_CATEGORY(lcMouvementDocuments, "dorvik.stock.mouvement_documents")

namespace MouvementDocuments {

namespace {

using namespace pdf;
using docdb::Map;

// kEntry colours entries; kRed colours exits and also a final stock below zero.
const QColor kEntry{0x4C, 0xAF, 0x50};
const QColor kRed{0xF4, 0x43, 0x36};
const QColor kGrey1{0xEE, 0xEE, 0xEE};
const QColor kGrey2{0xE0, 0xE0, 0xE0};
const QColor kGrey3{0xF5, 0xF5, 0xF5};
const QColor kGrey4{0xBD, 0xBD, 0xBD};
const QString kDash = QStringLiteral("—");

TextStyle noto(double size, bool bold = false, QColor color = Qt::black) {
    TextStyle s;
    s.face = Face::Noto;
    s.size = size;
    s.bold = bold;
    s.color = color;
    return s;
}

// A whole number as stored, or a text holding one; anything else 0.
qint64 whole(const docdb::Value& v) { return MouvementJournal::lineQuantity(v); }

struct Line {
    QString nom;
    qint64 before = 0;
    qint64 quantity = 0;
};
// Gives one row per stored entry, even for one that is not a map, which shows a dash and zeros.
// The two "stock" fields differ in meaning: the one inside "produit" is the stock before the
// movement, the one on the line itself is the quantity moved.
std::vector<Line> linesOf(const Mouvement& m) {
    std::vector<Line> out;
    for (const docdb::Value& v : m.lignes) {
        const Map line = v.isMap() ? v.toMap() : Map();
        const Map produit = line.value(QStringLiteral("produit")).toMap();
        const QString nom = produit.value(ProduitKeys::nom).toString();
        out.push_back({nom.isEmpty() ? kDash : nom, whole(produit.value(QStringLiteral("stock"))), whole(line.value(QStringLiteral("stock")))});
    }
    return out;
}

// A table whose cells carry their own style and line limit, a grid around every cell, and its
// header repeated on every page it continues on.
struct Cell {
    QString text;
    TextStyle style;
    Align align = Align::Left;
};
// Each row becomes one slice, so a page break falls between rows and not through one. Columns
// follow the shares, and maxLines of 0 means that cells are not cut.
class CellTable : public Block {
public:
    CellTable(std::vector<double> shares, std::vector<Cell> header, std::vector<std::vector<Cell>> rows, QColor grid, QColor headerFill,
              double padding, int maxLines)
        : shares_(std::move(shares)), header_(std::move(header)), rows_(std::move(rows)), grid_(grid), headerFill_(headerFill),
          padding_(padding), maxLines_(maxLines) {}

    Slices layout(LayoutContext& ctx, double width) const override {
        double total = 0;
        for (double s : shares_) total += s;
        std::vector<double> widths;
        // Shares are relative, not points: 3, 2, 2, 2 over a width of 450 give 150, 100, 100 and
        // 100.
        for (double s : shares_) widths.push_back(width * s / total);
        // One header slice is laid out once and shared by all the rows that may have to repeat it.
        auto header = std::make_shared<Slice>(rowSlice(ctx, widths, header_, headerFill_));
        // The header also stands as the first slice, so a table without rows still shows its
        // column titles.
        Slices out{*header};
        for (const auto& r : rows_) {
            Slice s = rowSlice(ctx, widths, r, Qt::transparent);
            // Each row carries the header with it, because any of them may be the first on a new
            // page.
            s.repeatHeader = header;
            out.push_back(std::move(s));
        }
        return out;
    }

private:
    // Works in two steps: lay out every cell to find the tallest, then return a slice that paints
    // all cells at that common height.
    Slice rowSlice(LayoutContext& ctx, const std::vector<double>& widths, const std::vector<Cell>& cells, QColor fill) const {
        std::vector<Slice> laid;
        double height = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            // A row shorter than the header is filled up with blank cells, so the grid stays
            // complete; cells beyond the last column are ignored.
            const Cell c = i < cells.size() ? cells[i] : Cell{};
            // Padding is taken off both sides. The floor of 1 keeps a very narrow column from
            // asking for a zero or negative text width.
            Slices lines = text(c.text, c.style, c.align)->layout(ctx, std::max(1.0, widths[i] - 2 * padding_));
            // Lines past the limit are dropped before the height is measured, so they take no
            // room; nothing marks the cut.
            if (maxLines_ > 0 && int(lines.size()) > maxLines_) lines.resize(size_t(maxLines_));
            laid.push_back(joinSlices(std::move(lines)));
            height = std::max(height, laid.back().height + 2 * padding_);
        }
        Slice s;
        s.height = height;
        // Painting happens after this function has returned, so the closure owns the laid-out
        // cells and copies of the widths, colours and padding instead of pointing to locals or to
        // the table.
        s.paint = [laid = std::move(laid), widths, height, fill, grid = grid_, pad = padding_](Canvas& c, double x, double y) {
            double cx = x;
            for (size_t i = 0; i < widths.size(); ++i) {
                const QRectF r(cx, y, widths[i], height);
                // Fill comes first, then text, then the grid line; filling later would cover the
                // text. Body rows have a transparent fill and skip this step.
                if (fill.alpha() > 0) c.fillRect(r, fill);
                if (laid[i].paint) laid[i].paint(c, cx + pad, y + pad);
                c.strokeRect(r, grid, 0.5);
                cx += widths[i];
            }
        };
        return s;
    }

    std::vector<double> shares_;
    std::vector<Cell> header_;
    std::vector<std::vector<Cell>> rows_;
    QColor grid_, headerFill_;
    double padding_;
    int maxLines_;
};

// A text cut after its first lines.
class ClippedText : public Block {
public:
    ClippedText(QString text, TextStyle style, int maxLines) : text_(std::move(text)), style_(style), max_(maxLines) {}
    Slices layout(LayoutContext& ctx, double width) const override {
        Slices lines = text(text_, style_)->layout(ctx, width);
        if (int(lines.size()) > max_) lines.resize(size_t(max_));
        // Joining the remaining lines into one slice keeps them together on a page.
        return {joinSlices(std::move(lines))};
    }

private:
    QString text_;
    TextStyle style_;
    int max_;
};

// Framed and kept on one page when it fits there; taller, it flows unframed so its table can
// split with its header repeated.
class KeptWhole : public Block {
public:
    KeptWhole(BlockPtr content, BoxStyle frame, double pageHeight) : content_(std::move(content)), frame_(frame), page_(pageHeight) {}
    Slices layout(LayoutContext& ctx, double width) const override {
        // The frame takes this much on each side, so the content is measured at the width it will
        // really have inside the box.
        const double inset = frame_.padding + frame_.borderWidth;
        Slices inner = content_->layout(ctx, std::max(0.0, width - 2 * inset));
        // Compared with a full page, not with the room left on the current one. With a page of 700
        // and an inset of 1, content of 698 is framed (698 + 2 = 700), while 699 flows unframed.
        // The box lays the content out a second time, so layout must give the same result when
        // repeated.
        if (slicesHeight(inner) + 2 * inset <= page_) return box(content_, frame_)->layout(ctx, width);
        return inner;
    }

private:
    BlockPtr content_;
    BoxStyle frame_;
    double page_;
};

BlockPtr cellTable(std::vector<double> shares, std::vector<Cell> header, std::vector<std::vector<Cell>> rows, QColor grid,
                   QColor headerFill, double padding, int maxLines) {
    return std::make_shared<CellTable>(std::move(shares), std::move(header), std::move(rows), grid, headerFill, padding, maxLines);
}

// The order of the keys must match the order of the cells that printout and report put in each
// row: name, stock before, signed quantity, stock after.
std::vector<Cell> headerCells(const TextStyle& style) {
    std::vector<Cell> out;
    for (const char* key : {"article", "initial_stock", "quantity", "final_stock"}) out.push_back({T(QString::fromLatin1(key)), style});
    return out;
}

}  // namespace

QString displayDate(const QString& date) {
    try {
        return Dates::dateFormat(date);
    } catch (const std::exception&) {
        return date;
    }
}

// Compatibility decomposition splits an accented letter into its base letter and a mark, and the
// mark is skipped: "3 août" becomes "3 aout". Other spaces become plain blanks, and a character
// with no ASCII part, such as a long dash, disappears.
QString asciiFolded(const QString& text) {
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (c.unicode() < 128) out += c;
        else if (c.isSpace()) out += QLatin1Char(' ');
    }
    return out;
}

pdf::Document printout(const Mouvement& m, const QByteArray& logo) {
    Document doc(PageFormat::a4(56.69));
    const Map shop = m.boutique;
    // Only the exact entry text counts as an entry; any other type is drawn in red and subtracted,
    // although the type line still prints the stored text.
    const bool entry = m.typeMouvement == Mouvement::entree;
    std::vector<BlockPtr> right = {
        text(shop.value(BoutiqueKeys::nom).toString(), noto(20, true), Align::Right),
        text(T(QStringLiteral("address")) + QStringLiteral(": ") + shop.value(QStringLiteral("adresse")).toString(), noto(11), Align::Right),
        text(T(QStringLiteral("phone")) + QStringLiteral(": ") + shop.value(QStringLiteral("telephone")).toString(), noto(11), Align::Right),
    };
    // The email line is left out when the address is empty or when AuthFormRules recognises it as
    // a sign-in address.
    if (const QString email = shop.value(QStringLiteral("email")).toString(); !email.isEmpty() && !AuthFormRules::isSignInAddress(email))
        right.push_back(text(QStringLiteral("Email: ") + email, noto(11), Align::Right));
    doc.add(row({{image(logo, 80, 80), 0, 80}, {flexSpace(), 1}, {column(right, Align::Right, 2), 0, 300}}, VAlign::Top));
    doc.add(space(20));
    // Worked out once so that the title, the barcode, the line under it and the date heading
    // agree.
    const QString date = displayDate(m.date);
    doc.setTitle(T(QStringLiteral("stock_movement")) + QLatin1Char(' ') + date);
    doc.add(row({{text(T(QStringLiteral("stock_movement")).toUpper(), noto(24, true)), 1},
                 // The bars carry the date without accents; the line under them keeps them.
                 {column({barcode128(asciiFolded(date), 100, 30, false), text(date, noto(7), Align::Center)}), 0, 100}},
                VAlign::Center));
    doc.add(space(10));
    doc.add(row({{text(T(QStringLiteral("date")) + QStringLiteral(": ") + date, noto(16)), 1},
                 {text(T(QStringLiteral("type")) + QStringLiteral(": ") + m.typeMouvement, noto(16, true, entry ? kEntry : kRed), Align::Right), 1}},
                VAlign::Center));
    doc.add(space(20));
    if (!m.note.isEmpty()) {
        doc.add(box(column({text(T(QStringLiteral("note")).toUpper(), noto(14, true)), space(5), text(m.note, noto(12))}),
                    {Qt::transparent, 0, kGrey1, 5, 10}));
        doc.add(space(20));
    }
    std::vector<std::vector<Cell>> rows;
    for (const Line& l : linesOf(m)) {
        // Uses the stock saved with the movement, not the product's present stock, so a later
        // reprint gives the same figures. From 10 with a quantity of 4, an entry ends at 14 and an
        // exit at 6; an exit of 5 from 3 ends at -2 and is printed in red.
        const qint64 after = entry ? l.before + l.quantity : l.before - l.quantity;
        rows.push_back({{l.nom, noto(11)},
                        {QString::number(l.before), noto(11)},
                        {(entry ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(l.quantity), noto(11, false, entry ? kEntry : kRed)},
                        {QString::number(after), noto(11, true, after < 0 ? kRed : QColor(Qt::black))}});
    }
    // The last argument, 0, lets a long article name wrap in full; the report's table stops at two
    // lines instead.
    doc.add(cellTable({3, 2, 2, 2}, headerCells(noto(11, true)), rows, Qt::black, kGrey2, 5, 0));
    doc.add(space(50));
    doc.add(row({{flexSpace(), 1}, {column({text(T(QStringLiteral("signature")), noto(12)), space(40), rule(1, Qt::black)}), 0, 150}}));
    return doc;
}

// The database handle and the movement are taken by value because the coroutine uses its arguments
// across suspensions. The HTTP client is a reference, so the caller must keep it alive until the
// task ends.
QCoro::Task<std::optional<QByteArray>> logoOf(docdb::Database db, platform::HttpClient& http, Mouvement m) {
    const QString id = m.boutique.value(QStringLiteral("id")).toString();
    // Reads the shop's own document instead of the copy inside the movement. An error here is not
    // caught and reaches the caller.
    QCoro::Task<docdb::DocumentSnapshot> read = Boutique::find(db, id).get();
    const docdb::DocumentSnapshot snap = co_await read;
    const docdb::Value logo = snap.exists() ? snap.data().value(QStringLiteral("logo")) : docdb::Value();
    // A shop document that does not exist, or a logo that is not text or is blank, gives the brand
    // icon. Only a logo that is present but cannot be prepared ends in an empty result.
    if (!logo.isString() || logo.toString().trimmed().isEmpty()) co_return PdfImageBytes::fallbackLogo();
    QCoro::Task<std::optional<QByteArray>> prepared = PdfImageBytes::prepare(http, PdfImageBytes::ImageValue(logo));
    const std::optional<QByteArray> bytes = co_await prepared;
    co_return bytes;
}

QCoro::Task<void> printMouvement(docdb::Database db, platform::HttpClient& http, Mouvement m) {
    std::optional<QByteArray> logo;
    // Covers the logo only: a failed read is logged and leaves logo empty, whereas errors in
    // building or printing the document go on to the caller.
    try {
        QCoro::Task<std::optional<QByteArray>> read = logoOf(db, http, m);
        logo = co_await read;
    } catch (const std::exception& e) {
        qCWarning(lcMouvementDocuments) << "printout: the shop was not read:" << e.what();
    }
    // No logo to be had: no printout, and nothing to tell.
    if (!logo) co_return;
    // Shared ownership keeps the document alive for as long as the print path holds the callback.
    // The callback ignores the page format it is given, so the output stays in the A4 format
    // chosen by printout.
    auto doc = std::make_shared<Document>(printout(m, *logo));
    QCoro::Task<void> print = DorvikPrinting::layoutPdf([doc](PageFormat) -> QCoro::Task<QByteArray> { co_return doc->render(); },
                                                        std::nullopt, QStringLiteral("mouvement_") + m.id);
    co_await print;
}

QStringList filterTexts(const ReportContext& c) {
    const MouvementJournal::Filters& f = c.filters;
    QStringList out;
    if (f.range) out << T(QStringLiteral("filter_by_date")) + QStringLiteral(": ") + Dates::formatDateRange(f.range->first, f.range->second);
    // A shop or article filter is listed only when its name is known; a bare id is not shown to
    // the reader.
    if (f.boutiqueId && !f.boutiqueId->isEmpty() && c.shopName) out << T(QStringLiteral("shop")) + QStringLiteral(": ") + *c.shopName;
    if (f.typeMouvement && !f.typeMouvement->isEmpty())
        out << T(QStringLiteral("type")) + QStringLiteral(": ") +
                   T(*f.typeMouvement == Mouvement::entree ? QStringLiteral("stock_entry") : QStringLiteral("stock_exit"));
    if (f.produitId && !f.produitId->isEmpty() && c.produitName) out << T(QStringLiteral("article")) + QStringLiteral(": ") + *c.produitName;
    // A search of blanks alone counts as no search, but a real one is printed as typed, outer
    // blanks included.
    if (!f.search.trimmed().isEmpty()) out << T(QStringLiteral("search_and_filters")) + QStringLiteral(": ") + f.search;
    if (out.isEmpty()) out << T(QStringLiteral("no_filter"));
    return out;
}

QString reportName(const MouvementJournal::Filters& f, const QDateTime& now) {
    // A date range takes precedence, and now is then not used at all.
    if (f.range) return reportPrefix + Dates::formatDateRange(f.range->first, f.range->second).replace(QLatin1Char(' '), QLatin1Char('_'));
    return reportPrefix + displayDate(now.toString(Qt::ISODate)).replace(QLatin1Char('/'), QLatin1Char('_'));
}

// Goes through the movements twice: first to count them for the summary, then to draw one block
// for each in the order received.
pdf::Document report(const std::vector<Mouvement>& movements, const ReportContext& context) {
    const PageFormat format = PageFormat::a4(32);
    Document doc(format, kReportMaxPages);
    doc.setTitle(T(QStringLiteral("movements_history")));
    qint64 entries = 0, exits = 0;
    // A list of pairs instead of a map keeps shops in the order they first appear. Shops are told
    // apart by name only, so two with the same name share a count, and those without a name are
    // counted under the dash.
    std::vector<std::pair<QString, int>> perShop;
    for (const Mouvement& m : movements) {
        // Both types are tested here, so an unknown type adds to the total only: 3 entries, 1 exit
        // and 1 other show as 5, 3 and 1.
        if (m.typeMouvement == Mouvement::entree) ++entries;
        else if (m.typeMouvement == Mouvement::sortie) ++exits;
        QString nom = m.boutique.value(BoutiqueKeys::nom).toString();
        if (nom.isEmpty()) nom = kDash;
        auto it = std::find_if(perShop.begin(), perShop.end(), [&](const auto& e) { return e.first == nom; });
        if (it == perShop.end()) perShop.emplace_back(nom, 1);
        else ++it->second;
    }
    doc.add(row({{image(PdfImageBytes::fallbackLogo(), 64, 64), 0, 64},
                 {flexSpace(), 1},
                 {column({text(T(QStringLiteral("movements_history")), noto(18, true), Align::Right), space(4),
                          text(T(QStringLiteral("analysis_report")), noto(14), Align::Right)},
                         Align::Right),
                  0, 300}},
                VAlign::Center));
    doc.add(space(20));
    doc.add(box(column({text(T(QStringLiteral("filters_applied")), noto(10, true)), space(4),
                        text(filterTexts(context).join(QStringLiteral(" • ")), noto(9))}),
                {Qt::transparent, 0, kGrey3, 6, 10}));
    doc.add(space(16));
    // The three figures get equal weight, so they share the width of the box evenly.
    const auto stat = [](const QString& label, qint64 value) {
        return RowItem{column({text(label, noto(10), Align::Center), text(QString::number(value), noto(14, true), Align::Center)}), 1};
    };
    doc.add(box(row({stat(T(QStringLiteral("total")), qint64(movements.size())), stat(T(QStringLiteral("stock_entry")), entries),
                     stat(T(QStringLiteral("stock_exit")), exits)}),
                {Qt::transparent, 0, kGrey1, 8, 12}));
    // Without movements the shop summary is skipped; the header, the zero figures and the details
    // title still appear.
    if (!movements.empty()) {
        doc.add(space(12));
        doc.add(text(T(QStringLiteral("summary_by_shop")), noto(12, true)));
        doc.add(space(6));
        for (const auto& [nom, count] : perShop) {
            doc.add(row({{text(nom, noto(11)), 1}, {text(QString::number(count), noto(11, true), Align::Right), 0, 80}}));
            doc.add(space(4));
        }
        doc.add(space(16));
    }
    doc.add(text(T(QStringLiteral("movement_details")), noto(14, true)));
    doc.add(space(16));
    for (const Mouvement& m : movements) {
        // The block has only two wordings, so a movement of unknown type is shown here as an exit
        // although the figures above do not count it as one.
        const bool entry = m.typeMouvement == Mouvement::entree;
        const QString nom = m.boutique.value(BoutiqueKeys::nom).toString();
        std::vector<BlockPtr> parts;
        parts.push_back(box(row({{text(T(QStringLiteral("date")) + QStringLiteral(": ") + displayDate(m.date), noto(10, true)), 1},
                                 {text(nom.isEmpty() ? kDash : nom, noto(10, true), Align::Center), 1},
                                 {text(T(entry ? QStringLiteral("stock_entry") : QStringLiteral("stock_exit")), noto(10, true, entry ? kEntry : kRed),
                                       Align::Right),
                                  1}}),
                            {Qt::transparent, 0, kGrey1, 5, 10}));
        if (!m.note.isEmpty())
            parts.push_back(padded(std::make_shared<ClippedText>(T(QStringLiteral("note")) + QStringLiteral(": ") + m.note, noto(9), 2),
                                   QMarginsF(10, 6, 10, 0)));
        std::vector<std::vector<Cell>> rows;
        for (const Line& l : linesOf(m)) {
            // The same sum as in printout; both must change together, or the two documents would
            // disagree about the same movement.
            const qint64 after = entry ? l.before + l.quantity : l.before - l.quantity;
            rows.push_back({{l.nom, noto(9)},
                            {QString::number(l.before), noto(9)},
                            {(entry ? QStringLiteral("+") : QStringLiteral("\u2212")) + QString::number(l.quantity), noto(9)},
                            {QString::number(after), noto(9, false, after < 0 ? kRed : QColor(Qt::black))}});
        }
        parts.push_back(padded(cellTable({3, 1.5, 1.5, 1.5}, headerCells(noto(9, true)), rows, kGrey2, kGrey2, 6, 2), QMarginsF(10, 10, 10, 10)));
        // The content height of this page format is the limit for keeping a block whole, so it has
        // to come from the format given to the document.
        doc.add(std::make_shared<KeptWhole>(column(parts), BoxStyle{kGrey4, 1, Qt::transparent, 6, 0}, format.contentHeight()));
        doc.add(space(20));
    }
    return doc;
}

// Takes its arguments by value, so they stay valid while the coroutine is suspended, whatever the
// caller does with its own copies.
QCoro::Task<void> printReport(std::vector<Mouvement> movements, ReportContext context, bool download, QDateTime now) {
    // The document is complete before the first suspension, and is then moved into the print call,
    // which becomes its owner.
    pdf::Document doc = report(movements, context);
    QCoro::Task<void> out = FileHandleApi::printDocument(reportName(context.filters, now), std::move(doc), download);
    co_await out;
}

}  // namespace MouvementDocuments
