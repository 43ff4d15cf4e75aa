/*
 * Lays out small documents with pdf::Document, renders them to PDF bytes and reads the finished
 * file back with the Poppler tools: page sizes, text, the box of each word, embedded fonts and
 * pixels. Expected positions are worked out in points from the top left corner, with y growing
 * downwards, for an A4 page of 595.28 by 841.89. Pages are rasterised at 72 dpi, so one pixel is
 * one point and a word's box can be used directly to choose the pixels to look at. Small
 * tolerances absorb rounding and the shapes of letters.
 */
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_layout.h"
#include "support/poppler.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdf;

namespace {
QStringList numbered(int n, const QString& prefix) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << prefix + QString::number(i);
    return out;
}

// The number in the first cell makes each row recognisable; tests look for "Article" and that
// number to see on which page a row landed and how low it reaches.
std::vector<QStringList> tableRows(int n) {
    std::vector<QStringList> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({QStringLiteral("Article %1").arg(i), QString::number(i), QStringLiteral("1 000 FG")});
    return rows;
}
}  // namespace

TEST(PdfLayout, A4PagesKeepTheirSizeInBothOrientationsAndTheRollFitsItsContent) {
    for (const auto& [format, size] : {std::pair{PageFormat::a4(), QSizeF(595.28, 841.89)},
                                       std::pair{PageFormat::a4Landscape(), QSizeF(841.89, 595.28)}}) {
        Document doc(format);
        doc.add(text(QStringLiteral("Bonjour")));
        const poppler::Info info = poppler::info(doc.render());
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.pageSize.width(), size.width(), 0.01);
        EXPECT_NEAR(info.pageSize.height(), size.height(), 0.01);
    }
    // A roll has a fixed width, 80 mm or 226.77 points, and no fixed height. One line must stay
    // under 60 points, while 40 lines must grow the same single page past 480 instead of starting
    // another.
    Document shortRoll(PageFormat::roll80());
    shortRoll.add(text(QStringLiteral("Ticket")));
    Document longRoll(PageFormat::roll80());
    for (int i = 0; i < 40; ++i) longRoll.add(text(QStringLiteral("Ligne %1").arg(i)));
    const poppler::Info a = poppler::info(shortRoll.render());
    const poppler::Info b = poppler::info(longRoll.render());
    EXPECT_EQ(b.pages, 1);
    EXPECT_NEAR(a.pageSize.width(), 226.77, 0.05);
    EXPECT_LT(a.pageSize.height(), 60);
    EXPECT_GT(b.pageSize.height(), 40 * 12);
}

