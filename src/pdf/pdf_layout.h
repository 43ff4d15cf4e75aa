#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

// The layout kit every PDF document is built with: a document is a tree of blocks laid out on
// flowing pages, built first and rendered to PDF bytes on demand. Sizes are in points.
namespace pdf {

inline constexpr double kMm = 72.0 / 25.4;

struct PageFormat {
    QSizeF size;
    QMarginsF margins;
    // The 80 mm roll: one page, as tall as its content plus the margins.
    bool roll = false;

    double contentWidth() const { return size.width() - margins.left() - margins.right(); }
    double contentHeight() const { return size.height() - margins.top() - margins.bottom(); }

    // A4 portrait, 595.28 x 841.89, with 2 cm margins unless told.
    static PageFormat a4(double margin = 20 * kMm);
    static PageFormat a4Landscape(double margin = 20 * kMm);
    static PageFormat roll80(double margin = 5 * kMm);
    bool operator==(const PageFormat& o) const = default;
};

// Helvetica, Times-Roman and Courier are drawn with their metric twins; Noto Sans for full
// Unicode.
enum class Face { Sans, Serif, Noto, Mono };

struct TextStyle {
    Face face = Face::Sans;
    double size = 12;
    bool bold = false;
    QColor color = Qt::black;
    double letterSpacing = 0;  // extra points between letters
    bool italic = false;       // the Sans and Noto faces ship an italic

