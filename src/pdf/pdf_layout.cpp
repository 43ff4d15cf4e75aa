/*
 * Turns blocks into slices, each a height with a closure that draws it, and draws nothing itself
 * until a Canvas is handed to those closures. A parent asks a child for its naturalWidth() when it
 * needs one, then calls layout() at the width it settled on; painting comes later, with the top
 * left corner of each slice. Closures therefore own copies or shared pointers of what they draw,
 * and blocks stay const so they can be laid out repeatedly. Columns, padding and alignment pass
 * child slices on, leaving page breaks possible between them, while rows, boxes and fixed heights
 * join them into one. Sizes are in points; text is measured in device units and divided by k.
 */
#include "pdf/pdf_canvas.h"
#include "pdf/pdf_fonts.h"

#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace pdf {

PageFormat PageFormat::a4(double margin) {
    return {QSizeF(595.28, 841.89), QMarginsF(margin, margin, margin, margin), false};
}
PageFormat PageFormat::a4Landscape(double margin) {
    return {QSizeF(841.89, 595.28), QMarginsF(margin, margin, margin, margin), false};
}
// The height is left at 0 because the roll is sized from its content, so contentHeight() means
// nothing here. The width is 80 * 72 / 25.4, about 226.8 points; the default 5 mm margins leave
// about 198.4 for content.
PageFormat PageFormat::roll80(double margin) {
    return {QSizeF(80 * kMm, 0), QMarginsF(margin, margin, margin, margin), true};
}

QFont LayoutContext::font(const TextStyle& style) const {
    QFont f(familyOf(style.face, style.bold));
    // QFont refuses a point size of zero or less, so tiny and zero sizes are raised to 1 point.
    f.setPointSizeF(std::max(style.size, 1.0));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    // Unhinted outlines: the advances measured are the ones the PDF draws.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    if (style.letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return f;
}

void Canvas::fillRect(const QRectF& r, const QColor& color) {
    // A fully transparent colour stands for "no fill" in the styles, so it adds no drawing to the
    // page.
    if (color.alpha() == 0) return;
    p_.fillRect(dev(r), color);
}

// The pen is centred on the edge of r, so half of width falls outside it. A caller that must stay
// within its own area passes a rectangle already pulled in by half the line width, as BoxBlock
// does.
void Canvas::strokeRect(const QRectF& r, const QColor& color, double width, double radius) {
    if (width <= 0 || color.alpha() == 0) return;
    p_.save();
    p_.setPen(QPen(color, width * k_));
    p_.setBrush(Qt::NoBrush);
    if (radius > 0) p_.drawRoundedRect(dev(r), radius * k_, radius * k_);
    else p_.drawRect(dev(r));
    p_.restore();
}

void Canvas::fillRoundedRect(const QRectF& r, const QColor& color, double radius) {
    if (color.alpha() == 0) return;
    p_.save();
    // Without a pen the shape covers exactly r; the painter's current pen would otherwise add an
    // outline around it. A radius of 0 gives a plain rectangle.
    p_.setPen(Qt::NoPen);
    p_.setBrush(color);
    p_.drawRoundedRect(dev(r), radius * k_, radius * k_);
    p_.restore();
}

void Canvas::line(QPointF a, QPointF b, const QColor& color, double width) {
    p_.save();
    // Flat caps end the line exactly at a and b. Qt's default square cap would lengthen it by half
    // the width at both ends.
    p_.setPen(QPen(color, width * k_, Qt::SolidLine, Qt::FlatCap));
    p_.drawLine(a * k_, b * k_);
    p_.restore();
}

void Canvas::image(const QRectF& r, const QImage& image) {
    p_.save();
    p_.setRenderHint(QPainter::SmoothPixmapTransform);
    p_.drawImage(dev(r), image);
    p_.restore();
}

// Draws one line of a finished layout with its top at y. QTextLine::draw adds the line's own
// position in the layout, so line.y() is taken off first; otherwise the third line would land two
// lines too low. That position is already in device units and is not scaled by k_. The horizontal
// alignment inside the line is kept.
void Canvas::textLine(const QTextLayout& layout, int index, double x, double y, const QColor& color) {
    const QTextLine line = layout.lineAt(index);
    p_.save();
    p_.setPen(color);
    line.draw(&p_, QPointF(x * k_, y * k_ - line.y()));
    p_.restore();
}

