/*
 * Covers the extension taken from a file name and the three steps of a CSV export: escaping a
 * field, writing a number and joining finished rows into the bytes of a file.
 */
#include "foundation/file_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

// Without a dot the whole name is returned in lower case, so README gives "readme"; a final dot
// gives an empty extension.
TEST(FileTexts, TheExtensionIsTheLowerCasedTextAfterTheLastDot) {
    for (const auto& [name, ext] : {std::pair{"SCAN.PDF", "pdf"}, std::pair{"a.tar.GZ", "gz"}, std::pair{"README", "readme"},
                                    std::pair{"http://x.test/f/photo.Jpeg", "jpeg"}, std::pair{"fin.", ""}, std::pair{"", ""}})
        EXPECT_EQ(FileTexts::getFileExtension(QString::fromUtf8(name)), QString::fromUtf8(ext)) << name;
}

// The apostrophe is added before the quoting, so it ends up inside the quotes, as in the HYPERLINK
// case. Inner quotes are doubled. A leading minus is left alone only if the whole field is a
// number, whereas a leading plus is always defused: "+224" becomes "'+224".
TEST(FileTexts, ACsvFieldIsQuotedWhereItWouldSplitAndDefusedWhereItWouldRun) {
    const std::vector<std::pair<QString, QString>> cases{
        {"Awa Bah", "Awa Bah"},
        {"", ""},
        {"Bah; Awa", "\"Bah; Awa\""},
        {"Appt \"2A\"", "\"Appt \"\"2A\"\"\""},
        {"ligne\nsuivante", "\"ligne\nsuivante\""},
        {"retour\r", "\"retour\r\""},
        {"=1+1", "'=1+1"},
        {"+224", "'+224"},
        // A negative number is a number, not a formula: it stays one.
        {"-5", "-5"},
        {"-5000", "-5000"},
        {"-1500,50", "-1500,50"},
        {"-1+1", "'-1+1"},
        {"-A1", "'-A1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=HYPERLINK(\"http://x\";\"y\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\""},
        {"a=b", "a=b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(FileTexts::csvField(in), out) << in.toStdString();
    // With another separator, that one is the one quoted.
    EXPECT_EQ(FileTexts::csvField("1,5", QLatin1Char(',')), "\"1,5\"");
    EXPECT_EQ(FileTexts::csvField("a;b", QLatin1Char(',')), "a;b");
}

// A value that rounds to zero loses its sign, so -0.001 gives "0,00", and NaN is written as 0.
TEST(FileTexts, CsvNumbersAndTheFileASpreadsheetReads) {
    const std::tuple<double, int, const char*> numbers[] = {{1500000, 0, "1500000"}, {-5000, 0, "-5000"}, {1500.5, 2, "1500,50"},
                                                            {-0.001, 2, "0,00"}, {6.8181818, 2, "6,82"}, {NAN, 0, "0"}};
    for (const auto& [value, decimals, text] : numbers) EXPECT_EQ(FileTexts::csvNumber(value, decimals), QString::fromUtf8(text)) << value;
    // The rows arrive already joined and escaped. Each one, the last included, ends in CRLF after
    // a single UTF-8 byte order mark.
    EXPECT_EQ(FileTexts::csvFile({"Référence;Montant", "A;1"}), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Référence;Montant\r\nA;1\r\n").toUtf8());
    EXPECT_EQ(FileTexts::csvFile({}), QByteArray("\xEF\xBB\xBF"));
}
