#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <memory>

class QPainter;
class QRectF;

// A theme font with the lines it has laid out, for delegates that repaint the same names on
// every frame: breaking, eliding and shaping a screenful of texts again cost more than drawing
// them. What it draws is what QPainter::drawText draws for the same rectangle and flags.
class PaintedFont {
public:
    // Theme::font(pixelSize, weight), struck through when asked; one instance per style.
    static PaintedFont& of(int pixelSize, int weight, bool strikeOut = false);

    const QFont& font() const { return font_; }
    const QFontMetricsF& metrics() const { return metrics_; }
    double height() const { return metrics_.height(); }

    // As p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text), in this font.
    void drawLine(QPainter& p, const QRectF& rect, const QString& text);
    // The text in at most maxLines lines of lineHeight × the font's height within the area's
    // width, the last one ending in an ellipsis; answers the height used.
    double drawWrapped(QPainter& p, const QRectF& area, const QString& text, int maxLines, double lineHeight = 1.2);
    // metrics().elidedText(text, Qt::ElideRight, width).
    QString elided(const QString& text, double width);

    ~PaintedFont();

private:
    explicit PaintedFont(QFont font);
    struct Caches;

    QFont font_;
    QFontMetricsF metrics_;
    std::unique_ptr<Caches> caches_;
};