// Stacks slices into one that cannot be split, for blocks that place a child as a unit. Repeated
// headers are dropped, since no page can begin inside the result. Flexible spaces count as
// nothing, because there is no rest of a page to fill here. An empty list gives a slice of height
// 0 that draws nothing.
Slice joinSlices(Slices slices) {
    // A lone slice is passed through without another closure around it. A lone flexible space
    // takes the general path instead, which turns it into an ordinary slice of height 0.
    if (slices.size() == 1 && !slices.front().fillsPage) {
        slices.front().repeatHeader.reset();
        return std::move(slices.front());
    }
    Slice out;
    // The height must be read before the next statement moves slices into the closure.
    out.height = slicesHeight(slices);
    out.paint = [slices = std::move(slices)](Canvas& c, double x, double y) {
        for (const Slice& s : slices) {
            // Skipped without advancing y, to match slicesHeight(), which leaves these slices out
            // of the sum.
            if (s.fillsPage) continue;
            if (s.paint) s.paint(c, x, y);
            y += s.height;
        }
    };
    return out;
}

// Breaks the text into lines for a width in points and stacks them from y = 0 in device units. The
// layout must already have its text and font. Afterwards its lines can be measured and drawn in
// any order.
void layTextLines(QTextLayout& layout, Align align, double width, double k) {
    QTextOption option;
    // A word wider than the line is broken inside the word instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(align == Align::Left ? Qt::AlignLeft : align == Align::Center ? Qt::AlignHCenter : Qt::AlignRight);
    layout.setTextOption(option);
    // Keeps the shaped glyphs after endLayout(), since the lines are drawn later by the paint
    // closures.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width must be set before the height is read, as it decides which text falls on the
        // line. At least 1 point is used, so a column squeezed to nothing still gives valid lines.
        line.setLineWidth(std::max(width, 1.0) * k);
        // QTextLayout does not stack lines by itself; without this they would all sit at the top.
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

double slicesHeight(const Slices& slices) {
    double h = 0;
    for (const Slice& s : slices)
        if (!s.fillsPage) h += s.height;
    return h;
}

// Moves everything a slice may draw by dx to the right: its own paint, the header repeated on a
// later page and the parts used when it is broken up. Leaving one out would make it jump sideways
// once the flow used it. Heights and page breaking are unaffected.
Slices shiftSlices(Slices slices, double dx) {
    if (dx == 0) return slices;
    for (Slice& s : slices) {
        if (s.parts) s.parts = std::make_shared<const Slices>(shiftSlices(*s.parts, dx));
        if (s.paint) s.paint = [inner = std::move(s.paint), dx](Canvas& c, double x, double y) { inner(c, x + dx, y); };
        if (s.repeatHeader) {
            // The header is copied because several slices may point to the same one; shifting it
            // in place would move it once for each of them.
            auto header = std::make_shared<Slice>(*s.repeatHeader);
            if (header->paint)
                header->paint = [inner = header->paint, dx](Canvas& c, double x, double y) { inner(c, x + dx, y); };
            s.repeatHeader = header;
        }
    }
    return slices;
}

namespace {

// Empty room of height h. Its paint stays unset, which is why painters test paint before calling
// it.
Slice spaceSlice(double h) {
    Slice s;
    s.height = h;
    return s;
}

// Wrapped text in one style, giving one slice per line so that a paragraph can break between pages
// at any line.
class TextBlock : public Block {
public:
    TextBlock(QString text, TextStyle style, Align align) : text_(std::move(text)), style_(style), align_(align) {
        // QTextLayout breaks lines at the Unicode line separator, not at a newline character.
        text_.replace(QLatin1Char('\n'), QChar::LineSeparator);
    }

    // Builds a fresh layout on each call. It is shared because the slices of all its lines draw
    // from the same object, long after layout() has returned.
    std::shared_ptr<QTextLayout> lay(LayoutContext& ctx, double width) const {
        auto layout = std::make_shared<QTextLayout>(text_, ctx.font(style_), ctx.device);
        layTextLines(*layout, align_, width, ctx.k);
        return layout;
    }

    // Measures the longest line after wrapping at maxWidth. The result is rounded up to a
    // hundredth plus 0.01, so 50.123 becomes 50.14: laying the text out again at exactly its
    // measured width could wrap the last word through a rounding difference. It never exceeds
    // maxWidth.
    double naturalWidth(LayoutContext& ctx, double maxWidth) const override {
        auto layout = lay(ctx, maxWidth);
        double w = 0;
        for (int i = 0; i < layout->lineCount(); ++i) w = std::max(w, layout->lineAt(i).naturalTextWidth() / ctx.k);
        return std::min(std::ceil(w * 100) / 100 + 0.01, maxWidth);
    }

    Slices layout(LayoutContext& ctx, double width) const override {
        auto layout = lay(ctx, width);
        Slices out;
        for (int i = 0; i < layout->lineCount(); ++i) {
            Slice s;
            s.height = layout->lineAt(i).height() / ctx.k;
            s.paint = [layout, i, color = style_.color](Canvas& c, double x, double y) { c.textLine(*layout, i, x, y, color); };
            out.push_back(std::move(s));
        }
        if (out.empty()) {  // an empty text still takes one line
            QFontMetricsF fm(ctx.font(style_), ctx.device);
            out.push_back(spaceSlice(fm.height() / ctx.k));
        }
        return out;
    }

private:
    QString text_;
    TextStyle style_;
    Align align_;
};

// How far content moves right within the free width: of 30 points, Center gives 15 and Right 30.
// Content wider than its room stays at the left edge instead of moving out to the left.
double alignOffset(Align align, double free) {
    if (free <= 0) return 0;
    return align == Align::Center ? free / 2 : align == Align::Right ? free : 0;
}

// Stacks its children and hands on their slices unjoined, so page breaks, repeated headers and
// flexible spaces inside them keep working. Null children are skipped and take no spacing.
class ColumnBlock : public Block {
public:
    ColumnBlock(std::vector<BlockPtr> children, Align cross, double spacing)
        : children_(std::move(children)), cross_(cross), spacing_(spacing) {}

    double naturalWidth(LayoutContext& ctx, double maxWidth) const override {
        double w = 0;
        for (const BlockPtr& b : children_)
            if (b) w = std::max(w, b->naturalWidth(ctx, maxWidth));
        return w;
    }

    Slices layout(LayoutContext& ctx, double width) const override {
        Slices out;
        bool first = true;
        for (const BlockPtr& b : children_) {
            if (!b) continue;
            if (!first && spacing_ > 0) out.push_back(spaceSlice(spacing_));
            first = false;
            double w = width;
            double dx = 0;
            // A left-aligned child gets the whole width. Any other alignment needs a child
            // narrower than the column, so it is laid out at its natural width and then shifted.
            if (cross_ != Align::Left) {
                w = std::min(width, b->naturalWidth(ctx, width));
                dx = alignOffset(cross_, width - w);
            }
            Slices part = shiftSlices(b->layout(ctx, w), dx);
            std::move(part.begin(), part.end(), std::back_inserter(out));
        }
        return out;
    }

private:
    std::vector<BlockPtr> children_;
    Align cross_;
    double spacing_;
};

class RowBlock : public Block {
public:
    RowBlock(std::vector<RowItem> items, VAlign valign, double spacing)
        : items_(std::move(items)), valign_(valign), spacing_(spacing) {}

    // Shares out the width in three passes: fixed widths, then natural widths, then shares of the
    // rest. With 310 points, spacing 10 and items of fixed 50, natural 80 and shares 1 and 2, the
    // gaps and the fixed item use 80, the natural one is offered 230 and takes 80, and the shares
    // split 150 into 50 and 100. Fixed widths are not reduced when the row is too narrow; natural
    // and shared ones get what remains, down to 0.
    std::vector<double> widths(LayoutContext& ctx, double width) const {
        std::vector<double> w(items_.size(), 0);
        // The count is made signed before subtracting, so a row without items gives 0 gaps rather
        // than a huge unsigned number.
        double used = spacing_ * std::max<qsizetype>(0, qsizetype(items_.size()) - 1);
        double shares = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            const RowItem& it = items_[i];
            // A share wins over a fixed width, and an item without one takes its block's flex(),
            // which is how a flexible space stretches. All three passes must work this out the
            // same way, or an item would be counted twice or not at all.
            const double share = it.share > 0 ? it.share : (it.block ? it.block->flex() : 0);
            if (share > 0) {
                shares += share;
            } else if (it.width >= 0) {
                w[i] = it.width;
                used += w[i];
            }
        }
        for (size_t i = 0; i < items_.size(); ++i) {  // natural widths take what fixed ones leave
            const RowItem& it = items_[i];
            const double share = it.share > 0 ? it.share : (it.block ? it.block->flex() : 0);
            if (share <= 0 && it.width < 0 && it.block) {
                // Items are served in order: an earlier one may take all that is left, and later
                // ones are then measured at 0.
                w[i] = it.block->naturalWidth(ctx, std::max(0.0, width - used));
                used += w[i];
            }
        }
        const double free = std::max(0.0, width - used);
        for (size_t i = 0; i < items_.size(); ++i) {
            const RowItem& it = items_[i];
            const double share = it.share > 0 ? it.share : (it.block ? it.block->flex() : 0);
            // shares cannot be 0 here, since this item's own share was added in the first pass.
            if (share > 0) w[i] = free * share / shares;
        }
        return w;
    }

    double naturalWidth(LayoutContext& ctx, double maxWidth) const override {
        bool flexible = false;
        for (const RowItem& it : items_) flexible = flexible || it.share > 0 || (it.block && it.block->flex() > 0);
        // Shared items use up all the free width, so such a row is as wide as it is allowed to be.
        if (flexible) return maxWidth;
        const std::vector<double> w = widths(ctx, maxWidth);
        return std::min(maxWidth, std::accumulate(w.begin(), w.end(), 0.0) +
                                      spacing_ * std::max<qsizetype>(0, qsizetype(items_.size()) - 1));
    }

    // Joins each cell into one slice and returns the whole row as one, so a row never splits
    // across pages. The tallest cell sets its height.
    Slices layout(LayoutContext& ctx, double width) const override {
        const std::vector<double> w = widths(ctx, width);
        std::vector<Slice> cells;
        double height = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            Slice s = items_[i].block ? joinSlices(items_[i].block->layout(ctx, w[i])) : spaceSlice(0);
            height = std::max(height, s.height);
            cells.push_back(std::move(s));
        }
        Slice out;
        out.height = height;
        out.paint = [cells = std::move(cells), w, height, spacing = spacing_, valign = valign_](Canvas& c, double x,
                                                                                             double y) {
            for (size_t i = 0; i < cells.size(); ++i) {
                const double free = height - cells[i].height;
                const double dy = valign == VAlign::Center ? free / 2 : valign == VAlign::Bottom ? free : 0;
                if (cells[i].paint) cells[i].paint(c, x, y + dy);
                // Advances for an item without a block too, so a null block with a fixed width
                // reserves an empty column.
                x += w[i] + spacing;
            }
        };
        return {std::move(out)};
    }

private:
    std::vector<RowItem> items_;
    VAlign valign_;
    double spacing_;
};

