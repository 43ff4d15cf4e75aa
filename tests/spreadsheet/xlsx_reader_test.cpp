/*
 * Feeds XlsxReader workbooks of three origins: written with libxlsxwriter, assembled part by part
 * with writeZip where the exact XML matters, and saved by a spreadsheet program in the source
 * tree. Rows that are read are compared as docdb values together with their sheet row numbers;
 * files that must be refused go through failureOf, which turns the thrown error into a key that
 * can be compared. Files made by a test live in its own temporary directory and disappear with it.
 */
#include "errors/error.h"
#include "spreadsheet/xlsx_reader.h"
#include "spreadsheet/workbook_fixture.h"
#include "spreadsheet/zip_fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using docdb::Value;
using Cells = std::vector<Value>;

// DORVIK_SOURCE_DIR has to be set for the run; without it the path is resolved from the working
// directory and the data file is not found there unless that happens to be the source tree.
QString readerSourceFile(const QString& relative) {
    return QDir(qEnvironmentVariable("DORVIK_SOURCE_DIR")).filePath(relative);
}

// The key or fixed message of the reader's failure, "" when it read the file.
QString failureOf(const std::function<void()>& read) {
    // Only dorvik::Error is turned into a key. Any other exception passes through and fails the
    // test, so a crash of another kind is not mistaken for a refusal.
    try {
        read();
    } catch (const dorvik::Error& e) {
        return e.translationKey();
    }
    return QString();
}

// Each row comes back with exactly as many cells as columns were asked for: short rows are filled
// with nulls and longer ones are cut.
TEST(XlsxReader, ReadsEveryKindOfCellFromTheFirstSheet) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kinds.xlsx");
    ASSERT_TRUE(writeWorkbook(path, {
        {"Nom", "Prix", "Téléphone", "Actif"},
        {"Riz", 12.5, 620000001, true},
        {"Huile", "1500", Value(), false},   // a number stored as text, an empty cell
        {Value(), "seul"},                   // a first cell missing
        {"Savon"},                           // a short row: the other cells are empty
    }));
    const std::vector<XlsxRow> rows = XlsxReader::readFirstSheet(path, 4);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].cells, (Cells{"Nom", "Prix", "Téléphone", "Actif"}));
    // A whole number comes back as a qint64 and a fractional one as a double, although the fixture
    // writes both as doubles.
    EXPECT_EQ(rows[1].cells, (Cells{"Riz", 12.5, qint64(620000001), true}));
    EXPECT_EQ(rows[2].cells, (Cells{"Huile", "1500", Value(), false}));
    // A cell keeps its own column: with the first one missing, "seul" stays in the second place
    // and does not slide to the left.
    EXPECT_EQ(rows[3].cells, (Cells{Value(), "seul", Value(), Value()}));
    EXPECT_EQ(rows[4].cells, (Cells{"Savon", Value(), Value(), Value()}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[size_t(i)].number, i + 1);

    // Fewer columns asked: the others are left out.
    EXPECT_EQ(XlsxReader::readFirstSheet(path, 2)[1].cells, (Cells{"Riz", 12.5}));
}

TEST(XlsxReader, ReadsInlineStringsFormulasDatesAndRowGaps) {
    QTemporaryDir dir;
    const QString path = dir.filePath("more.xlsx");
    // Constant-memory mode writes its texts inline.
    lxw_workbook_options options{};
    // In this mode libxlsxwriter flushes a row once a later one is begun, so the cells below must
    // be written from top to bottom.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Première");
    worksheet_write_string(ws, 0, 0, "Nom", nullptr);
    // The writer counts rows from 0, so its row 3 is the sheet's row 4, the number checked below.
    worksheet_write_string(ws, 3, 0, "Date", nullptr);  // rows 2 and 3 absent
    lxw_format* day = workbook_add_format(wb);
    format_set_num_format(day, "dd/mm/yyyy");
    lxw_datetime when{2026, 1, 15, 0, 0, 0};
    worksheet_write_datetime(ws, 3, 1, &when, day);
    // The last argument is the stored result, and it is that 42 the reader must return.
    worksheet_write_formula_num(ws, 3, 2, "=2*21", nullptr, 42);
    worksheet_write_string(ws, 3, 5, "loin", nullptr);  // past the columns asked
    // A second, empty sheet makes sure that it is the first one that is read.
    workbook_add_worksheet(wb, "Seconde");
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    const std::vector<XlsxRow> rows = XlsxReader::readFirstSheet(path, 3);
    // Absent rows are not returned as empty ones. The second entry is sheet row 4, so a row's
    // place must be taken from its number and not from its index.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells, (Cells{"Nom", Value(), Value()}));
    EXPECT_EQ(rows[1].number, 4);
    // A date is the spreadsheet's day number, left as a number.
    EXPECT_EQ(rows[1].cells, (Cells{"Date", qint64(46037), qint64(42)}));
}

