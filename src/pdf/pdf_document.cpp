#include "errors/error.h"
#include "pdf/pdf_canvas.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>

#include <limits>

namespace pdf {

namespace {
constexpr int kResolution = 1200;

bool near(const QSizeF& a, const QSizeF& b) {
    return std::abs(a.width() - b.width()) < 0.01 && std::abs(a.height() - b.height()) < 0.01;
}

// The named A4 keeps its name in the file, in either orientation; any other size is written
// as it is.
QPageLayout pageLayoutOf(const QSizeF& size) {
    const QPageSize a4(QPageSize::A4);
    const QSizeF a4pt = a4.size(QPageSize::Point);
    const QMarginsF none(0, 0, 0, 0);
    if (near(size, a4pt)) return QPageLayout(a4, QPageLayout::Portrait, none, QPageLayout::Point);
    if (near(size, a4pt.transposed())) return QPageLayout(a4, QPageLayout::Landscape, none, QPageLayout::Point);
    return QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait, none,
                       QPageLayout::Point);
}
}  // namespace

Document::Document(PageFormat format, int maxPages) : format_(format), maxPages_(std::max(1, maxPages)) {}

void Document::add(BlockPtr block) {
    if (block) blocks_.push_back(std::move(block));
}

namespace {
// Lays out every block and places its slices on pages of the given content height.
struct Flow {
    Slices slices;  // owns every slice placed
    struct Item {
        size_t slice;
        const Slice* header;  // a repeated header drawn here instead of a slice
        double y;
    };
    std::vector<std::vector<Item>> pages;
    double usedHeight = 0;  // of the last page

    // A piece kept whole that no page can hold is broken into its parts after all.
    void breakOversized(double contentHeight) {
        Slices out;
        out.reserve(slices.size());
        bool broke = false;
        for (Slice& s : slices) {
            if (s.parts && s.height > contentHeight + 1e-6) {
                broke = true;
                for (const Slice& part : *s.parts) out.push_back(part);
            } else {
                out.push_back(std::move(s));
            }
        }
        slices = std::move(out);
        if (broke) breakOversized(contentHeight);
    }

    void place(double top, double contentHeight, int maxPages) {
        breakOversized(contentHeight);
        pages.assign(1, {});
        double y = top;
        const double bottom = top + contentHeight;
        for (size_t i = 0; i < slices.size(); ++i) {
            const Slice& s = slices[i];
            if (s.fillsPage) {
                // Pushes what follows to the foot of the page when it all fits there.
                double rest = 0;
                for (size_t j = i + 1; j < slices.size(); ++j) rest += slices[j].fillsPage ? 0 : slices[j].height;
                if (y + rest <= bottom) y = bottom - rest;
                continue;
            }
            const bool pageEmpty = pages.back().empty();
            if (!pageEmpty && y + s.height > bottom + 1e-6) {
                if (int(pages.size()) >= maxPages)
                    throw dorvik::Error(dorvik::Code::InvalidArgument, dorvik::kUnknownErrorKey,
                                        QStringLiteral("the document needs more than %1 pages").arg(maxPages));
                pages.emplace_back();
                y = top;
                if (s.repeatHeader) {
                    pages.back().push_back({0, s.repeatHeader.get(), y});
                    y += s.repeatHeader->height;
                }
            }
            pages.back().push_back({i, nullptr, y});
            y += s.height;
        }
        usedHeight = y - top;
    }
};

Flow layOut(const std::vector<BlockPtr>& blocks, LayoutContext& ctx, double width) {
    Flow flow;
    for (const BlockPtr& b : blocks) {
        Slices part = b->layout(ctx, width);
        std::move(part.begin(), part.end(), std::back_inserter(flow.slices));
    }
    return flow;
}
// The PDF writer gives page sizes in whole points; A4 is 595.28 x 841.89 and the roll's height
// is its content's. The exact sizes are written in place of the rounded ones, padded to the same
// length so that no offset of the file moves.
QByteArray withExactMediaBox(QByteArray pdf, const QSizeF& written, const QSizeF& exact) {
    const auto number = [](double v) { return QByteArray::number(v, 'f', 6); };
    const QByteArray w0 = number(written.width()), h0 = number(written.height());
    QByteArray w1 = number(exact.width()), h1 = number(exact.height());
    if (w1.size() > w0.size() || h1.size() > h0.size()) return pdf;
    w1 = w1.rightJustified(w0.size(), ' ');
    h1 = h1.rightJustified(h0.size(), ' ');
    return pdf.replace("/MediaBox [0 0 " + w0 + ' ' + h0 + ']', "/MediaBox [0 0 " + w1 + ' ' + h1 + ']');
}
}  // namespace