    TextStyle withSpacing(double s) const { auto t = *this; t.letterSpacing = s; return t; }
    TextStyle withSize(double s) const { auto t = *this; t.size = s; return t; }
    TextStyle withBold(bool b = true) const { auto t = *this; t.bold = b; return t; }
    TextStyle withColor(QColor c) const { auto t = *this; t.color = c; return t; }
    TextStyle withFace(Face f) const { auto t = *this; t.face = f; return t; }
    TextStyle withItalic(bool i = true) const { auto t = *this; t.italic = i; return t; }
};

enum class Align { Left, Center, Right };

class Canvas;
struct LayoutContext;

// One piece of the flow that is never split across pages.
struct Slice {
    double height = 0;
    std::function<void(Canvas&, double x, double y)> paint;
    // Drawn first when this slice opens a page that its table continues on.
    std::shared_ptr<Slice> repeatHeader;
    // A flexible space in the flow: takes what is left of the page.
    bool fillsPage = false;
    // A piece kept whole that the flow may still break into these when it is taller than a page.
    std::shared_ptr<const std::vector<Slice>> parts;
};
using Slices = std::vector<Slice>;

class Block {
public:
    virtual ~Block() = default;
    // The widest this block would be given maxWidth (fixed sizes, longest line of a text).
    virtual double naturalWidth(LayoutContext& ctx, double maxWidth) const { (void)ctx; return maxWidth; }
    // The slices of the block laid out at width; a block that must stay whole gives one.
    virtual Slices layout(LayoutContext& ctx, double width) const = 0;
    // Width share inside a row for a flexible space (0 for every other block).
    virtual double flex() const { return 0; }
};
using BlockPtr = std::shared_ptr<const Block>;

// ---- Blocks

// Wrapping text; line breaks in the text are kept.
BlockPtr text(QString text, TextStyle style = {}, Align align = Align::Left);
// One run of a rich paragraph: its text in its own style.
struct TextRun {
    QString text;
    TextStyle style;
};
// Runs drawn one after another on shared lines and wrapped as one text (line breaks in a run
// are kept). Each line is lineSpacing times base's size tall, its extra room split above and
// below the glyphs; base gives the alignment's measures and an empty paragraph's line.
BlockPtr richText(std::vector<TextRun> runs, TextStyle base, double lineSpacing = 1.0, Align align = Align::Left);
// Children one under the other; in the flow each child may break across pages.
BlockPtr column(std::vector<BlockPtr> children, Align cross = Align::Left, double spacing = 0);

struct RowItem {
    BlockPtr block;
    double share = 0;   // a share of the width left after fixed items (0: not shared)
    double width = -1;  // a fixed width (-1: its natural width, when share is 0)
};
enum class VAlign { Top, Center, Bottom };
BlockPtr row(std::vector<RowItem> items, VAlign valign = VAlign::Top, double spacing = 0);

// Items at their natural widths side by side, going on to a further line when the width runs
// out; each line as tall as its tallest item.
BlockPtr wrap(std::vector<BlockPtr> items, double spacing = 0, double lineSpacing = 0);

struct TableColumn {
    double share = 1;
    Align align = Align::Left;
    // The heading's own alignment; none: the column's.
    std::optional<Align> headerAlign = std::nullopt;
    // A fixed width in points; -1: a share of what the fixed and fitted columns leave.
    double width = -1;
    // As wide as its widest cell, padding included; its share is then not used.
    bool fitContent = false;
};
// One kind of line of a table's rules; none drawn when its width is 0.
struct RuleLine {
    double width = 0;
    QColor color = Qt::black;
};
// Rules drawn edge by edge, in place of the full grid: the table's top and bottom edges, the
// lines between rows (the heading's included) and the left, right and inner column lines.
struct TableRules {
    RuleLine outer;
    RuleLine rows;
    RuleLine columns;
};
struct TableStyle {
    TextStyle header = TextStyle{}.withBold();
    TextStyle cell;
    QColor headerFill = Qt::transparent;
    double padding = 4;
    // Each side's own padding in place of padding, for the data cells and the heading's.
    std::optional<QMarginsF> cellPadding;
    std::optional<QMarginsF> headerPadding;
    // A full grid of lines in this colour and width (no grid when width is 0).
    QColor gridColor = Qt::black;
    double gridWidth = 0;
    // Edge by edge instead of the grid.
    std::optional<TableRules> rules;
    bool repeatHeader = true;
    // Every second data row (the second, the fourth...) on this fill.
    QColor stripeFill = Qt::transparent;
    // A data row's own fill (rows from 0), over the stripes; an invalid colour keeps theirs.
    std::function<QColor(int row)> rowFill;
    // A data cell in bold (a total row: every cell of the row).
    std::function<bool(int row, int column)> cellBold;
    // A data cell's own text colour (row and column from 0); an invalid colour keeps the cell style's.
    std::function<QColor(int row, int column)> cellColor;
};
BlockPtr table(std::vector<TableColumn> columns, QStringList header, std::vector<QStringList> rows,
               TableStyle style = {});

// PNG (or any decodable) bytes scaled to fit width x height without distortion, centred in it.
// Bytes that do not decode draw nothing.
BlockPtr image(QByteArray bytes, double width, double height);
BlockPtr image(QImage image, double width, double height);
// Vector Code 128 bars of width x barHeight, the text under them when asked; nothing is drawn
// for a text the symbol cannot carry.
BlockPtr barcode128(QString text, double width, double barHeight, bool withText = true, double textSize = 9);
// The same symbol height tall in all, its text line (in face, at a fifth of height) inside it,
// under bars that take what the line leaves.
BlockPtr barcode128Symbol(QString text, double width, double height, Face face = Face::Mono);
// A horizontal line across the width.
BlockPtr rule(double thickness = 0.5, QColor color = Qt::black);
// A vertical line of the given height, as wide as its thickness.
BlockPtr vrule(double height, double thickness = 0.5, QColor color = Qt::black);
// A filled bar of the given height across the width.
BlockPtr bar(double height, QColor color);
struct BoxStyle {
    QColor border = Qt::transparent;
    double borderWidth = 0;
    QColor fill = Qt::transparent;
    double radius = 0;
    double padding = 0;
};
BlockPtr box(BlockPtr child, BoxStyle style);
BlockPtr space(double height);
// Takes the free width in a row, what is left of the page in the flow.
BlockPtr flexSpace(double flex = 1);
// The child at a width of fraction of the width available, placed by align.
BlockPtr aligned(BlockPtr child, Align align, double widthFraction = -1);
// The child with extra room around it.
BlockPtr padded(BlockPtr child, QMarginsF padding);
// The child kept on one page: when it does not fit in what is left of a page it starts the next
// one. A child taller than a whole page still breaks where it can.
BlockPtr together(BlockPtr child);
// The child in a slice exactly height tall, placed by valign: a page's content height gives
// one child per page.
BlockPtr fixedHeight(BlockPtr child, double height, VAlign valign = VAlign::Center);

// ---- Document

// "Page n / total" at the foot of every page; the flow keeps clear of it and of the space above it.
struct PageNumbers {
    TextStyle style;
    Align align = Align::Right;
    double spaceAbove = 0;
    // The document's own words: %1 the page, %2 the count.
    QString format = QStringLiteral("Page %1 / %2");
    // A text at the foot's other end (the left one unless the numbers are on the left), on the
    // same line.
    QString companion;
};

class Document {
public:
    explicit Document(PageFormat format = PageFormat::a4(), int maxPages = 1000);
    void add(BlockPtr block);
    const PageFormat& format() const { return format_; }
    // Not on the 80 mm roll, which is one page.
    void setPageNumbers(PageNumbers numbers) { pageNumbers_ = numbers; }
    int maxPages() const { return maxPages_; }
    // The document's name and number, as a viewer shows it in its title bar.
    void setTitle(QString title) { title_ = std::move(title); }
    const QString& title() const { return title_; }

    // The PDF bytes; throws dorvik::Error "invalid-argument" when the content needs more than
    // maxPages pages.
    QByteArray render() const;
    // Pages the content takes; the same flow as render().
    int pageCount() const;

private:
    PageFormat format_;
    int maxPages_;
    std::optional<PageNumbers> pageNumbers_;
    std::vector<BlockPtr> blocks_;
    QString title_;
};

}  // namespace pdf
