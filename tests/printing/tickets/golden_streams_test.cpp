#include "printing/code_page.h"
#include "printing/escpos_reader.h"
#include "printing/printer_station.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct Golden {
    QString name;
    QByteArray bytes;
    PaperSize paper;
};

// tests/data/tickets/<name>_<mm>.bin, every one.
QList<Golden> goldens() {
    QList<Golden> out;
    const QDir dir(qEnvironmentVariable("DORVIK_SOURCE_DIR") + QStringLiteral("/tests/data/tickets"));
    for (const QString& file : dir.entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString base = file.chopped(4);
        out.append({base, f.readAll(), PaperSizes::fromCode(base.section(QLatin1Char('_'), -1))});
    }
    return out;
}

// What a ticket may print: ASCII and the Latin-1 letters and signs (accents, "°", "«", "»"), and "€".
bool printable(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF) || u == 0x20AC;
}

// Each stream selects a French code page right after its reset, and every character read in
// that page is one a ticket means to print: a byte of another table (read as "░" or "Φ", as
// PC437 shows "°" and "è") or one the page leaves undefined fails here.
TEST(GoldenStreamsTest, EveryStreamSelectsItsCodePageAndEveryCharacterBelongsToIt) {
    const QList<Golden> all = goldens();
    ASSERT_GE(all.size(), 30);
    for (const Golden& g : all) {
        SCOPED_TRACE(g.name.toStdString());
        ASSERT_GE(g.bytes.size(), 5);
        EXPECT_EQ(g.bytes.left(4), QByteArray("\x1b@\x1bt"));
        const auto page = EscPos::CodePages::fromEscPosNumber(quint8(g.bytes.at(4)));
        EXPECT_TRUE(page == EscPos::CodePage::pc858 || page == EscPos::CodePage::wpc1252) << int(quint8(g.bytes.at(4)));
        const int dots = PaperSizes::dotsPerLine(g.paper);
        for (const EscPosReader::Line& line : EscPosReader::parse(g.bytes, dots))
            for (const EscPosReader::Segment& s : line.segments)
                for (const QChar c : s.text)
                    EXPECT_TRUE(printable(c)) << "U+" << QString::number(c.unicode(), 16).toStdString() << " in \""
                                              << s.text.toStdString() << '"';
    }
}

// The ticket kit breaks its lines itself, at words: no text runs past the paper for the
// printer to cut wherever it falls.
TEST(GoldenStreamsTest, NoLineRunsPastThePaper) {
    for (const Golden& g : goldens()) {
        SCOPED_TRACE(g.name.toStdString());
        const int dots = PaperSizes::dotsPerLine(g.paper);
        for (const EscPosReader::Line& line : EscPosReader::parse(g.bytes, dots)) {
            QString text;
            for (const EscPosReader::Segment& s : line.segments) text += s.text;
            EXPECT_FALSE(line.overflowed) << PaperSizes::charsPerLine(g.paper) << " characters: \"" << text.toStdString() << '"';
        }
    }
}

}  // namespace