// A formula that was never calculated holds no result: it reads as null, but it is named, so
// that it is not taken for an empty cell. A stored result, even an empty text, is the value.
TEST(XlsxReader, AFormulaWithoutAStoredResultIsNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("formulas.xlsx");
    // The sheet is written by hand because libxlsxwriter stores a result with every formula, and
    // B2 needs one without.
    ASSERT_TRUE(writeZip(path, {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels},
                                {"xl/worksheets/sheet1.xml",
                                 "<worksheet><sheetData><row r=\"2\">"
                                 "<c r=\"A2\"><f>1+1</f><v>2</v></c>"
                                 "<c r=\"B2\"><f>A2*2</f></c>"
                                 "<c r=\"C2\" t=\"str\"><f>\"\"</f><v></v></c>"
                                 "<c r=\"D2\"><v>7</v></c>"
                                 "<c r=\"AB2\"><f>A2</f></c>"  // past the columns asked
                                 "</row></sheetData></worksheet>"}}));
    const std::vector<XlsxRow> rows = XlsxReader::readFirstSheet(path, 4);
    ASSERT_EQ(rows.size(), 1u);
    // B2 has no result and reads as null, while C2 has an empty one and reads as an empty text.
    EXPECT_EQ(rows[0].cells, (Cells{qint64(2), Value(), "", qint64(7)}));
    // Columns are listed from 0, so 1 stands for B. AB2 has no result either, but it lies past the
    // four columns asked and must not be named.
    EXPECT_EQ(rows[0].formulasWithoutValue, std::vector<int>{1});
    // The column counts from 0 and the row from 1. After Z, which is 25, come AA at 26 and AB at
    // 27.
    EXPECT_EQ(XlsxReader::cellName(1, 4), "B4");
    EXPECT_EQ(XlsxReader::cellName(27, 2), "AB2");
}

TEST(XlsxReader, ReadsAWorkbookSavedByASpreadsheetProgram) {
    // Shared strings, styles, a formula and gaps, as a spreadsheet program saves them.
    const std::vector<XlsxRow> rows =
        XlsxReader::readFirstSheet(readerSourceFile("tests/data/spreadsheet/produits_libreoffice.xlsx"), 7);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].cells[6], Value("Catégorie"));
    // The same column holds a code as text in this row and as a number in the next, and each keeps
    // the type the file gave it. The number does not fit in 32 bits, hence the qint64.
    EXPECT_EQ(rows[1].cells, (Cells{"Riz 5 kg", 15.5, qint64(10), qint64(12), "Sac de riz", "3017620422003", "Épicerie"}));
    EXPECT_EQ(rows[2].cells, (Cells{"Huile", "1500", Value(), qint64(5), Value(), qint64(3017620422010), "Épicerie"}));
    EXPECT_EQ(rows[3].cells[0], Value());
    EXPECT_EQ(rows[4].cells, (Cells{"Savon", 2.25, Value(), Value(), "Savon de Marseille", Value(), Value()}));
}

TEST(XlsxReader, CellTextWritesNumbersWithoutExponentOrTrailingZero) {
    // The edges of the conversion: 1e20 is too large for a qint64, 1e-7 is usually printed with an
    // exponent, a whole double must read like the integer, and the spaces around a text are kept.
    const std::vector<std::pair<Value, QString>> cases = {
        {Value(), ""},
        {Value("  texte "), "  texte "},
        {Value(qint64(620000001)), "620000001"},
        {Value(620000001.0), "620000001"},
        {Value(12.5), "12.5"},
        {Value(0.1), "0.1"},
        {Value(1e20), "100000000000000000000"},
        {Value(1e-7), "0.0000001"},
        {Value(-3.25), "-3.25"},
        {Value(true), "TRUE"},
    };
    for (const auto& [cell, text] : cases) EXPECT_EQ(XlsxReader::cellText(cell), text) << cell.debugString().toStdString();
}

