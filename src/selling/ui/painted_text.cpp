#include "selling/ui/painted_text.h"

#include "ui/theme.h"

#include <QCache>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <map>
#include <tuple>
#include <vector>

namespace {

// Entries kept per font: a few screens of names, prices and their wrapped forms.
constexpr int kKept = 1024;

// A line laid out once: its glyphs, shaped by that layout alone, and its natural size for the
// centring and the clip test drawText makes.
struct Line {
    QList<QGlyphRun> glyphs;
    double width = 0;
    double height = 0;
};

struct Wrap {
    QString text;
    double width;
    int maxLines;
    bool operator==(const Wrap& o) const { return width == o.width && maxLines == o.maxLines && text == o.text; }
};
size_t qHash(const Wrap& w, size_t seed = 0) { return qHashMulti(seed, w.text, w.width, w.maxLines); }

struct Elide {
    QString text;
    double width;
    bool operator==(const Elide& o) const { return width == o.width && text == o.text; }
};
size_t qHash(const Elide& e, size_t seed = 0) { return qHashMulti(seed, e.text, e.width); }

// drawText breaks lines, expands tabs and draws decorations itself: such texts take its path.
bool oneLine(const QString& text) {
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}

}  // namespace

// A wrapped text: its lines as texts to draw one by one, or, when it needs no ellipsis, the
// glyphs of the layout that broke it, so that a name seen once is shaped once.
struct Wrapped {
    QStringList lines;
    QList<QGlyphRun> glyphs;
    bool laidOut = false;
    bool clip = false;  // a line wider than the area, which drawText would clip
};

struct PaintedFont::Caches {
    QCache<QString, Line> lines{kKept};
    QCache<Wrap, Wrapped> wrapped{kKept};
    QCache<Elide, QString> elided{kKept};
};

PaintedFont::PaintedFont(QFont font) : font_(std::move(font)), metrics_(font_), caches_(std::make_unique<Caches>()) {}
PaintedFont::~PaintedFont() = default;

PaintedFont& PaintedFont::of(int pixelSize, int weight, bool strikeOut) {
    // Kept to the end of the process: laid-out glyphs must not outlive the font cache at exit.
    static auto* fonts = new std::map<std::tuple<int, int, bool>, std::unique_ptr<PaintedFont>>;
    std::unique_ptr<PaintedFont>& f = (*fonts)[{pixelSize, weight, strikeOut}];
    if (!f) {
        QFont font = Theme::font(pixelSize, weight);
        font.setStrikeOut(strikeOut);
        f.reset(new PaintedFont(font));
    }
    return *f;
}

void PaintedFont::drawLine(QPainter& p, const QRectF& rect, const QString& text) {
    if (text.isEmpty()) return;
    const bool decorated = font_.strikeOut() || font_.underline() || font_.overline();
    // A painter without a direction (an image's) lets the text choose, as drawText does.
    const bool leftToRight = p.layoutDirection() == Qt::LeftToRight ||
                             (p.layoutDirection() == Qt::LayoutDirectionAuto && !text.isRightToLeft());
    if (decorated || !leftToRight || !oneLine(text)) {
        p.setFont(font_);
        p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    Line* line = caches_->lines.object(text);
    if (!line) {
        line = new Line;
        QTextOption option(Qt::AlignLeft);
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        QTextLayout layout(text, font_);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine l = layout.createLine();
        layout.endLayout();
        l.setPosition(QPointF(0, 0));
        line->width = l.naturalTextWidth();
        // drawText centres on the line's exact height; QTextLine::height() is rounded up.
        line->height = l.ascent() + l.descent();
        line->glyphs = layout.glyphRuns();
        caches_->lines.insert(text, line);
    }
    const double yoff = (rect.height() - line->height) / 2;
    const QPointF at(rect.x(), rect.y() + yoff);
    p.setFont(font_);  // as drawText leaves the painter
    // A text that overflows its rectangle is clipped to it, as drawText clips it.
    const bool clip = !rect.contains(QRectF(at, QSizeF(line->width, line->height)));
    if (clip) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
    }
    for (const QGlyphRun& run : line->glyphs) p.drawGlyphRun(at, run);
    if (clip) p.restore();
}

double PaintedFont::drawWrapped(QPainter& p, const QRectF& area, const QString& text, int maxLines, double lineHeight) {
    const double step = metrics_.height() * lineHeight;
    const Wrap key{text, area.width(), maxLines};
    Wrapped* shown = caches_->wrapped.object(key);
    if (!shown) {
        shown = new Wrapped;
        auto layout = std::make_unique<QTextLayout>(text, font_);
        layout->beginLayout();
        std::vector<QTextLine> made;
        bool more = false;
        while (true) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            line.setLineWidth(area.width());
            if (int(made.size()) == maxLines) {
                more = true;
                break;
            }
            made.push_back(line);
        }
        layout->endLayout();
        const bool decorated = font_.strikeOut() || font_.underline() || font_.overline();
        const bool plain = !decorated && oneLine(text) && !text.isRightToLeft() && text == text.trimmed();
        if (plain && !more) {
            // Each line centred in its step, as drawLine centres it.
            for (size_t k = 0; k < made.size(); ++k) {
                QTextLine& line = made[k];
                line.setPosition(QPointF(0, double(k) * step + (step - (line.ascent() + line.descent())) / 2));
                if (line.naturalTextWidth() > area.width()) shown->clip = true;
                shown->lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
            }
            shown->glyphs = layout->glyphRuns();
            shown->laidOut = true;
        } else {
            for (size_t k = 0; k < made.size(); ++k) {
                const bool last = int(k) + 1 == maxLines;
                const QString piece = text.mid(made[k].textStart(), last ? -1 : made[k].textLength());
                shown->lines.append(last ? metrics_.elidedText(piece.simplified(), Qt::ElideRight, area.width()) : piece.trimmed());
            }
        }
        caches_->wrapped.insert(key, shown);
    }
    if (shown->laidOut && p.layoutDirection() != Qt::RightToLeft) {
        if (shown->clip) {
            p.save();
            p.setClipRect(QRectF(area.left(), area.top(), area.width(), step * shown->lines.size()), Qt::IntersectClip);
        }
        for (const QGlyphRun& run : shown->glyphs) p.drawGlyphRun(area.topLeft(), run);
        if (shown->clip) p.restore();
        return step * shown->lines.size();
    }
    double y = area.top();
    for (const QString& line : shown->lines) {
        drawLine(p, QRectF(area.left(), y, area.width(), step), line);
        y += step;
    }
    return y - area.top();
}

QString PaintedFont::elided(const QString& text, double width) {
    const Elide key{text, width};
    if (const QString* kept = caches_->elided.object(key)) return *kept;
    const QString out = metrics_.elidedText(text, Qt::ElideRight, width);
    caches_->elided.insert(key, new QString(out));
    return out;
}
