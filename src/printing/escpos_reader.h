#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Reads what the ticket kit sends (ESC @, ESC t, ESC a, ESC E, GS !, LF, ESC d, GS V, GS v 0) the
// way a printer of a given width would, into a text and a picture. Texts are read in the code page
// the stream selects, PC437 (the printer's own) before any ESC t and after each ESC @; a byte the
// page leaves undefined reads as U+FFFD. Other bytes show as hex ("<1b 52>").
namespace EscPosReader {

struct Segment {
    QString text;
    bool bold = false;
    int width = 1;   // 1..8 times the normal width
    int height = 1;  // 1..8 times the normal height
};

struct Line {
    enum class Kind { text, image, cut };
    Kind kind = Kind::text;
    int align = 0;  // 0 left, 1 centre, 2 right
    QList<Segment> segments;
    QImage raster;  // images: one bit per dot, black set
    bool overflowed = false;  // its text ran past the paper's width, and the printer broke it there
};

// Font A: 12 x 24 dots a character.
inline constexpr int charWidth = 12;
inline constexpr int charHeight = 24;

QList<Line> parse(const QByteArray& bytes, int dotsPerLine);
// One text line per printed line, aligned within the paper's characters per line (a double-width
// character takes two); "[image WxH]" and "[cut]" stand for pictures and cuts.
QString renderText(const QList<Line>& lines, int dotsPerLine);
// Needs a GUI application for its font.
QImage renderImage(const QList<Line>& lines, int dotsPerLine);

}  // namespace EscPosReader
