/*
 * Replays a printer's byte stream into lines, then draws those lines as text or as a picture.
 * Parser::run calls step() until at_ reaches the end, and each branch moves at_ past what it read.
 * Characters gather in current_ with the style held in state_, and flush() moves that line to out_
 * on a line feed, a feed command, a cut, a raster or a full line. Both renderers take the finished
 * list and align it by their own dotsPerLine, which should match the one given to parse().
 */
#include "printing/escpos_reader.h"

#include "printing/code_page.h"

#include <QFont>
#include <QPainter>

namespace EscPosReader {

namespace {

struct State {
    int align = 0;
    bool bold = false;
    int width = 1;
    int height = 1;
    EscPos::CodePage page = EscPos::CodePage::pc437;  // a printer's own, until ESC t
};

class Parser {
public:
    // b_ is a reference, so the bytes must outlive the parser; 576 dots give 48 characters a line.
    Parser(const QByteArray& b, int dots) : b_(b), cpl_(std::max(1, dots / charWidth)) {}

    QList<Line> run() {
        while (at_ < b_.size()) step();
        if (!current_.segments.isEmpty()) flush();
        return out_;
    }

private:
    // -1 past the end cannot be mistaken for a byte, so a command cut short fails its >= 0 checks
    // and is shown as hex.
    int byte(qsizetype i) const { return i < b_.size() ? quint8(b_.at(i)) : -1; }

    void hex(qsizetype from, qsizetype count) {
        QStringList parts;
        for (qsizetype i = from; i < from + count && i < b_.size(); ++i)
            parts << QStringLiteral("%1").arg(quint8(b_.at(i)), 2, 16, QLatin1Char('0'));
        append(QLatin1Char('<') + parts.join(QLatin1Char(' ')) + QLatin1Char('>'));
        at_ = std::min<qsizetype>(from + count, b_.size());
    }

    void step() {
        const int c = byte(at_);
        if (c == 0x0A) {
            flush();
            ++at_;
        } else if (c == 0x1B) {
            escape();
        } else if (c == 0x1D) {
            groupSeparator();
        } else if (c >= 0x20) {
            const QChar ch = EscPos::CodePages::decode(state_.page, quint8(c));
            append(QString(ch.isNull() ? QChar(QChar::ReplacementCharacter) : ch));
            ++at_;
        } else {
            hex(at_, 1);
        }
    }

    void escape() {
        const int cmd = byte(at_ + 1);
        if (cmd == '@') {
            state_ = State();
            at_ += 2;
        } else if (cmd == 'a' && byte(at_ + 2) >= 0) {
            const int n = byte(at_ + 2);
            // Both the number and its ASCII digit are accepted: 1 and '1' (49) centre.
            state_.align = (n >= '0' ? n - '0' : n) % 3;
            if (current_.segments.isEmpty()) current_.align = state_.align;
            at_ += 3;
        } else if (cmd == 'E' && byte(at_ + 2) >= 0) {
            state_.bold = byte(at_ + 2) & 1;
            at_ += 3;
        } else if (cmd == 't' && byte(at_ + 2) >= 0 && EscPos::CodePages::fromEscPosNumber(byte(at_ + 2))) {
            state_.page = *EscPos::CodePages::fromEscPosNumber(byte(at_ + 2));
            at_ += 3;
        } else if (cmd == 'd' && byte(at_ + 2) >= 0) {
            int n = byte(at_ + 2);
            if (!current_.segments.isEmpty()) {
                // The first feed ends the line in progress: text then ESC d 3 gives that line and
                // two empty ones.
                flush();
                --n;
            }
            for (int i = 0; i < n; ++i) flush();
            at_ += 3;
        } else {
            // Unknown commands give up two bytes only, since their length is not known, and what
            // follows is read as ordinary input: ESC t 5, if 5 is no known table, shows "<1b
            // 74><05>".
            hex(at_, cmd < 0 ? 1 : 2);
        }
    }

    void groupSeparator() {
        const int cmd = byte(at_ + 1);
        if (cmd == '!' && byte(at_ + 2) >= 0) {
            const int n = byte(at_ + 2);
            state_.width = ((n >> 4) & 0x07) + 1;
            state_.height = (n & 0x07) + 1;
            at_ += 3;
        } else if (cmd == 'V' && byte(at_ + 2) >= 0) {
            const int m = byte(at_ + 2);
            if (!current_.segments.isEmpty()) flush();
            Line cut;
            cut.kind = Line::Kind::cut;
            out_.append(cut);
            // 65 and 66 carry one more byte, a feed amount, which is skipped.
            at_ += (m == 65 || m == 66) ? 4 : 3;
        } else if (cmd == 'v' && byte(at_ + 2) == '0' && byte(at_ + 7) >= 0) {
            raster();
        } else {
            hex(at_, cmd < 0 ? 1 : 2);
        }
    }

