#include "printing/escpos_generator.h"
#include "printing/escpos_reader.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace EscPos;

QByteArray b(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

TEST(EscPosGeneratorTest, StylesAreSentOnlyWhenTheyChange) {
    Generator g(PaperSize::mm58);
    QByteArray out = g.reset();
    out += g.text(QStringLiteral("A"));                  // left, plain: nothing to send
    out += g.text(QStringLiteral("T"), Style::title());  // centre, bold, 2x2
    out += g.text(QStringLiteral("U"), Style::title());  // same again
    out += g.text(QStringLiteral("h"), Style::heading());
    out += g.text(QStringLiteral("r"), Style::right());
    EXPECT_EQ(out, b({0x1b, '@', 0x1b, 't', 19, 'A', 0x0a, 0x1b, 'a', 1, 0x1b, 'E', 1, 0x1d, '!', 0x11, 'T', 0x0a, 'U', 0x0a, 0x1d, '!', 0x00, 'h', 0x0a,
                      0x1b, 'a', 2, 0x1b, 'E', 0, 'r', 0x0a}));
}

TEST(EscPosGeneratorTest, RulesFeedsAndCut) {
    Generator g(PaperSize::mm72);
    EXPECT_EQ(g.rule(), QByteArray(42, '-') + "\n");
    EXPECT_EQ(g.rule(true, 3), QByteArray(42, ' ') + "\n" + b({0x1b, 'd', 3}));
    EXPECT_EQ(g.cut(), b({0x1b, 'd', 5, 0x1d, 'V', 0}));
}

TEST(EscPosGeneratorTest, RowsSplitTheLineInTwelfthsAndWrapAtWords) {
    Generator g(PaperSize::mm80);  // 48 characters
    EXPECT_EQ(g.columnWidths({{QString(), 8}, {QString(), 4}}), (QList<int>{32, 16}));
    Generator n(PaperSize::mm72);  // 42: 42 x 5 / 12 = 17, the rest 25
    EXPECT_EQ(n.columnWidths({{QString(), 5}, {QString(), 7}}), (QList<int>{17, 25}));
    EXPECT_EQ(Generator::wrap(QStringLiteral("Riz parfume du Delta"), 10),
              (QStringList{QStringLiteral("Riz"), QStringLiteral("parfume du"), QStringLiteral("Delta")}));
    EXPECT_EQ(Generator::wrap(QStringLiteral("abcdefghijkl"), 5),
              (QStringList{QStringLiteral("abcde"), QStringLiteral("fghij"), QStringLiteral("kl")}));

    Generator s(PaperSize::mm58);  // 16 + 16
    const QByteArray row = s.row({{QStringLiteral("TOTAL BRUT (PRIX ORIGINAUX)"), 6, Style::boldLeft()},
                                  {QStringLiteral("446 000 FG"), 6, Style::boldRight()}});
    const QByteArray on = b({0x1b, 'E', 1}), off = b({0x1b, 'E', 0});
    EXPECT_EQ(row, on + "TOTAL BRUT (PRIX" + off + on + "      446 000 FG" + off + "\n" + on + "ORIGINAUX)      " + off + on +
                       QByteArray(16, ' ') + off + "\n");
}

// What a 58 mm printer shows of a ticket's text, read by the page its stream selects.
QString printed(const QByteArray& stream) {
    return EscPosReader::renderText(EscPosReader::parse(stream, 384), 384).chopped(1);
}

TEST(EscPosGeneratorTest, EveryResetSelectsTheCodePage) {
    EXPECT_EQ(Generator(PaperSize::mm58).reset(), b({0x1b, '@', 0x1b, 't', 19}));  // PC858 unless told
    EXPECT_EQ(Generator(PaperSize::mm80, CodePage::wpc1252).reset(), b({0x1b, '@', 0x1b, 't', 16}));
    // Bytes the printer reads in its own table when a stream leaves it there.
    EXPECT_EQ(printed(b({0x1b, '@'}) + "N\xb0 tr\xe8s"), QStringLiteral("N░ trΦs"));
    EXPECT_EQ(printed(b({0x1b, '@', 0x1b, 't', 16, 0x81})), QString(QChar(QChar::ReplacementCharacter)));
}

// Each text in each page: its bytes, and what the printer shows of them.
TEST(EscPosGeneratorTest, TextsAreEncodedInThePageAndFoldedWhereItHasNoRoom) {
    struct Case {
        const char* text;
        CodePage page;
        QByteArray bytes;
        const char* shown;
    };
    const Case cases[] = {
        {"N° très é", CodePage::pc858, "N\xf8 tr\x8as \x82", "N° très é"},
        {"N° très é", CodePage::wpc1252, "N\xb0 tr\xe8s \xe9", "N° très é"},
        {"Épicerie « Kaloum » 5 €", CodePage::pc858, "\x90picerie \xae Kaloum \xaf 5 \xd5", "Épicerie « Kaloum » 5 €"},
        {"Épicerie « Kaloum » 5 €", CodePage::wpc1252, "\xc9picerie \xab Kaloum \xbb 5 \x80", "Épicerie « Kaloum » 5 €"},
        // Curly quotes, dashes, bullets and odd spaces PC858 lacks fold to plain ones.
        {"l’été “x” a–b • …", CodePage::pc858, "l'\x82t\x82 \"x\" a-b . .", "l'été \"x\" a-b . ."},
        {"12\u202f000", CodePage::pc858, "12 000", "12 000"},
        // WPC1252 holds the curly quotes.
        {"l’été", CodePage::wpc1252, "l\x92\xe9t\xe9", "l’été"},
        // A letter with a mark the page lacks prints bare; what has no fold is "?", a unit each.
        {"Gődöllő Ω 😀", CodePage::pc858, "God\x94llo ? ??", "Godöllo ? ??"},
        {"ő Œ", CodePage::pc858, "o ?", "o ?"},
        {"ő Œ", CodePage::wpc1252, "o \x8c", "o Œ"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(encode(text, c.page), c.bytes);
        Generator g(PaperSize::mm58, c.page);
        EXPECT_EQ(printed(g.reset() + g.text(text)), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(encode(QStringLiteral("5 €")), QByteArray("5 \xd5"));  // PC858 unless told
}

// A text wider than the paper at its style's width goes on at words on the next lines.
TEST(EscPosGeneratorTest, LongTextsAreCutAtWordsWithinThePaper) {
    struct Case {
        PaperSize paper;
        const char* text;
        Style style;
        QStringList lines;
    };
    const Case cases[] = {
        {PaperSize::mm58, "Date de reception: mer. 14 janv. 2026", Style::plain(), {"Date de reception: mer. 14 janv.", "2026"}},
        {PaperSize::mm58, "Exactly thirty-two characters ok", Style::plain(), {"Exactly thirty-two characters ok"}},
        {PaperSize::mm72, "Note: Avance sur commande de riz et d'huile pour le marche", Style::plain(),
         {"Note: Avance sur commande de riz et", "d'huile pour le marche"}},
        // Double width: half the characters.
        {PaperSize::mm58, "Boulangerie du Grand Marche", Style::title(), {"Boulangerie du", "Grand Marche"}},
        {PaperSize::mm58, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", Style::plain(), {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "6789"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Generator g(c.paper);
        QByteArray expected = Generator(c.paper).text(QString(), c.style).chopped(1);  // the style's commands
        for (const QString& line : c.lines) expected += line.toLatin1() + "\n";
        EXPECT_EQ(g.text(QString::fromLatin1(c.text), c.style), expected);
    }
}

TEST(EscPosGeneratorTest, ImagesAreCentredRastersWithinTheLimits) {
    Generator g(PaperSize::mm80);
    EXPECT_TRUE(g.image(QImage()).isEmpty());
    QImage img(10, 2, QImage::Format_ARGB32);
    img.fill(Qt::transparent);  // transparent prints white
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(9, 1, qRgb(100, 100, 100));  // below half: black
    img.setPixel(1, 0, qRgb(200, 200, 200));  // above half: white
    const QByteArray raster = g.image(img);
    EXPECT_EQ(raster, b({0x1b, 'a', 1, 0x1d, 'v', '0', 0, 2, 0, 2, 0, 0x80, 0x00, 0x00, 0x40}));
    QImage big(500, 600, QImage::Format_RGB32);
    big.fill(Qt::black);
    const QByteArray limited = g.image(big);
    EXPECT_EQ(limited.mid(0, 8), b({0x1d, 'v', '0', 0, 48, 0, 0x90, 0x01}));  // 384 x 400; already centred
    EXPECT_EQ(limited.size(), 8 + 48 * 400);
}

}  // namespace