// A picture in a box of fixed height, at most w_ wide. An image that failed to decode keeps its
// box, so the layout around it does not move.
class ImageBlock : public Block {
public:
    ImageBlock(QImage image, double width, double height) : image_(std::move(image)), w_(width), h_(height) {}
    double naturalWidth(LayoutContext&, double maxWidth) const override { return std::min(w_, maxWidth); }
    Slices layout(LayoutContext&, double width) const override {
        const double boxW = std::min(w_, width);
        Slice s;
        s.height = h_;
        if (!image_.isNull() && image_.width() > 0 && image_.height() > 0) {
            // The smaller ratio keeps the whole picture inside the box and its proportions intact.
            // A 200 x 400 image in a 100 x 50 box scales by 0.125 to 25 x 50 and is centred 37.5
            // points in. Small images are enlarged in the same way.
            const double scale = std::min(boxW / image_.width(), h_ / image_.height());
            const double iw = image_.width() * scale, ih = image_.height() * scale;
            s.paint = [img = image_, iw, ih, boxW, h = h_](Canvas& c, double x, double y) {
                c.image(QRectF(x + (boxW - iw) / 2, y + (h - ih) / 2, iw, ih), img);
            };
        }
        return {std::move(s)};
    }

private:
    QImage image_;
    double w_, h_;
};