TEST(PdfLayout, TextWrapsWithinTheWidthAndKeepsItsLineBreaks) {
    Document doc;
    // A quarter of the text width is about 120 points, too narrow for the sentence at size 10, so
    // it has to break. The first three words still fit on one line.
    doc.add(aligned(text(QStringLiteral("un deux trois quatre cinq six sept huit neuf dix onze douze treize"),
                         TextStyle{}.withSize(10)),
                    Align::Left, 0.25));
    doc.add(text(QStringLiteral("premier\nsecond"), TextStyle{}.withBold()));
    const QString out = poppler::text(doc.render(), false);
    EXPECT_TRUE(out.contains(QStringLiteral("un deux trois"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("un deux trois quatre cinq six sept huit neuf dix onze douze")));
    EXPECT_TRUE(out.contains(QStringLiteral("premier\nsecond"))) << out.toStdString();
}

TEST(PdfLayout, RowsShareTheWidthAndAlignTheirColumns) {
    Document doc;
    doc.add(row({{text(QStringLiteral("GAUCHE")), 1}, {text(QStringLiteral("DROITE"), {}, Align::Right), 1}}));
    // The first cell has share 0 and a fixed 100 points, B takes its natural width, and the
    // flexible space swallows the rest, which pushes B against the right margin.
    doc.add(row({{text(QStringLiteral("A")), 0, 100}, {flexSpace()}, {text(QStringLiteral("B"))}}));
    doc.add(text(QStringLiteral("centre"), {}, Align::Center));
    // The block is right-aligned as a box 0.4 of the text width, while the text inside it stays
    // left-aligned. The word therefore starts at the left edge of that box: 538.59 - 0.4 * 481.9 =
    // 345.83.
    doc.add(aligned(text(QStringLiteral("tiers")), Align::Right, 0.4));
    const auto words = poppler::words(doc.render());
    // 56.69 points are 20 mm, the margin on both sides of a document created without a format.
    const double left = 56.69, right = 595.28 - 56.69;
    EXPECT_NEAR(poppler::word(words, QStringLiteral("GAUCHE")).box.left(), left, 0.5);
    EXPECT_NEAR(poppler::word(words, QStringLiteral("DROITE")).box.right(), right, 0.5);
    EXPECT_NEAR(poppler::word(words, QStringLiteral("B")).box.right(), right, 0.5);
    EXPECT_NEAR(poppler::word(words, QStringLiteral("centre")).box.center().x(), 595.28 / 2, 0.5);
    EXPECT_NEAR(poppler::word(words, QStringLiteral("tiers")).box.left(), right - 0.4 * (right - left), 0.5);
    // Blocks added later lie lower on the page; half a point is allowed for boxes that touch.
    EXPECT_GT(poppler::word(words, QStringLiteral("A")).box.top(), poppler::word(words, QStringLiteral("GAUCHE")).box.bottom() - 0.5);
}

TEST(PdfLayout, LongTableRepeatsItsHeaderOnEveryContinuationPageUnlessTold) {
    const std::vector<TableColumn> columns{{4, Align::Left}, {1, Align::Right}, {2, Align::Right}};
    const QStringList header{QStringLiteral("Désignation"), QStringLiteral("Qté"), QStringLiteral("Prix")};
    for (bool repeat : {true, false}) {
        TableStyle style;
        style.repeatHeader = repeat;
        style.headerFill = QColor(224, 224, 224);
        // The two rounds also differ in the grid, so breaking across pages is tried both with and
        // without grid lines.
        style.gridWidth = repeat ? 0 : 0.5;
        Document doc;
        doc.add(text(QStringLiteral("Titre")));
        doc.add(table(columns, header, tableRows(120), style));
        const QByteArray bytes = doc.render();
        const int pages = poppler::info(bytes).pages;
        ASSERT_GE(pages, 3);
        // The count kept by the document must agree with the number of pages in the file it
        // produced.
        EXPECT_EQ(doc.pageCount(), pages);
        // Starts at page 2, since the first page shows the header in both rounds and would prove
        // nothing.
        for (int p = 2; p <= pages; ++p) {
            const QString page = poppler::pageText(bytes, p);
            EXPECT_EQ(page.contains(QStringLiteral("Désignation")), repeat) << "page " << p;
        }
        // Every row lands once, none lost at a break.
        const QString all = poppler::text(bytes);
        // The blank after the number keeps "Article 1" from also counting 11 or 119. The sample
        // takes both ends of the table and a few neighbouring rows from within it.
        for (int i : {1, 45, 46, 47, 119, 120})
            EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("Article %1 ").arg(i))), 1) << i;
    }
}

