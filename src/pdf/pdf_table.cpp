/*
 * Lays out tables and Code 128 barcodes as blocks. A table settles its column widths once, then
 * turns each row into one slice whose paint step draws the fill, the cell contents and last the
 * grid or the rules. A barcode is encoded when it is constructed, and an empty module list from
 * then on means that nothing is shown. In both, the paint closures hold copies of what they draw,
 * so they do not refer back to the block.
 */
#include "pdf/pdf_canvas.h"

#include <QTextLayout>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <numeric>
#include <stdexcept>

namespace pdf {
namespace {

class TableBlock : public Block {
public:
    TableBlock(std::vector<TableColumn> columns, QStringList header, std::vector<QStringList> rows, TableStyle style)
        : columns_(std::move(columns)), header_(std::move(header)), rows_(std::move(rows)), style_(style) {}

    Slices layout(LayoutContext& ctx, double width) const override {
        const std::vector<double> widths = columnWidths(ctx, width);
        Slices out;
        std::shared_ptr<Slice> header;
        // Counts the heading as a row, so that edgesOf finds the table's true first and last. A
        // heading with three rows gives 4: the heading at 0 carries the top edge and the last row
        // at 3 the bottom. A single row carries both.
        const int count = int(rows_.size()) + (header_.isEmpty() ? 0 : 1);
        int at = 0;
        if (!header_.isEmpty()) {
            header = std::make_shared<Slice>(rowSlice(ctx, widths, header_, -1, style_.headerFill, edgesOf(at++, count)));
            out.push_back(*header);
        }
        for (size_t r = 0; r < rows_.size(); ++r) {
            // Counting from 0, rows 1, 3, 5 are striped, so the first data row stays plain.
            QColor fill = r % 2 == 1 ? style_.stripeFill : QColor(Qt::transparent);
            if (style_.rowFill) {
                const QColor own = style_.rowFill(int(r));
                // An invalid colour from rowFill means no opinion and keeps the stripe.
                if (own.isValid()) fill = own;
            }
            Slice s = rowSlice(ctx, widths, rows_[r], int(r), fill, edgesOf(at++, count));
            // The rows share one heading slice. It was built with the edges of position 0, so a
            // repeated heading draws the table's top line again. Without a heading the pointer is
            // null.
            if (style_.repeatHeader) s.repeatHeader = header;
            out.push_back(std::move(s));
        }
        return out;
    }

private:
    // Which of the table's own edges a row carries: the first row the top, the last the bottom.
    struct Edges {
        bool top = false, bottom = false;
    };
    static Edges edgesOf(int at, int count) { return {at == 0, at == count - 1}; }

    QMarginsF paddingOf(bool heading) const {
        const std::optional<QMarginsF>& own = heading ? style_.headerPadding : style_.cellPadding;
        const double p = style_.padding;
        return own.value_or(QMarginsF(p, p, p, p));
    }
    // A column has one width for heading and body, so the larger of the two paddings is reserved.
    double horizontalPadding() const {
        const QMarginsF h = paddingOf(true), c = paddingOf(false);
        return std::max(h.left() + h.right(), c.left() + c.right());
    }

    // Columns that fit their content take their widest cell; the others share what is left.
    std::vector<double> columnWidths(LayoutContext& ctx, double width) const {
        std::vector<double> widths(columns_.size(), 0);
        double fixed = 0, shares = 0;
        for (size_t i = 0; i < columns_.size(); ++i) {
            const TableColumn& c = columns_[i];
            if (c.width >= 0) {
                // Columns are served from left to right and each is cut to what remains: two
                // columns of 60 in a width of 100 get 60 and 40, and a third would get 0.
                widths[i] = std::min(c.width, std::max(0.0, width - fixed));
                fixed += widths[i];
                continue;
            }
            if (!c.fitContent) {
                // These columns wait until the fixed and fitted ones are known; a negative share
                // counts as none.
                shares += std::max(c.share, 0.0);
                continue;
            }
            const auto widest = [&](const QStringList& cells, const TextStyle& st) {
                // A row may have fewer cells than there are columns; the missing ones measure as
                // empty text.
                const QString value = qsizetype(i) < cells.size() ? cells[qsizetype(i)] : QString();
                return text(value, st)->naturalWidth(ctx, width);
            };
            double w = header_.isEmpty() ? 0 : widest(header_, style_.header);
            for (const QStringList& cells : rows_) w = std::max(w, widest(cells, style_.cell));
            // naturalWidth covers the text alone, so the padding is added here, and the sum is cut
            // to the room left by the columns before it.
            widths[i] = std::min(w + horizontalPadding(), std::max(0.0, width - fixed));
            fixed += widths[i];
        }
        shareOut(ctx, widths, std::max(0.0, width - fixed), shares);
        return widths;
    }

