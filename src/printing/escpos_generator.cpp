/*
 * Turns texts, columns and pictures into ESC/POS bytes, which the caller joins in the order they
 * are to print. state_ mirrors the style the printer is in: applyTo and boldTo compare against it,
 * send the difference and update it, so returned bytes that are dropped or reordered leave the two
 * out of step. Encoding gives one byte per QString unit, so widths are counted before it. A row is
 * written straight when its cells fit and is otherwise wrapped and printed line by line.
 */
#include "printing/escpos_generator.h"

#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>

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

// One byte per UTF-16 unit, in the page, written at p; the end of what was written.
char* encodeInto(char* p, const QString& text, CodePage page) {
    for (const QChar c : text) *p++ = c.unicode() < 0x80 ? char(c.unicode()) : CodePages::encode(page, c);
    return p;
}

// One byte per UTF-16 unit, written in place.
void appendEncoded(QByteArray& out, const QString& text, CodePage page) {
    const qsizetype at = out.size();
    out.resize(at + text.size());
    encodeInto(out.data() + at, text, page);
}

// The cell's text padded to its width for its alignment, encoded, in one growth of out.
void appendCell(QByteArray& out, const QString& text, int width, Align align, CodePage page) {
    // Text wider than its cell gets no padding and is written whole, so callers cut it first. Five
    // spare places centred give two before and three after.
    const int room = std::max(0, width - int(text.size()));
    const int before = align == Align::right ? room : align == Align::center ? room / 2 : 0;
    const qsizetype at = out.size();
    out.resize(at + room + text.size());
    char* p = std::fill_n(out.data() + at, before, ' ');
    p = encodeInto(p, text, page);
    std::fill_n(p, room - before, ' ');
}

// A text that wrapping would leave as it is: one line, single spaces, none at either end.
bool fitsAsIs(const QString& text, int width) {
    // Must agree with wrap(), which drops extra spaces: a text with two spaces in a row fails here
    // even when it is short enough.
    const qsizetype n = text.size();
    if (n > width) return false;
    if (n == 0) return true;
    const QChar* s = text.constData();
    if (s[0] == QLatin1Char(' ') || s[n - 1] == QLatin1Char(' ')) return false;
    for (qsizetype i = 1; i < n; ++i)
        if (s[i] == QLatin1Char(' ') && s[i - 1] == QLatin1Char(' ')) return false;
    return true;
}

}  // namespace

QByteArray encode(const QString& text, CodePage page) {
    QByteArray out;
    out.reserve(text.size());
    appendEncoded(out, text, page);
    return out;
}

// Sends nothing itself. state_ starts out plain, which is sure to hold for the printer only after
// reset(), so a ticket begins with that; otherwise bold left on by earlier output would go
// unnoticed.
Generator::Generator(PaperSize paper, CodePage page)
    : paper_(paper), page_(page), cpl_(PaperSizes::charsPerLine(paper)) {}

QByteArray Generator::reset() {
    state_ = Style();
    // ESC @ also takes the printer back to its own table.
    return bytes({ESC, '@', ESC, 't', CodePages::escPosNumber(page_)});
}

QByteArray Generator::setBold(bool bold) {
    QByteArray b;
    boldTo(b, bold);
    return b;
}

void Generator::boldTo(QByteArray& out, bool bold) {
    if (state_.bold == bold) return;
    state_.bold = bold;
    out.append(ESC).append('E').append(char(bold ? 1 : 0));
}

QByteArray Generator::apply(const Style& style) {
    QByteArray b;
    applyTo(b, style);
    return b;
}

void Generator::applyTo(QByteArray& out, const Style& style) {
    if (style.align != state_.align) out.append(ESC).append('a').append(char(int(style.align)));
    boldTo(out, style.bold);
    // Both sizes share one byte, width in the high half and height in the low, each less one: 2 by
    // 2 is 0x11. A change of either sends both.
    if (style.height != state_.height || style.width != state_.width)
        out.append(GS).append('!').append(char(((style.width - 1) << 4) | (style.height - 1)));
    state_ = style;
}

QByteArray Generator::text(const QString& t, const Style& style) {
    QByteArray b = apply(style);
    // Left to the printer, a long line breaks wherever the paper ends, mid-word.
    const int room = cpl_ / std::max(1, style.width);
    // A text that fits keeps its spaces as they are; a longer one goes through wrap(), which
    // reduces runs of spaces to one. At 48 characters a line, double width leaves room for 24.
    if (t.size() <= room) {
        appendEncoded(b, t, page_);
        b += LF;
        return b;
    }
    for (const QString& line : wrap(t, room)) {
        appendEncoded(b, line, page_);
        b += LF;
    }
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
    QList<int> widths(columns.size());
    widthsInto(columns, widths.data());
    return widths;
}