TEST(PdfLayout, PageNumbersFootEveryPageAndTheFlowKeepsClearOfThem) {
    Document doc(PageFormat::a4Landscape(20));
    // The last value is the space kept free between the flow and the page number, 28.35 points or
    // 10 mm; the check on the lowest row below allows for it with 28.
    doc.setPageNumbers({TextStyle{}.withSize(8), Align::Right, 28.35});
    doc.add(table({{1, Align::Left}, {1, Align::Right}}, {QStringLiteral("Nom"), QStringLiteral("Qté")}, tableRows(150)));
    const QByteArray bytes = doc.render();
    const int pages = poppler::info(bytes).pages;
    ASSERT_GE(pages, 3);
    EXPECT_EQ(doc.pageCount(), pages);
    const auto words = poppler::words(bytes);
    for (int p = 1; p <= pages; ++p) {
        // Even page 1 shows the total, which is known only after the last page has been laid out.
        EXPECT_TRUE(poppler::squeeze(poppler::pageText(bytes, p)).contains(QStringLiteral("Page %1 / %2").arg(p).arg(pages))) << p;
        double footerTop = 0, lowestRow = 0, footerRight = 0;
        for (const poppler::Word& w : words) {
            if (w.page != p) continue;
            if (w.text == QStringLiteral("Page")) footerTop = w.box.top();
            else if (w.text.startsWith(QStringLiteral("Article"))) lowestRow = std::max(lowestRow, w.box.bottom());
            // Row numbers can have the same digits as the page total, so the rightmost such word
            // on the page is taken as the one in the footer.
            if (w.text == QString::number(pages)) footerRight = std::max(footerRight, w.box.right());
        }
        // Right-aligned at the foot, at least the space above it clear of the table.
        EXPECT_NEAR(footerRight, 841.89 - 20, 0.5) << p;
        // The number sits within the last 12 points above the bottom margin of 20, so its top lies
        // below 563.28.
        EXPECT_GT(footerTop, 595.28 - 20 - 12) << p;
        EXPECT_LT(lowestRow, footerTop - 28) << p;
    }
}

TEST(PdfLayout, TableStripesFitsAndColoursItsCells) {
    TableStyle style;
    style.stripeFill = QColor(0xF5, 0xF5, 0xF5);
    // Rows are counted from 0 without the header, so row 1 with column 0 is the cell holding "2".
    // An invalid QColor leaves the usual text colour.
    style.cellColor = [](int row, int column) { return row == 1 && column == 0 ? QColor(Qt::red) : QColor(); };
    // Three ways to size a column are mixed here: a fixed 22 points, shares of 2 and 1, and below
    // them a column fitted to its content. Fixed and fitted widths are taken off first, and the
    // shares divide what is left.
    std::vector<TableColumn> columns{{0, Align::Center, std::nullopt, 22}, {2, Align::Left, Align::Center}, {1, Align::Right}};
    columns.push_back({0, Align::Left, std::nullopt, -1, true});
    Document doc;
    doc.add(table(columns, {QStringLiteral("#"), QStringLiteral("Nom"), QStringLiteral("Prix"), QStringLiteral("Quantité")},
                  {{QStringLiteral("1"), QStringLiteral("Riz"), QStringLiteral("10"), QStringLiteral("3")},
                   {QStringLiteral("2"), QStringLiteral("Huile"), QStringLiteral("20"), QStringLiteral("12345")}},
                  style));
    const QByteArray bytes = doc.render();
    const auto words = poppler::words(bytes);
    const double left = 56.69, right = 595.28 - 56.69;
    // The fitted column is as wide as its widest cell plus padding, at the right edge.
    const poppler::Word qte = poppler::word(words, QStringLiteral("Quantité"));
    // With 4 points of padding on each side, the fitted column is the width of "Quantité" plus 8,
    // because the heading is wider than "12345".
    EXPECT_NEAR(qte.box.left(), right - 4 - qte.box.width(), 1.5);
    // The heading of a left-aligned column is centred over the column; the fixed one is 22 wide.
    const double nameLeft = left + 22, nameRight = left + 22 + (right - left - 22 - (qte.box.width() + 8)) * 2 / 3;
    // The name column starts at 56.69 + 22 = 78.69 and gets two thirds of what the fixed and the
    // fitted column leave. Its heading is centred there while "Riz" keeps to the left padding.
    EXPECT_NEAR(poppler::word(words, QStringLiteral("Nom")).box.center().x(), (nameLeft + nameRight) / 2, 1);
    EXPECT_NEAR(poppler::word(words, QStringLiteral("Riz")).box.left(), nameLeft + 4, 0.5);
    QTemporaryDir dir;
    const QStringList png = poppler::toPng(bytes, dir.filePath(QStringLiteral("t")), 72);
    ASSERT_EQ(png.size(), 1);
    const QImage page(png.front());
    // Colours are read 6 points to the right of a word, which is still inside its cell but clear
    // of the letters.
    const poppler::Word huile = poppler::word(words, QStringLiteral("Huile"));
    // The second data row lies on the stripe, the first does not; its first cell is red.
    EXPECT_EQ(page.pixelColor(int(huile.box.right() + 6), int(huile.box.center().y())), QColor(0xF5, 0xF5, 0xF5));
    const poppler::Word riz = poppler::word(words, QStringLiteral("Riz"));
    EXPECT_EQ(page.pixelColor(int(riz.box.right() + 6), int(riz.box.center().y())), QColor(Qt::white));
    // Smoothed edges blend the letter with its background, so the whole box of the "2" is searched
    // for one clearly red pixel instead of testing a fixed spot.
    bool red = false;
    const poppler::Word two = poppler::word(words, QStringLiteral("2"));
    for (int x = int(two.box.left()); x <= int(two.box.right()) + 1 && !red; ++x)
        for (int y = int(two.box.top()); y <= int(two.box.bottom()) && !red; ++y) {
            const QColor c = page.pixelColor(x, y);
            red = c.red() > 180 && c.green() < 120 && c.blue() < 120;
        }
    EXPECT_TRUE(red);
}