// Serves both rule() and bar(). It keeps the default naturalWidth(), so inside a row without a
// share or width it claims all the width still left.
class RuleBlock : public Block {
public:
    RuleBlock(double thickness, QColor color, bool filled) : t_(thickness), color_(color), filled_(filled) {}
    Slices layout(LayoutContext&, double width) const override {
        Slice s;
        s.height = t_;
        s.paint = [width, t = t_, color = color_, filled = filled_](Canvas& c, double x, double y) {
            if (filled) c.fillRect(QRectF(x, y, width, t), color);
            else c.line(QPointF(x, y + t / 2), QPointF(x + width, y + t / 2), color, t);
        };
        return {std::move(s)};
    }

private:
    double t_;
    QColor color_;
    bool filled_;
};

class VRuleBlock : public Block {
public:
    VRuleBlock(double height, double thickness, QColor color) : h_(height), t_(thickness), color_(color) {}
    double naturalWidth(LayoutContext&, double maxWidth) const override { return std::min(t_, maxWidth); }
    Slices layout(LayoutContext&, double) const override {
        Slice s;
        s.height = h_;
        s.paint = [h = h_, t = t_, color = color_](Canvas& c, double x, double y) { c.fillRect(QRectF(x, y, t, h), color); };
        return {std::move(s)};
    }

private:
    double h_, t_;
    QColor color_;
};

