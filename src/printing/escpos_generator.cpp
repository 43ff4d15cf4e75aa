#include "printing/escpos_generator.h"

#include <QPainter>

namespace EscPos {

namespace {

constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;
constexpr char LF = 0x0a;

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

QString padded(const QString& text, int width, Align align) {
    const int room = std::max(0, width - int(text.size()));
    if (align == Align::right) return QString(room, QLatin1Char(' ')) + text;
    if (align == Align::center) return QString(room / 2, QLatin1Char(' ')) + text + QString(room - room / 2, QLatin1Char(' '));
    return text + QString(room, QLatin1Char(' '));
}

}  // namespace

QByteArray encode(const QString& text) {
    QString t = text;
    t.replace(QChar(0x2019), QLatin1Char('\'')).replace(QChar(0x00B4), QLatin1Char('\''));
    t.replace(QChar(0x00BB), QLatin1Char('"')).replace(QChar(0x2022), QLatin1Char('.'));
    QByteArray out;
    out.reserve(t.size());
    for (const QChar c : t) out.append(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
    return out;
}

Generator::Generator(PaperSize paper) : paper_(paper), cpl_(PaperSizes::charsPerLine(paper)) {}

QByteArray Generator::reset() {
    state_ = Style();
    return bytes({ESC, '@'});
}

QByteArray Generator::setBold(bool bold) {
    if (state_.bold == bold) return {};
    state_.bold = bold;
    return bytes({ESC, 'E', bold ? 1 : 0});
}

QByteArray Generator::apply(const Style& style) {
    QByteArray b;
    if (style.align != state_.align) b += bytes({ESC, 'a', int(style.align)});
    b += setBold(style.bold);
    if (style.height != state_.height || style.width != state_.width)
        b += bytes({GS, '!', ((style.width - 1) << 4) | (style.height - 1)});
    state_ = style;
    return b;
}

QByteArray Generator::text(const QString& t, const Style& style) {
    QByteArray b = apply(style);
    b += encode(t);
    b += LF;
    return b;
}

QByteArray Generator::rule(bool blank, int linesAfter) {
    QByteArray b = apply(Style::plain());
    b += QByteArray(cpl_, blank ? ' ' : '-');
    b += LF;
    if (linesAfter > 0) b += feed(linesAfter);
    return b;
}

QList<int> Generator::columnWidths(const QList<Column>& columns) const {
    QList<int> widths;
    int used = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const int w = i + 1 == columns.size() ? cpl_ - used : cpl_ * columns[i].twelfths / 12;
        widths << std::max(0, w);
        used += w;
    }
    return widths;
}

QStringList Generator::wrap(const QString& text, int width) {
    QStringList lines;
    if (width <= 0) return lines;
    QString current;
    for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        while (word.size() > width) {  // a word wider than its column is cut
            if (!current.isEmpty()) {
                lines << current;
                current.clear();
            }
            lines << word.left(width);
            word = word.mid(width);
        }
        if (word.isEmpty()) continue;
        if (current.isEmpty()) {
            current = word;
        } else if (current.size() + 1 + word.size() <= width) {
            current += QLatin1Char(' ') + word;
        } else {
            lines << current;
            current = word;
        }
    }
    if (!current.isEmpty() || lines.isEmpty()) lines << current;
    return lines;
}

QByteArray Generator::row(const QList<Column>& columns) {
    QByteArray b = apply(Style::plain());
    const QList<int> widths = columnWidths(columns);
    QList<QStringList> cells;
    int height = 1;
    for (int i = 0; i < columns.size(); ++i) {
        cells << wrap(columns[i].text, widths[i]);
        height = std::max(height, int(cells.last().size()));
    }
    for (int line = 0; line < height; ++line) {
        for (int i = 0; i < columns.size(); ++i) {
            const QString cell = padded(cells[i].value(line), widths[i], columns[i].style.align);
            if (columns[i].style.bold) b += setBold(true);
            b += encode(cell);
            if (columns[i].style.bold) b += setBold(false);
        }
        b += LF;
    }
    return b;
}

QByteArray Generator::image(const QImage& picture) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return {};
    QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = std::min(img.width(), maxImageWidth);
    const int h = std::min(img.height(), maxImageHeight);
    if (w != img.width() || h != img.height()) img = img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Transparent parts print white.
    QImage flat(img.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, img);
    }
    const int widthBytes = (flat.width() + 7) / 8;
    QByteArray b = apply(Style::centred());
    b += bytes({GS, 'v', '0', 0, widthBytes & 0xFF, (widthBytes >> 8) & 0xFF, flat.height() & 0xFF, (flat.height() >> 8) & 0xFF});
    for (int y = 0; y < flat.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        for (int xb = 0; xb < widthBytes; ++xb) {
            int v = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = xb * 8 + bit;
                if (x < flat.width() && qGray(line[x]) < 128) v |= 0x80 >> bit;
            }
            b += char(v);
        }
    }
    return b;
}

QByteArray Generator::feed(int lines) { return bytes({ESC, 'd', std::clamp(lines, 0, 255)}); }

QByteArray Generator::cut() { return feed(5) + bytes({GS, 'V', 0}); }

}  // namespace EscPos