namespace {
QString pageNumberText(const PageNumbers& numbers, int page, int total) { return numbers.format.arg(page).arg(total); }

// The foot of one page: the numbers alone, or on one line with the companion text at the other
// end, the companion wrapping in what the numbers leave.
Slice footerSlice(const PageNumbers& numbers, LayoutContext& ctx, double width, int page, int total) {
    const BlockPtr count = text(pageNumberText(numbers, page, total), numbers.style, numbers.align);
    if (numbers.companion.isEmpty()) return joinSlices(count->layout(ctx, width));
    const bool numbersLeft = numbers.align == Align::Left;
    const BlockPtr companion = text(numbers.companion, numbers.style, numbersLeft ? Align::Right : Align::Left);
    std::vector<RowItem> items;
    if (numbersLeft) items = {{count}, {companion, 1}};
    else items = {{companion, 1}, {count}};
    return joinSlices(row(std::move(items), VAlign::Bottom, 12)->layout(ctx, width));
}

// The room the page numbers take at the foot of a page, the space above them included.
double footerHeight(const std::optional<PageNumbers>& numbers, LayoutContext& ctx, double width) {
    if (!numbers) return 0;
    // Measured with wide numbers, so a companion that wraps beside them is never taller later.
    const int wide = numbers->companion.isEmpty() ? 1 : 9999;
    return numbers->spaceAbove + footerSlice(*numbers, ctx, width, wide, wide).height;
}
}  // namespace

int Document::pageCount() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    LayoutContext ctx{&writer, kResolution / 72.0};
    Flow flow = layOut(blocks_, ctx, format_.contentWidth());
    if (format_.roll) return 1;
    flow.place(format_.margins.top(), format_.contentHeight() - footerHeight(pageNumbers_, ctx, format_.contentWidth()),
               maxPages_);
    return int(flow.pages.size());
}

QByteArray Document::render() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSizeF exact;
    QSizeF written;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setCreator(QStringLiteral("Dorvik"));
        writer.setTitle(title_);
        LayoutContext ctx{&writer, kResolution / 72.0};
        Flow flow = layOut(blocks_, ctx, format_.contentWidth());
        QSizeF size = format_.size;
        if (format_.roll) {
            flow.place(format_.margins.top(), std::numeric_limits<double>::max() / 4, 1);
            size.setHeight(std::max(1.0, flow.usedHeight + format_.margins.top() + format_.margins.bottom()));
        } else {
            flow.place(format_.margins.top(),
                       format_.contentHeight() - footerHeight(pageNumbers_, ctx, format_.contentWidth()), maxPages_);
        }
        writer.setPageLayout(pageLayoutOf(size));
        exact = size;
        written = writer.pageLayout().fullRectPoints().size();

        QPainter painter(&writer);
        Canvas canvas(painter, ctx.k);
        const double x = format_.margins.left();
        for (size_t p = 0; p < flow.pages.size(); ++p) {
            if (p > 0) writer.newPage();
            for (const Flow::Item& item : flow.pages[p]) {
                const Slice& s = item.header ? *item.header : flow.slices[item.slice];
                if (s.paint) s.paint(canvas, x, item.y);
            }
            if (pageNumbers_ && !format_.roll) {
                const Slice n = footerSlice(*pageNumbers_, ctx, format_.contentWidth(), int(p) + 1, int(flow.pages.size()));
                if (n.paint) n.paint(canvas, x, size.height() - format_.margins.bottom() - n.height);
            }
        }
        painter.end();
    }
    return withExactMediaBox(buffer.data(), written, exact);
}

}  // namespace pdf