class BoxBlock : public Block {
public:
    BoxBlock(BlockPtr child, BoxStyle style) : child_(std::move(child)), style_(style) {}
    // Distance from the outer edge of the box to the child, on each side.
    double inset() const { return style_.padding + style_.borderWidth; }
    double naturalWidth(LayoutContext& ctx, double maxWidth) const override {
        if (!child_) return 2 * inset();
        return std::min(maxWidth, child_->naturalWidth(ctx, std::max(0.0, maxWidth - 2 * inset())) + 2 * inset());
    }
    // The box becomes one slice, since its border and fill surround the whole child; it does not
    // break across pages. Fill, border and child are drawn in that order, so the child stays on
    // top.
    Slices layout(LayoutContext& ctx, double width) const override {
        const double in = inset();
        Slice inner = child_ ? joinSlices(child_->layout(ctx, std::max(0.0, width - 2 * in))) : spaceSlice(0);
        Slice s;
        s.height = inner.height + 2 * in;
        s.paint = [inner = std::move(inner), style = style_, width, in, h = s.height](Canvas& c, double x, double y) {
            // Pulled in by half the border so that the stroke stays inside the box. With a border
            // of 2 and padding of 4, the path runs 1 point in, the stroke covers 0 to 2 and the
            // child starts at 6.
            const QRectF r(x + style.borderWidth / 2, y + style.borderWidth / 2, width - style.borderWidth,
                           h - style.borderWidth);
            c.fillRoundedRect(r, style.fill, style.radius);
            c.strokeRect(r, style.border, style.borderWidth, style.radius);
            if (inner.paint) inner.paint(c, x + in, y + in);
        };
        return {std::move(s)};
    }

private:
    BlockPtr child_;
    BoxStyle style_;
};

// Plain or flexible room. In the flow a flexible one is marked by fillsPage; in a row only flex()
// matters, because joinSlices() reduces the slice to height 0.
class SpaceBlock : public Block {
public:
    SpaceBlock(double height, double flex) : h_(height), flex_(flex) {}
    double naturalWidth(LayoutContext&, double) const override { return 0; }
    double flex() const override { return flex_; }
    Slices layout(LayoutContext&, double) const override {
        Slice s = spaceSlice(h_);
        s.fillsPage = flex_ > 0;
        return {std::move(s)};
    }

private:
    double h_, flex_;
};

// Places a child narrower than the width available. It keeps the default naturalWidth(), since it
// needs the full width to align within.
class AlignedBlock : public Block {
public:
    AlignedBlock(BlockPtr child, Align align, double fraction) : child_(std::move(child)), align_(align), f_(fraction) {}
    Slices layout(LayoutContext& ctx, double width) const override {
        if (!child_) return {};
        // A positive fraction sets the width, capped at the full width; otherwise the child's
        // natural width is used. At 200 points, 0.5 with Align::Right gives a child 100 wide,
        // shifted by 100.
        const double w = f_ > 0 ? width * std::min(f_, 1.0) : std::min(width, child_->naturalWidth(ctx, width));
        return shiftSlices(child_->layout(ctx, w), alignOffset(align_, width - w));
    }

private:
    BlockPtr child_;
    Align align_;
    double f_;
};

