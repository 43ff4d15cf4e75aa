#include "foundation/file_texts.h"

#include <gtest/gtest.h>

TEST(FileTexts, TheExtensionIsTheLowerCasedTextAfterTheLastDot) {
    for (const auto& [name, ext] : {std::pair{"SCAN.PDF", "pdf"}, std::pair{"a.tar.GZ", "gz"}, std::pair{"README", "readme"},
                                    std::pair{"http://x.test/f/photo.Jpeg", "jpeg"}, std::pair{"fin.", ""}, std::pair{"", ""}})
        EXPECT_EQ(FileTexts::getFileExtension(QString::fromUtf8(name)), QString::fromUtf8(ext)) << name;
}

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
        {"-5", "'-5"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=HYPERLINK(\"http://x\";\"y\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\""},
        {"a=b", "a=b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(FileTexts::csvField(in), out) << in.toStdString();
    // With another separator, that one is the one quoted.
    EXPECT_EQ(FileTexts::csvField("1,5", QLatin1Char(',')), "\"1,5\"");
    EXPECT_EQ(FileTexts::csvField("a;b", QLatin1Char(',')), "a;b");
}