    void raster() {
        const int widthBytes = byte(at_ + 4) + 256 * byte(at_ + 5);
        const int rows = byte(at_ + 6) + 256 * byte(at_ + 7);
        const qsizetype start = at_ + 8;
        // A size of zero, or more dots than the stream holds, shows the header as hex and reads on
        // behind it. The product is taken as qsizetype because 65535 x 65535 does not fit an int.
        if (widthBytes <= 0 || rows <= 0 || start + qsizetype(widthBytes) * rows > b_.size()) {
            hex(at_, 8);
            return;
        }
        if (!current_.segments.isEmpty()) flush();
        QImage img(widthBytes * 8, rows, QImage::Format_Mono);
        img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Copied row by row because QImage pads each scan line to 4 bytes while the stream does
        // not: 13 bytes of data sit in a 16-byte line.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < widthBytes; ++x) img.scanLine(y)[x] = uchar(b_.at(start + qsizetype(y) * widthBytes + x));
        Line line;
        line.kind = Line::Kind::image;
        line.align = state_.align;
        line.raster = img;
        out_.append(line);
        current_.align = state_.align;
        at_ = start + qsizetype(widthBytes) * rows;
    }

    int columns() const {
        int n = 0;
        for (const Segment& s : current_.segments) n += int(s.text.size()) * s.width;
        return n;
    }

    void append(const QString& text) {
        for (const QChar ch : text) {
            // The break comes before the character that would not fit, and the mark goes on the
            // line that ended: 33 characters on a 32-column line give 32 marked and 1 unmarked. A
            // character wider than the paper still prints, alone on its line.
            if (columns() + state_.width > cpl_ && !current_.segments.isEmpty()) {
                current_.overflowed = true;
                flush();
            }
            if (current_.segments.isEmpty()) current_.align = state_.align;
            if (current_.segments.isEmpty() || current_.segments.last().bold != state_.bold ||
                current_.segments.last().width != state_.width || current_.segments.last().height != state_.height)
                current_.segments.append({QString(), state_.bold, state_.width, state_.height});
            current_.segments.last().text.append(ch);
        }
    }

    void flush() {
        out_.append(current_);
        current_ = Line();
        current_.align = state_.align;
    }

    const QByteArray& b_;
    const int cpl_;
    qsizetype at_ = 0;
    State state_;
    Line current_;
    QList<Line> out_;
};

int lineHeight(const Line& line) {
    if (line.kind == Line::Kind::image) return line.raster.height();
    if (line.kind == Line::Kind::cut) return charHeight;
    int h = 1;
    // The tallest segment sets the height, and a line without segments gets 24 dots as a blank.
    for (const Segment& s : line.segments) h = std::max(h, s.height);
    return h * charHeight;
}

}  // namespace

QList<Line> parse(const QByteArray& bytes, int dotsPerLine) { return Parser(bytes, dotsPerLine).run(); }

QString renderText(const QList<Line>& lines, int dotsPerLine) {
    const int cpl = std::max(1, dotsPerLine / charWidth);
    QStringList out;
    for (const Line& line : lines) {
        QString text;
        int cols = 0;
        if (line.kind == Line::Kind::cut) {
            text = QStringLiteral("[cut]");
            cols = int(text.size());
        } else if (line.kind == Line::Kind::image) {
            text = QStringLiteral("[image %1x%2]").arg(line.raster.width()).arg(line.raster.height());
            cols = int(text.size());
        } else {
            for (const Segment& s : line.segments) {
                text += s.text;
                cols += int(s.text.size()) * s.width;
            }
        }
        const int room = std::max(0, cpl - cols);
        // Padding counts printed columns, not letters: a double-width title of 10 takes 20 of 48,
        // so 14 spaces go before it when centred.
        const int pad = line.align == 1 ? room / 2 : line.align == 2 ? room : 0;
        QString printed = QString(pad, QLatin1Char(' ')) + text;
        while (printed.endsWith(QLatin1Char(' '))) printed.chop(1);
        out << printed;
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QImage renderImage(const QList<Line>& lines, int dotsPerLine) {
    int height = 0;
    for (const Line& line : lines) height += lineHeight(line);
    // An image of height 0 would be null and could not be painted on, so an empty list gives one
    // white row.
    QImage img(dotsPerLine, std::max(1, height), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(20);
    int y = 0;
    for (const Line& line : lines) {
        const int h = lineHeight(line);
        if (line.kind == Line::Kind::cut) {
            p.setPen(QPen(Qt::gray, 2, Qt::DashLine));
            p.drawLine(0, y + h / 2, dotsPerLine, y + h / 2);
        } else if (line.kind == Line::Kind::image) {
            const int room = std::max(0, dotsPerLine - line.raster.width());
            const int x = line.align == 1 ? room / 2 : line.align == 2 ? room : 0;
            p.drawImage(x, y, line.raster);
        } else {
            int cols = 0;
            for (const Segment& s : line.segments) cols += int(s.text.size()) * s.width * charWidth;
            const int room = std::max(0, dotsPerLine - cols);
            int x = line.align == 1 ? room / 2 : line.align == 2 ? room : 0;
            p.setPen(Qt::black);
            for (const Segment& s : line.segments) {
                font.setBold(s.bold);
                p.setFont(font);
                for (const QChar ch : s.text) {
                    p.save();
                    // Characters stand on the bottom of the line: beside a double-height one, a
                    // normal one starts 24 dots lower. Moving before scaling keeps the offset in
                    // plain dots.
                    p.translate(x, y + h - s.height * charHeight);
                    p.scale(s.width, s.height);
                    // Each character gets its own cell, so the font's advance cannot shift the
                    // columns.
                    p.drawText(QRect(0, 0, charWidth, charHeight), Qt::AlignCenter, QString(ch));
                    p.restore();
                    x += charWidth * s.width;
                }
            }
        }
        y += h;
    }
    p.end();
    return img;
}

}  // namespace EscPosReader