    // The shared columns split what is left by their shares, but none narrower than its heading's
    // longest word: a heading breaks between its words, never inside one. When the words cannot
    // all fit, the shares alone decide.
    void shareOut(LayoutContext& ctx, std::vector<double>& widths, double free, double shares) const {
        std::vector<double> floor(columns_.size(), 0);
        std::vector<bool> shared(columns_.size(), false);
        double floors = 0;
        for (size_t i = 0; i < columns_.size(); ++i) {
            // Must match the cases that columnWidths has already settled, or a finished width
            // would be overwritten here.
            if (columns_[i].fitContent || columns_[i].width >= 0) continue;
            shared[i] = true;
            const QString heading = qsizetype(i) < header_.size() ? header_[qsizetype(i)] : QString();
            // The floor is the widest word plus padding and half a point of slack. A column
            // without a heading keeps a floor of 0.
            for (const QString& word : heading.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                floor[i] = std::max(floor[i], text(word, style_.header)->naturalWidth(ctx, free) + horizontalPadding() + 0.5);
            floors += floor[i];
        }
        const auto share = [&](size_t i) { return std::max(columns_[i].share, 0.0); };
        // Pinning would hand out more than there is, so the floors are given up altogether and
        // headings may break inside a word.
        if (floors > free) {
            for (size_t i = 0; i < columns_.size(); ++i)
                if (shared[i]) widths[i] = shares > 0 ? free * share(i) / shares : 0;
            return;
        }
        // Pin the columns whose share falls short of their floor, then share the rest again.
        std::vector<bool> pinned(columns_.size(), false);
        // With 300 free, equal shares and floors of 140, 20 and 20, the first round gives 100 each
        // and pins the first column at 140; the second splits the remaining 160 into 80 and 80.
        // Each repeat pins at least one more column and none is released, so the loop ends. The
        // floors fit into the free width, so what is left cannot turn negative.
        for (bool again = true; again;) {
            again = false;
            double left = free, pool = 0;
            for (size_t i = 0; i < columns_.size(); ++i) {
                if (!shared[i]) continue;
                if (pinned[i]) left -= floor[i];
                else pool += share(i);
            }
            for (size_t i = 0; i < columns_.size(); ++i) {
                if (!shared[i] || pinned[i]) continue;
                // When the unpinned columns have no shares at all they get 0, and those with a
                // floor are then pinned to it.
                widths[i] = pool > 0 ? left * share(i) / pool : 0;
                if (widths[i] < floor[i]) {
                    pinned[i] = true;
                    again = true;
                }
            }
            for (size_t i = 0; i < columns_.size(); ++i)
                if (pinned[i]) widths[i] = floor[i];
        }
    }

    // dataRow: the data row's index, -1 for the heading.
    Slice rowSlice(LayoutContext& ctx, const std::vector<double>& widths, const QStringList& cells, int dataRow,
                   const QColor& fill, Edges edges) const {
        // The laid-out content of one cell with the full column width, padding included.
        struct Cell {
            Slice content;
            double width;
        };
        const bool heading = dataRow < 0;
        const QMarginsF pad = paddingOf(heading);
        std::vector<Cell> laid;
        double height = 0;
        for (size_t i = 0; i < columns_.size(); ++i) {
            const QString value = qsizetype(i) < cells.size() ? cells[qsizetype(i)] : QString();
            TextStyle textStyle = heading ? style_.header : style_.cell;
            if (!heading && style_.cellColor) {
                const QColor own = style_.cellColor(dataRow, int(i));
                if (own.isValid()) textStyle.color = own;
            }
            // cellBold can add bold but not remove it: on false the cell style's own weight stays.
            if (!heading && style_.cellBold && style_.cellBold(dataRow, int(i))) textStyle.bold = true;
            const Align align = heading ? columns_[i].headerAlign.value_or(columns_[i].align) : columns_[i].align;
            // The cell's lines are joined into one slice, so the row stays one piece however many
            // lines it has. The floor of 1 point keeps the text width positive when the padding
            // eats up the column.
            Slice content = joinSlices(
                text(value, textStyle, align)->layout(ctx, std::max(1.0, widths[i] - pad.left() - pad.right())));
            // The tallest cell sets the row's height. Shorter ones are painted from the top
            // padding down and leave their spare room below.
            height = std::max(height, content.height + pad.top() + pad.bottom());
            laid.push_back({std::move(content), widths[i]});
        }
        Slice s;
        s.height = height;
        s.paint = [laid = std::move(laid), height, pad, fill, grid = style_.gridColor, gridWidth = style_.gridWidth,
                   rules = style_.rules, edges](Canvas& c, double x, double y) {
            double total = 0;
            for (const Cell& cell : laid) total += cell.width;
            // Painted first, so that text and lines lie on top of the fill.
            c.fillRect(QRectF(x, y, total, height), fill);
            // x moves along with the cells below; the rules need the row's starting edge
            // afterwards.
            const double left = x;
            for (const Cell& cell : laid) {
                if (cell.content.paint) cell.content.paint(c, x + pad.left(), y + pad.top());
                // Grid boxes and rules exclude each other: once rules are set, the grid is not
                // drawn, whatever its width.
                if (gridWidth > 0 && !rules) c.strokeRect(QRectF(x, y, cell.width, height), grid, gridWidth);
                x += cell.width;
            }
            if (!rules) return;
            // Each row draws the line above it (the table's top on the first) and the table's
            // bottom on the last, so a page break between rows leaves both pieces ruled.
            const auto across = [&](double at, const RuleLine& r) {
                if (r.width > 0) c.line(QPointF(left, at), QPointF(left + total, at), r.color, r.width);
            };
            // An outer line is moved inward by half its width to stay within the row: at width 2
            // the top line is centred on y + 1. A line between rows is centred on the boundary
            // itself.
            across(y + (edges.top ? rules->outer.width / 2 : 0), edges.top ? rules->outer : rules->rows);
            if (edges.bottom) across(y + height - rules->outer.width / 2, rules->outer);
            if (rules->columns.width > 0) {
                double at = left;
                // One line more than there are cells: three cells give four lines. The first and
                // the last are moved inward by half a width, like the outer rules, while the inner
                // ones sit on the column boundaries.
                for (size_t i = 0; i <= laid.size(); ++i) {
                    const double half = i == 0 ? rules->columns.width / 2 : i == laid.size() ? -rules->columns.width / 2 : 0;
                    c.line(QPointF(at + half, y), QPointF(at + half, y + height), rules->columns.color, rules->columns.width);
                    if (i < laid.size()) at += laid[i].width;
                }
            }
        };
        return s;
    }

    std::vector<TableColumn> columns_;
    QStringList header_;
    std::vector<QStringList> rows_;
    TableStyle style_;
};

// Accepts space to tilde. Empty text is refused as well, so the caller needs no check of its own.
bool printableAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return !text.isEmpty();
}

// The bars are stretched to the block's width, so the module width follows from the text's length.
// The label is optional and sits either below the bar height or within it, as inside_ says.
class BarcodeBlock : public Block {
public:
    BarcodeBlock(QString text, double width, double barHeight, bool withText, double textSize, Face face = Face::Sans,
                 bool inside = false)
        : text_(std::move(text)), w_(width), h_(barHeight), withText_(withText), textSize_(textSize), face_(face), inside_(inside) {
        // Refused text leaves modules_ empty, which layout() turns into a slice of no height and
        // no paint.
        if (!printableAscii(text_) || text_.size() > 80) return;
        try {
            // No margin is added, so the bars fill the block from edge to edge. A height of 1 is
            // enough because just row 0 is read; the real height is given when painting.
            const ZXing::BitMatrix m =
                ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128).setMargin(0).encode(text_.toStdString(), 0, 1);
            for (int x = 0; x < m.width(); ++x) modules_.push_back(m.get(x, 0));
        } catch (const std::exception&) {
            // A text the encoder rejects ends in the same empty state as one refused above.
            modules_.clear();
        }
    }