// Top and bottom room are slices of their own, so the child can still break across pages; they
// appear once, not on every page. The left margin shifts the child, while the right one only
// narrows it.
class PaddedBlock : public Block {
public:
    PaddedBlock(BlockPtr child, QMarginsF m) : child_(std::move(child)), m_(m) {}
    double naturalWidth(LayoutContext& ctx, double maxWidth) const override {
        const double h = m_.left() + m_.right();
        return child_ ? std::min(maxWidth, child_->naturalWidth(ctx, std::max(0.0, maxWidth - h)) + h) : h;
    }
    Slices layout(LayoutContext& ctx, double width) const override {
        Slices out;
        if (m_.top() > 0) out.push_back(spaceSlice(m_.top()));
        if (child_) {
            Slices inner = shiftSlices(child_->layout(ctx, std::max(0.0, width - m_.left() - m_.right())), m_.left());
            std::move(inner.begin(), inner.end(), std::back_inserter(out));
        }
        if (m_.bottom() > 0) out.push_back(spaceSlice(m_.bottom()));
        return out;
    }

private:
    BlockPtr child_;
    QMarginsF m_;
};

class WrapBlock : public Block {
public:
    WrapBlock(std::vector<BlockPtr> items, double spacing, double lineSpacing)
        : items_(std::move(items)), spacing_(spacing), lineSpacing_(lineSpacing) {}
    // The width of all items on a single line with their gaps, capped at maxWidth.
    double naturalWidth(LayoutContext& ctx, double maxWidth) const override {
        double w = 0;
        bool first = true;
        for (const BlockPtr& b : items_) {
            if (!b) continue;
            w += (first ? 0 : spacing_) + b->naturalWidth(ctx, maxWidth);
            first = false;
        }
        return std::min(w, maxWidth);
    }
    Slices layout(LayoutContext& ctx, double width) const override {
        struct Placed {
            Slice slice;
            double x;
        };
        Slices out;
        std::vector<Placed> line;
        double x = 0, height = 0;
        // Turns the collected items into one slice and resets the state for the next line. Line
        // spacing goes before every line but the first, so none trails at the end. With nothing
        // collected it does nothing, which makes the last call harmless for an empty list.
        const auto close = [&] {
            if (line.empty()) return;
            if (!out.empty() && lineSpacing_ > 0) out.push_back(spaceSlice(lineSpacing_));
            Slice s;
            s.height = height;
            s.paint = [placed = std::move(line)](Canvas& c, double x0, double y) {
                for (const Placed& p : placed)
                    if (p.slice.paint) p.slice.paint(c, x0 + p.x, y);
            };
            out.push_back(std::move(s));
            // Moving from a vector does not promise to leave it empty, so it is cleared before
            // reuse.
            line.clear();
            x = 0;
            height = 0;
        };
        for (const BlockPtr& b : items_) {
            if (!b) continue;
            const double w = std::min(width, b->naturalWidth(ctx, width));
            // An item moves to a new line only when the current one already holds something, so an
            // item as wide as the block gets a line to itself. At width 100 and spacing 10, items
            // of 40 and 50 fill a line exactly and a third of 30 starts the next. The small
            // tolerance stops rounding errors from pushing out an item that just fits.
            if (!line.empty() && x + spacing_ + w > width + 1e-6) close();
            const double at = line.empty() ? 0 : x + spacing_;
            Slice s = joinSlices(b->layout(ctx, w));
            height = std::max(height, s.height);
            line.push_back({std::move(s), at});
            x = at + w;
        }
        close();
        return out;
    }

private:
    std::vector<BlockPtr> items_;
    double spacing_, lineSpacing_;
};

