/*
 * Sets a paragraph of differently styled runs as one text layout and returns one slice per line.
 * naturalWidth and layout both go through lay(), so measuring and painting follow the same line
 * breaks for the same width. ctx.k converts the layout's units to points: what is read from a line
 * is divided by it.
 */
#include "pdf/pdf_canvas.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pdf {
namespace {

class RichTextBlock : public Block {
public:
    RichTextBlock(std::vector<TextRun> runs, TextStyle base, double lineSpacing, Align align)
        : runs_(std::move(runs)), base_(base), lineSpacing_(lineSpacing > 0 ? lineSpacing : 1.0), align_(align) {}

    struct Laid {
        // Shared by the paint closures of all lines, which keeps the layout alive after layout()
        // has returned.
        std::shared_ptr<QTextLayout> layout;
        double pitch = 0;  // points per line
    };

    Laid lay(LayoutContext& ctx, double width) const {
        QString all;
        QList<QTextLayout::FormatRange> formats;
        for (const TextRun& run : runs_) {
            QString piece = run.text;
            // QTextLayout does not break at a newline but does at a line separator. One character
            // replaces one, so the offsets below stay right.
            piece.replace(QLatin1Char('\n'), QChar::LineSeparator);
            if (piece.isEmpty()) continue;
            QTextLayout::FormatRange range;
            // Ranges count in the joined text: "Total: " followed by "12" gives start 0, length 7,
            // then start 7, length 2.
            range.start = int(all.size());
            range.length = int(piece.size());
            range.format.setFont(ctx.font(run.style));
            range.format.setForeground(run.style.color);
            formats.push_back(range);
            all += piece;
        }
        auto layout = std::make_shared<QTextLayout>(all, ctx.font(base_), ctx.device);
        layout->setFormats(formats);
        layTextLines(*layout, align_, width, ctx.k);
        return {layout, base_.size * lineSpacing_};
    }

    double naturalWidth(LayoutContext& ctx, double maxWidth) const override {
        const Laid laid = lay(ctx, maxWidth);
        double w = 0;
        for (int i = 0; i < laid.layout->lineCount(); ++i) w = std::max(w, laid.layout->lineAt(i).naturalTextWidth() / ctx.k);
        // Rounded up to a hundredth plus a little slack, so that laying the text at this width
        // does not wrap its last word: 53.214 becomes 53.23. maxWidth still caps it.
        return std::min(std::ceil(w * 100) / 100 + 0.01, maxWidth);
    }

    Slices layout(LayoutContext& ctx, double width) const override {
        const Laid laid = lay(ctx, width);
        Slices out;
        for (int i = 0; i < laid.layout->lineCount(); ++i) {
            // May exceed the pitch when a run is larger than the base: 14 in a pitch of 12 gives
            // dy = -1, and the line starts above its slice.
            const double glyphs = laid.layout->lineAt(i).height() / ctx.k;
            // The pitch is the paragraph's, whatever the fonts of the line: its lines sit evenly.
            const double dy = (laid.pitch - glyphs) / 2;
            Slice s;
            s.height = laid.pitch;
            s.paint = [layout = laid.layout, i, dy, color = base_.color](Canvas& c, double x, double y) {
                c.textLine(*layout, i, x, y + dy, color);
            };
            out.push_back(std::move(s));
        }
        // A paragraph without lines still takes the height of one, and callers get at least one
        // slice.
        if (out.empty()) {
            Slice s;
            s.height = laid.pitch;
            out.push_back(std::move(s));
        }
        return out;
    }

private:
    std::vector<TextRun> runs_;
    TextStyle base_;
    double lineSpacing_;
    Align align_;
};

}  // namespace

BlockPtr richText(std::vector<TextRun> runs, TextStyle base, double lineSpacing, Align align) {
    return std::make_shared<RichTextBlock>(std::move(runs), base, lineSpacing, align);
}

}  // namespace pdf
