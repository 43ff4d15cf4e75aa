#pragma once

#include "printing/code_page.h"
#include "printing/printer_station.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Our own ESC/POS generator, with fixed bytes so that tickets compare byte for byte. Style
// commands are sent only when they change the printer's state; texts are in the generator's
// code page, which every reset selects.
namespace EscPos {

enum class Align { left = 0, center = 1, right = 2 };

struct Style {
    bool bold = false;
    Align align = Align::left;
    int height = 1;  // 1 or 2
    int width = 1;

    bool operator==(const Style&) const = default;

    static Style title() { return {true, Align::center, 2, 2}; }
    static Style heading() { return {true, Align::center, 1, 1}; }
    static Style centred() { return {false, Align::center, 1, 1}; }
    static Style plain() { return {}; }
    static Style right() { return {false, Align::right, 1, 1}; }
    static Style boldLeft() { return {true, Align::left, 1, 1}; }
    static Style boldRight() { return {true, Align::right, 1, 1}; }
};

struct Column {
    QString text;
    int twelfths = 6;
    Style style;  // bold and alignment inside the column
};

inline constexpr int maxImageWidth = 384;
inline constexpr int maxImageHeight = 400;

// One byte a UTF-16 unit in the page, folded where the page lacks a character
// (CodePages::encode), so that a text's width is its length.
QByteArray encode(const QString& text, CodePage page = CodePages::standard);

class Generator {
public:
    explicit Generator(PaperSize paper, CodePage page = CodePages::standard);

    PaperSize paper() const { return paper_; }
    CodePage codePage() const { return page_; }
    int charsPerLine() const { return cpl_; }
    // The table its texts are encoded in.
    CodePage page() const { return page_; }

    // ESC @ then ESC t: the printer's state is back to left, not bold, 1x1, on the code page.
    QByteArray reset();
    // The text then LF; one too wide for the paper (at the style's width) is cut at words.
    QByteArray text(const QString& text, const Style& style = Style());
    // The line's width of dashes (blank: spaces) then LF, and linesAfter line feeds.
    QByteArray rule(bool blank = false, int linesAfter = 0);
    QByteArray row(const QList<Column>& columns);
    // The same row appended to out.
    void appendRow(QByteArray& out, const QList<Column>& columns);
    // Centred raster, black where luminance is below half, transparent as white; empty for an
    // empty image. Pictures over 384 x 400 are brought within those limits, each side alone.
    QByteArray image(const QImage& picture);
    QByteArray feed(int lines);
    QByteArray cut();

    // The column widths of a row in characters: twelfths of the line rounded down, the last the rest.
    QList<int> columnWidths(const QList<Column>& columns) const;
    // A cell's text cut at word boundaries into lines of at most width characters.
    static QStringList wrap(const QString& text, int width);

private:
    QByteArray apply(const Style& style);
    QByteArray setBold(bool bold);
    // The same, appended to out.
    void applyTo(QByteArray& out, const Style& style);
    void boldTo(QByteArray& out, bool bold);
    void widthsInto(const QList<Column>& columns, int* widths) const;

    PaperSize paper_;
    CodePage page_;
    int cpl_;
    Style state_;
};

}  // namespace EscPos