TEST(XlsxReader, AFileThatIsNoWorkbookGetsTheFormatMessage) {
    QTemporaryDir dir;
    // The file is closed when f goes out of scope on return, so its bytes are on disk before the
    // reader opens it.
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    struct Case {
        const char* what;
        QString path;
        QString failure;
    };
    // All the files are made while this list is built. The first five exist but are no readable
    // workbook and share the format message; the missing one has a key of its own.
    const std::vector<Case> cases = {
        {"a text file", file("a.xlsx", "Nom;Prix\nRiz;12\n"), XlsxReader::unsupportedFormat},
        // An .xls workbook is a compound document, not a zip archive.
        {"an .xls workbook", file("old.xls", QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0')),
         XlsxReader::unsupportedFormat},
        {"an empty file", file("empty.xlsx", {}), XlsxReader::unsupportedFormat},
        {"a zip of other things", [&] {
             const QString p = dir.filePath("other.zip");
             writeZip(p, {{"readme.txt", "hello"}});
             return p;
         }(), XlsxReader::unsupportedFormat},
        {"a damaged sheet", [&] {
             // Both workbook parts are whole, so the reader can find the sheet; the failure comes
             // from the sheet itself, cut off inside a cell tag.
             const QString p = dir.filePath("damaged.xlsx");
             writeZip(p, {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels},
                          {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c"}});
             return p;
         }(), XlsxReader::unsupportedFormat},
        {"a missing file", dir.filePath("nowhere.xlsx"), "excel_file_unreadable"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf([&] { XlsxReader::readFirstSheet(c.path, 3); }), c.failure) << c.what;
}

TEST(XlsxReader, APartDeclaringADocumentTypeIsRefusedUnread) {
    QTemporaryDir dir;
    // A one-cell sheet in which %1 is replaced by the case's text. It is copied before each
    // replacement, since replace changes the array it is called on.
    const QByteArray cell = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>%1</t></is></c></row>"
                            "</sheetData></worksheet>";
    const std::vector<std::pair<const char*, QByteArray>> sheets = {
        // An external entity would read a local file into a cell if it were resolved.
        {"an external entity", "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                                   QByteArray(cell).replace("%1", "&x;")},
        // Nested internal entities, the "billion laughs".
        {"nested entities", "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>" + QByteArray(cell).replace("%1", "&c;")},
        {"a bare document type", "<!DOCTYPE worksheet>" + QByteArray(cell).replace("%1", "Nom")},
    };
    // The nested entities would come to only 640 characters, 8 times 8 times 10, and the bare
    // declaration defines none at all. So it is the declaration that gets a sheet refused, not its
    // size.
    for (const auto& [what, sheet] : sheets) {
        const QString path = dir.filePath(QString::fromUtf8(what) + ".xlsx");
        ASSERT_TRUE(writeZip(path, {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels},
                                    {"xl/worksheets/sheet1.xml", sheet}}));
        EXPECT_EQ(failureOf([&] { XlsxReader::readFirstSheet(path, 1); }), XlsxReader::unsupportedFormat) << what;
    }
}

TEST(XlsxReader, AWorkbookPastALimitIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.xlsx");
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 300; ++i) rows.push_back({QStringLiteral("Article %1").arg(i), i, i * 2, i * 3});
    ASSERT_TRUE(writeWorkbook(path, rows));
    // Read with the default limits first, which shows that the refusals below come from the
    // narrowed limit and not from the file.
    EXPECT_EQ(XlsxReader::readFirstSheet(path, 4).size(), 300u);

    // Each case narrows one limit and leaves the others at their defaults, so the refusal can be
    // traced to that one.
    struct Case {
        const char* what;
        XlsxLimits limits;
    };
    // The file has 300 rows of 4 cells, 1200 in all. The limits of 299 and 1199 are one short, so
    // a check that is off by one would let the file through.
    const std::vector<Case> cases = {
        {"a part larger than allowed", {.maxEntryBytes = 8 * 1024}},
        {"more rows", {.maxRows = 299}},
        {"more cells", {.maxCells = 1199}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf([&] { XlsxReader::readFirstSheet(path, 4, c.limits); }), "excel_file_too_large") << c.what;

    // A part that inflates far past its archive's size: a few kilobytes stored, refused at
    // the limit rather than read whole.
    const QString bomb = dir.filePath("bomb.xlsx");
    // One cell of 64 MiB made of a single repeated letter, which deflate shrinks to a tiny part of
    // its size.
    QByteArray sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>";
    sheet += QByteArray(64 * 1024 * 1024, 'a');
    sheet += "</t></is></c></row></sheetData></worksheet>";
    ASSERT_TRUE(writeZip(bomb, {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels},
                                {"xl/worksheets/sheet1.xml", sheet}}));
    // Frees the 64 MiB text before the reader runs; the archive on disk is all that is needed from
    // here on.
    sheet.clear();
    // Confirms the premise: the archive is under 1 MiB while its sheet is over 64, so the stored
    // size alone gives no hint. The read below uses the default limits.
    EXPECT_LT(QFileInfo(bomb).size(), 1024 * 1024);
    EXPECT_EQ(failureOf([&] { XlsxReader::readFirstSheet(bomb, 1); }), "excel_file_too_large");
}

}  // namespace