TEST(PdfLayout, ItalicTextEmbedsTheItalicFace) {
    Document doc;
    doc.add(text(QStringLiteral("Aucune donnée"), TextStyle{}.withItalic()));
    doc.add(text(QStringLiteral("droit")));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("italic.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(doc.render());
    // pdffonts reads the file from disk, so the bytes must be flushed by closing before it is
    // started.
    file.close();
    const QString fonts = QString::fromUtf8(poppler::run(QStringLiteral("pdffonts"), {file.fileName()}));
    EXPECT_TRUE(fonts.contains(QStringLiteral("Italic"))) << fonts.toStdString();
    // The blank after the name matters: it matches the upright face alone, where
    // "LiberationSans-Italic" would also satisfy a search without it.
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans "))) << fonts.toStdString();
}

TEST(PdfLayout, ContentBeyondThePageLimitIsRefused) {
    // The second argument is the page limit. The 200 lines need more than two pages, and the
    // refusal comes from render(), since the pages are counted only when the content is laid out.
    Document doc(PageFormat::a4(), 2);
    doc.add(column([] {
        std::vector<BlockPtr> lines;
        for (const QString& s : numbered(200, QStringLiteral("ligne "))) lines.push_back(text(s));
        return lines;
    }()));
    EXPECT_THROW(doc.render(), std::exception);
    // The same limit with content that fits must not throw, so the refusal depends on the content
    // and not on the limit being set.
    Document fits(PageFormat::a4(), 2);
    fits.add(text(QStringLiteral("court")));
    EXPECT_NO_THROW(fits.render());
}

TEST(PdfLayout, BarcodeImagesBoxesAndSpacesDraw) {
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    Document doc;
    doc.add(aligned(barcode128(QStringLiteral("CMD-0042"), 200, 20), Align::Center));
    doc.add(barcode128(QStringLiteral("é non ASCII"), 200, 20));  // nothing drawn, nothing fails
    doc.add(space(10));
    doc.add(box(text(QStringLiteral("Encadré")), BoxStyle{QColor(158, 158, 158), 1, QColor(250, 250, 250), 6, 10}));
    doc.add(image(red, 60, 60));
    // Bytes that cannot be decoded must not stop the rendering; the blocks after it are still
    // checked below.
    doc.add(image(QByteArray("not an image"), 60, 60));
    doc.add(rule());
    doc.add(bar(1, QColor(189, 189, 189)));
    doc.add(flexSpace());
    doc.add(text(QStringLiteral("Pied de page")));
    const QByteArray bytes = doc.render();
    const auto words = poppler::words(bytes);
    // The code is also printed as readable text, centred with the bars in the middle of the page.
    EXPECT_NEAR(poppler::word(words, QStringLiteral("CMD-0042")).box.center().x(), 595.28 / 2, 0.5);
    // The border of 1 and the padding of 10 make the 11 points between the margin and the text.
    EXPECT_NEAR(poppler::word(words, QStringLiteral("Encadré")).box.left(), 56.69 + 11, 0.5);  // border and padding
    // The flexible space may use up the rest of the page but must not push the last line onto a
    // second one.
    EXPECT_EQ(poppler::info(bytes).pages, 1);
    // The flexible space puts the last line at the foot of the page.
    EXPECT_NEAR(poppler::word(words, QStringLiteral("Pied")).box.bottom(), 841.89 - 56.69, 1);
}

TEST(PdfFontTheme, LoadsNotoOnceAndDrawsFullUnicode) {
    const FontTheme theme = PdfFontTheme::load();
    EXPECT_EQ(theme.base.face, Face::Noto);
    EXPECT_TRUE(theme.bold.bold);
    // Loading again must be harmless, because each caller may ask for the theme without knowing
    // whether another already did.
    EXPECT_NO_THROW(PdfFontTheme::load());
    Document doc(PdfFontTheme::pageTheme(30, PageFormat::a4()));
    doc.add(text(QStringLiteral("Contrat de bail — Conakry, 1 250 000 GNF · Ünïcødé"), theme.base));
    // Getting the letters back as text shows that the file maps its glyphs to Unicode, which
    // drawing the right shapes alone would not prove.
    EXPECT_TRUE(poppler::text(doc.render()).contains(QStringLiteral("Ünïcødé")));
    EXPECT_EQ(PdfFontTheme::pageTheme(30, PageFormat::a4()).margins, QMarginsF(30, 30, 30, 30));
}

namespace {
// The darkest grey of a horizontal run of pixels at y, between x0 and x1.
int darkestIn(const QImage& page, int y, int x0, int x1, int y1 = -1) {
    // Starts from white, 255, and goes down to 0 for black. With y1 left at -1 the outer loop
    // covers the row y alone; giving y1 widens it to a band, for a line whose exact row is not
    // known.
    int dark = 255;
    for (int yy = y; yy <= std::max(y, y1); ++yy)
        for (int x = x0; x <= x1; ++x) dark = std::min(dark, qGray(page.pixel(x, yy)));
    return dark;
}
QImage pageImage(const QByteArray& bytes, QTemporaryDir& dir, int page = 1) {
    // Pages are counted from 1 and the list from 0. The pixels are loaded before the function
    // returns, so a later call may reuse the same file prefix in that folder without changing an
    // earlier image.
    return QImage(poppler::toPng(bytes, dir.filePath(QStringLiteral("p")), 72).value(page - 1)).convertToFormat(QImage::Format_RGB32);
}
}  // namespace

// Edge-by-edge rules: the table's top and bottom edges in their own kind, lines between rows,
// columns only when asked; a row's own fill and bold cells.
TEST(PdfLayout, TableRulesGoEdgeByEdgeAndRowsTakeTheirOwnFillAndWeight) {
    const auto render = [](std::optional<RuleLine> columns) {
        TableStyle style;
        style.padding = 8;
        // In order: the top and bottom edges, 2 points black; the lines between rows, 1 point
        // grey; the column lines. Without a value the last is a default RuleLine, which draws
        // nothing.
        style.rules = TableRules{{2, Qt::black}, {1, QColor(0x99, 0x99, 0x99)}, columns.value_or(RuleLine{})};
        // As with cellColor, rows count from 0 below the header, so row 1 is "Total". An invalid
        // colour means no fill of its own.
        style.rowFill = [](int row) { return row == 1 ? QColor(0x20, 0x60, 0xC0) : QColor(); };
        style.cellBold = [](int row, int column) { return row == 1 && column == 1; };
        Document doc;
        doc.add(table({{1, Align::Left}, {1, Align::Right}}, {QStringLiteral("Nom"), QStringLiteral("Prix")},
                      {{QStringLiteral("Riz"), QStringLiteral("10")}, {QStringLiteral("Total"), QStringLiteral("99")}}, style));
        return doc.render();
    };
    const QByteArray light = render(std::nullopt);
    const auto words = poppler::words(light);
    QTemporaryDir dir;
    const QImage page = pageImage(light, dir);
    const double left = 56.69, right = 595.28 - 56.69;
    const poppler::Word nom = poppler::word(words, QStringLiteral("Nom"));
    const poppler::Word riz = poppler::word(words, QStringLiteral("Riz"));
    const int mid = int((left + right) / 2);
    // The top edge is dark, the line above the first row grey, no line down the middle.
    EXPECT_LT(darkestIn(page, int(nom.box.top() - 14), int(left) + 2, int(right) - 2, int(nom.box.top() - 4)), 40);
    // Header and rows have the same padding, so the line between them lies halfway from the bottom
    // of one word to the top of the other.
    const int between = int((nom.box.bottom() + riz.box.top()) / 2);
    // The grey 0x99 is 153. Lying between 100 and 200 shows both that a line is there and that it
    // is not the black of the outer edges.
    EXPECT_GT(darkestIn(page, between, int(left) + 2, int(right) - 2), 100);
    EXPECT_LT(darkestIn(page, between, int(left) + 2, int(right) - 2), 200);
    // The two columns have equal shares, so the middle of the page is exactly where a column line
    // would run. Pure white means none was drawn.
    EXPECT_EQ(qGray(page.pixel(mid, int(riz.box.center().y()))), 255);
    // The total row on its own fill.
    const poppler::Word total = poppler::word(words, QStringLiteral("Total"));
    // Sampled well past the word, on bare background, so the row's fill is read without any letter
    // in the way.
    EXPECT_EQ(page.pixelColor(int(total.box.right() + 12), int(total.box.center().y())), QColor(0x20, 0x60, 0xC0));

    const QByteArray bordered = render(RuleLine{1, Qt::black});
    const QImage framed = pageImage(bordered, dir);
    // The same pixel that was white in the first rendering is now dark, so the column rule is the
    // cause.
    EXPECT_LT(qGray(framed.pixel(mid, int(riz.box.center().y()))), 100) << "the inner column line";
    // A thin line on a fractional position can be spread over two pixels, so a few columns around
    // the margin are searched.
    EXPECT_LT(darkestIn(framed, int(riz.box.center().y()), int(left) - 1, int(left) + 2), 100) << "the left edge";

    QFile file(dir.filePath(QStringLiteral("bold.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(light);
    file.close();
    EXPECT_TRUE(QString::fromUtf8(poppler::run(QStringLiteral("pdffonts"), {file.fileName()})).contains(QStringLiteral("Bold")));
}

// A document's own page-number words, with a companion text at the foot's other end.
TEST(PdfLayout, PageNumbersTakeTheDocumentsWordsAndACompanion) {
    Document doc(PageFormat::a4Landscape(20));
    PageNumbers numbers{TextStyle{}.withSize(8), Align::Right, 10};
    // %1 takes the page and %2 the total, replacing the default wording with its capital and its
    // blanks around the slash.
    numbers.format = QStringLiteral("page %1/%2");
    numbers.companion = QStringLiteral("Confidentiel");
    doc.setPageNumbers(numbers);
    doc.add(table({{1, Align::Left}, {1, Align::Right}}, {QStringLiteral("Nom"), QStringLiteral("Qté")}, tableRows(60)));
    const QByteArray bytes = doc.render();
    const int pages = poppler::info(bytes).pages;
    ASSERT_GE(pages, 2);
    const auto words = poppler::words(bytes);
    for (int p = 1; p <= pages; ++p) {
        EXPECT_TRUE(poppler::squeeze(poppler::pageText(bytes, p)).contains(QStringLiteral("page %1/%2").arg(p).arg(pages))) << p;
        // The start value of -1 makes a page without the companion fail the check for 20 below,
        // instead of passing unnoticed.
        double companionLeft = -1, companionTop = 0, lowestRow = 0;
        for (const poppler::Word& w : words) {
            if (w.page != p) continue;
            if (w.text == QStringLiteral("Confidentiel")) companionLeft = w.box.left(), companionTop = w.box.top();
            if (w.text.startsWith(QStringLiteral("Article"))) lowestRow = std::max(lowestRow, w.box.bottom());
        }
        EXPECT_NEAR(companionLeft, 20, 0.5) << p;
        // The space above the foot is 10 here, and it protects the companion just as it does the
        // page number.
        EXPECT_LT(lowestRow, companionTop - 10) << p;
    }
}

// A block kept together starts the next page when the rest of a page cannot hold it; one
// taller than a page still breaks. Wrapped items go on to a second line.
TEST(PdfLayout, TogetherKeepsABlockOnOnePageAndWrapFlowsItsItems) {
    Document doc;
    // The page offers 841.89 - 2 * 56.69 = 728.51 points, so about 48 remain. That would hold
    // "Titre" but not the 80 points and the line after it, so the whole block has to move to page
    // 2.
    doc.add(space(680));
    doc.add(together(column({text(QStringLiteral("Titre")), space(80), text(QStringLiteral("Fin"))})));
    const QByteArray bytes = doc.render();
    const auto words = poppler::words(bytes);
    EXPECT_EQ(poppler::word(words, QStringLiteral("Titre")).page, 2);
    EXPECT_EQ(poppler::word(words, QStringLiteral("Fin")).page, 2);

    Document tall;
    std::vector<BlockPtr> lines;
    for (int i = 1; i <= 80; ++i) lines.push_back(text(QStringLiteral("Ligne%1").arg(i)));
    // Moving this block could not help, as no page can hold 80 lines. It must start on page 1 and
    // break there, without leaving an empty page first.
    tall.add(together(column(lines)));
    const QByteArray tallBytes = tall.render();
    EXPECT_GE(poppler::info(tallBytes).pages, 2);
    EXPECT_EQ(poppler::word(poppler::words(tallBytes), QStringLiteral("Ligne1")).page, 1);

    // Margins of 200 leave 195.28 points of width. The first two words fit side by side with their
    // gap of 10, and the fourth has to fall onto a lower line.
    Document pills(PageFormat::a4(200));
    pills.add(wrap({text(QStringLiteral("Premier")), text(QStringLiteral("Deuxième")), text(QStringLiteral("Troisième")),
                    text(QStringLiteral("Quatrième"))},
                   10));
    const auto pillWords = poppler::words(pills.render());
    EXPECT_NEAR(poppler::word(pillWords, QStringLiteral("Premier")).box.top(), poppler::word(pillWords, QStringLiteral("Deuxième")).box.top(), 0.5);
    EXPECT_GT(poppler::word(pillWords, QStringLiteral("Quatrième")).box.top(), poppler::word(pillWords, QStringLiteral("Premier")).box.bottom());
}

TEST(PdfFontTheme, TheNotoFaceHasItsItalic) {
    const FontTheme theme = PdfFontTheme::load();
    Document doc;
    // Changing size and slant must keep the face of the theme, so the style is derived from
    // theme.base instead of being built anew.
    doc.add(text(QStringLiteral("Les salariés sans bulletin"), theme.base.withSize(10).withItalic()));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("noto.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(doc.render());
    file.close();
    const QString fonts = QString::fromUtf8(poppler::run(QStringLiteral("pdffonts"), {file.fileName()}));
    // The full name is checked, because "Italic" alone would also be satisfied by the Liberation
    // face that other documents use.
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSans-Italic"))) << fonts.toStdString();
}