    double naturalWidth(LayoutContext&, double maxWidth) const override { return std::min(w_, maxWidth); }

    Slices layout(LayoutContext& ctx, double width) const override {
        const double w = std::min(w_, width);
        Slice label;
        if (withText_ && !modules_.empty())
            label = joinSlices(text(text_, TextStyle{}.withSize(textSize_).withFace(face_), Align::Center)->layout(ctx, w));
        // Inside: the whole symbol is h_ tall and the bars give up the line's room.
        const double bars = inside_ ? std::max(1.0, h_ - (label.paint ? 1 + label.height : 0)) : h_;
        Slice s;
        // With a bar height of 50 and a label 12 tall, the inside form stays 50 and its bars
        // shrink to 37; the other form keeps bars of 50 and grows to 63. The 1 is the gap between
        // bars and label.
        s.height = modules_.empty() ? 0 : inside_ ? h_ : h_ + 1 + label.height;
        if (modules_.empty()) return {std::move(s)};
        s.paint = [modules = modules_, w, h = bars, label = std::move(label)](Canvas& c, double x, double y) {
            // 100 modules across 150 points are 1.5 points each.
            const double module = w / double(modules.size());
            // Runs of dark modules as one rectangle each, so the bars have no seams.
            for (size_t i = 0; i < modules.size();) {
                if (!modules[i]) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < modules.size() && modules[j]) ++j;
                c.fillRect(QRectF(x + i * module, y, (j - i) * module, h), Qt::black);
                i = j;
            }
            // An empty slice has no paint function, so a barcode without text skips this step.
            if (label.paint) label.paint(c, x, y + h + 1);
        };
        return {std::move(s)};
    }

private:
    QString text_;
    double w_, h_;
    bool withText_;
    double textSize_;
    Face face_;
    bool inside_;
    std::vector<bool> modules_;
};

}  // namespace

BlockPtr table(std::vector<TableColumn> columns, QStringList header, std::vector<QStringList> rows, TableStyle style) {
    return std::make_shared<TableBlock>(std::move(columns), std::move(header), std::move(rows), style);
}

BlockPtr barcode128(QString t, double width, double barHeight, bool withText, double textSize) {
    return std::make_shared<BarcodeBlock>(std::move(t), width, barHeight, withText, textSize);
}

BlockPtr barcode128Symbol(QString t, double width, double height, Face face) {
    // The text size follows the symbol: a height of 40 gives text of 8 points, set inside that
    // height.
    return std::make_shared<BarcodeBlock>(std::move(t), width, height, true, height / 5, face, true);
}

}  // namespace pdf