void Generator::widthsInto(const QList<Column>& columns, int* widths) const {
    int used = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // The last column ignores its twelfths and takes what rounding left: 32 characters at 5, 5
        // and 2 twelfths give 13, 13 and 6. Earlier columns that use up the line leave it 0.
        const int w = i + 1 == columns.size() ? cpl_ - used : cpl_ * columns[i].twelfths / 12;
        widths[i] = std::max(0, w);
        used += w;
    }
}

QStringList Generator::wrap(const QString& text, int width) {
    QStringList lines;
    if (width <= 0) return lines;
    QString current;
    for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // What was gathered goes out first to keep the order: at width 5, "ab abcdefg" gives "ab",
        // "abcde" and "fg", and "fg" can still be joined by the next word.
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
    // An empty or blank text gives one empty line, so it still takes up a line.
    if (!current.isEmpty() || lines.isEmpty()) lines << current;
    return lines;
}

QByteArray Generator::row(const QList<Column>& columns) {
    QByteArray b;
    b.reserve(cpl_ + 16);
    appendRow(b, columns);
    return b;
}

void Generator::appendRow(QByteArray& b, const QList<Column>& columns) {
    // Columns are aligned with spaces, so the printer itself must be at left and normal size; a
    // column's own height and width are not used.
    applyTo(b, Style::plain());
    // A row has a few columns: their widths on the stack.
    QVarLengthArray<int, 4> widths(columns.size());
    widthsInto(columns, widths.data());
    // Most rows are one line of texts that fit: written straight, without wrapping.
    bool oneLine = true;
    for (qsizetype i = 0; i < columns.size() && oneLine; ++i) oneLine = fitsAsIs(columns[i].text, widths[i]);
    if (oneLine) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const bool bold = columns[i].style.bold;
            if (bold) boldTo(b, true);
            appendCell(b, columns[i].text, widths[i], columns[i].style.align, page_);
            if (bold) boldTo(b, false);
        }
        b += LF;
        return;
    }
    QList<QStringList> cells;
    cells.reserve(columns.size());
    int height = 1;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        cells << (fitsAsIs(columns[i].text, widths[i]) ? QStringList{columns[i].text} : wrap(columns[i].text, widths[i]));
        height = std::max(height, int(cells.last().size()));
    }
    for (int line = 0; line < height; ++line) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const bool bold = columns[i].style.bold;
            if (bold) boldTo(b, true);
            // Cells shorter than the tallest are filled with blanks to their width, which keeps
            // the columns to their right in place.
            appendCell(b, line < cells[i].size() ? cells[i][line] : QString(), widths[i], columns[i].style.align, page_);
            if (bold) boldTo(b, false);
        }
        b += LF;
    }
}

QByteArray Generator::image(const QImage& picture) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return {};
    const bool opaque = !picture.hasAlphaChannel();
    QImage img = picture.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    const int w = std::min(img.width(), maxImageWidth);
    const int h = std::min(img.height(), maxImageHeight);
    if (w != img.width() || h != img.height()) img = img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Transparent parts print white; an opaque picture is already flat.
    QImage flat = img;
    if (!opaque) {
        flat = QImage(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, img);
    }
    const int widthBytes = (flat.width() + 7) / 8;
    QByteArray b = apply(Style::centred());
    b.reserve(b.size() + 8 + widthBytes * flat.height());
    // Width in bytes and height in dots, low byte first: 384 x 400 sends 48, 0 and 144, 1.
    b += bytes({GS, 'v', '0', 0, widthBytes & 0xFF, (widthBytes >> 8) & 0xFF, flat.height() & 0xFF, (flat.height() >> 8) & 0xFF});
    const int width = flat.width(), height = flat.height();
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        for (int xb = 0; xb < widthBytes; ++xb) {
            int v = 0;
            // A last byte only partly used keeps its other bits 0, which print white: 100 dots
            // take 13 bytes, the last with 4 dots.
            const int end = std::min(8, width - xb * 8);
            for (int bit = 0; bit < end; ++bit)
                if (qGray(line[xb * 8 + bit]) < 128) v |= 0x80 >> bit;
            b += char(v);
        }
    }
    return b;
}

// The count is one byte: without the clamp 300 would become 44.
QByteArray Generator::feed(int lines) { return bytes({ESC, 'd', std::clamp(lines, 0, 255)}); }

// The cutter sits beyond the print head, so the last lines are fed past it first.
QByteArray Generator::cut() { return feed(5) + bytes({GS, 'V', 0}); }

}  // namespace EscPos