// Joins the child into one slice but keeps the separate slices in parts, for the flow to fall back
// on when the whole is taller than a page.
class TogetherBlock : public Block {
public:
    explicit TogetherBlock(BlockPtr child) : child_(std::move(child)) {}
    double naturalWidth(LayoutContext& ctx, double maxWidth) const override {
        return child_ ? child_->naturalWidth(ctx, maxWidth) : 0;
    }
    Slices layout(LayoutContext& ctx, double width) const override {
        if (!child_) return {};
        Slices inner = child_->layout(ctx, width);
        // A single slice is already whole; returning it untouched also keeps its repeated header
        // and any parts of its own.
        if (inner.size() <= 1) return inner;
        // Copied before joinSlices() takes inner over. The copies keep the repeated headers and
        // flexible spaces that joining drops.
        auto parts = std::make_shared<const Slices>(inner);
        Slice whole = joinSlices(std::move(inner));
        whole.parts = std::move(parts);
        return {std::move(whole)};
    }

private:
    BlockPtr child_;
};

class FixedHeightBlock : public Block {
public:
    FixedHeightBlock(BlockPtr child, double height, VAlign valign) : child_(std::move(child)), h_(height), valign_(valign) {}
    double naturalWidth(LayoutContext& ctx, double maxWidth) const override {
        return child_ ? child_->naturalWidth(ctx, maxWidth) : 0;
    }
    Slices layout(LayoutContext& ctx, double width) const override {
        Slice s;
        s.height = h_;
        if (!child_) return {std::move(s)};
        Slice inner = joinSlices(child_->layout(ctx, width));
        // A child taller than the slice has no free room, so it starts at the top and its drawing
        // runs on below; the slice still reports h_.
        const double free = std::max(0.0, h_ - inner.height);
        const double dy = valign_ == VAlign::Top ? 0 : valign_ == VAlign::Center ? free / 2 : free;
        s.paint = [inner = std::move(inner), dy](Canvas& c, double x, double y) {
            if (inner.paint) inner.paint(c, x, y + dy);
        };
        return {std::move(s)};
    }

private:
    BlockPtr child_;
    double h_;
    VAlign valign_;
};

}  // namespace

BlockPtr text(QString t, TextStyle style, Align align) { return std::make_shared<TextBlock>(std::move(t), style, align); }
BlockPtr column(std::vector<BlockPtr> children, Align cross, double spacing) {
    return std::make_shared<ColumnBlock>(std::move(children), cross, spacing);
}
BlockPtr row(std::vector<RowItem> items, VAlign valign, double spacing) {
    return std::make_shared<RowBlock>(std::move(items), valign, spacing);
}
BlockPtr image(QByteArray bytes, double width, double height) {
    // Decoded once, here, and not at each layout. Bytes that fail give a null image, which
    // ImageBlock tests for.
    return std::make_shared<ImageBlock>(QImage::fromData(bytes), width, height);
}
BlockPtr image(QImage img, double width, double height) {
    return std::make_shared<ImageBlock>(std::move(img), width, height);
}
BlockPtr rule(double thickness, QColor color) { return std::make_shared<RuleBlock>(thickness, color, false); }
BlockPtr vrule(double height, double thickness, QColor color) {
    return std::make_shared<VRuleBlock>(height, thickness, color);
}
BlockPtr bar(double height, QColor color) { return std::make_shared<RuleBlock>(height, color, true); }
BlockPtr box(BlockPtr child, BoxStyle style) { return std::make_shared<BoxBlock>(std::move(child), style); }
BlockPtr space(double height) { return std::make_shared<SpaceBlock>(height, 0); }
// Raised above 0 because SpaceBlock and RowBlock recognise a flexible space by a positive flex;
// flexSpace(0) would otherwise be a plain space of no height.
BlockPtr flexSpace(double flex) { return std::make_shared<SpaceBlock>(0, std::max(flex, 0.0001)); }
BlockPtr aligned(BlockPtr child, Align align, double fraction) {
    return std::make_shared<AlignedBlock>(std::move(child), align, fraction);
}
BlockPtr padded(BlockPtr child, QMarginsF padding) { return std::make_shared<PaddedBlock>(std::move(child), padding); }
BlockPtr wrap(std::vector<BlockPtr> items, double spacing, double lineSpacing) {
    return std::make_shared<WrapBlock>(std::move(items), spacing, lineSpacing);
}
BlockPtr together(BlockPtr child) { return std::make_shared<TogetherBlock>(std::move(child)); }
BlockPtr fixedHeight(BlockPtr child, double height, VAlign valign) {
    // A negative height would pull the following slices upwards, so it becomes 0.
    return std::make_shared<FixedHeightBlock>(std::move(child), std::max(0.0, height), valign);
}

}  // namespace pdf
