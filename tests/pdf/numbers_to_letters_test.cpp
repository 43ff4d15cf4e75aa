/*
 * Checks how whole numbers are spelled out in French and English, through
 * NumbersToLetters::toLetters and through nombreEnLettresFr. The separator is one setting shared
 * by the whole program, so a test that changes it must put the blank back; the fixture does this
 * around its tests, and the plain test at the end does it by itself. Tables of expected words
 * cover ordinary values, and a separate test covers the extreme numbers, bad digit texts and the
 * helpers that split a number into groups.
 */
#include "pdf/numbers_to_letters.h"
#include "support/french_words_cases.h"

#include <gtest/gtest.h>

namespace {

// The texts are UTF-8 literals and are converted with fromUtf8 before comparing; "zéro" would not
// match if read as Latin-1.
struct Case {
    const char* language;
    qint64 number;
    const char* words;
};

// The documents join pieces with a blank; restore that after a test changes it.
class NumbersToLettersTest : public ::testing::Test {
protected:
    // Set before as well as after, so a separator left over from a test outside this fixture
    // cannot change the expected words.
    void SetUp() override { NumbersToLetters::setSeparator(QStringLiteral(" ")); }
    void TearDown() override { NumbersToLetters::setSeparator(QStringLiteral(" ")); }
};

}  // namespace

TEST_F(NumbersToLettersTest, BlankSeparator_WritesFrenchAndEnglishAsDocumentsPrintThem) {
    // Pairs worth keeping together: 80 takes an "s" but 81 and 80000 do not, and 1000 is "mille"
    // without "un" while 1000000 is "un million". In English, "and" comes before a last part below
    // one hundred, as in 105 and 1001, but not in 1100. The last two rows show that capitals in
    // the language code make no difference.
    const Case cases[] = {
        {"fr", 0, "zéro"},
        {"en", 0, "zero"},
        {"en-gb", 0, "nought"},
        {"fr", 17, "dix-sept"},
        {"fr", 21, "vingt et un"},
        {"fr", 71, "soixante et onze"},
        {"fr", 72, "soixante-douze"},
        {"fr", 80, "quatre-vingts"},
        {"fr", 81, "quatre-vingt-un"},
        {"fr", 90, "quatre-vingt-dix"},
        {"fr", 91, "quatre-vingt-onze"},
        {"fr", 100, "cent"},
        {"fr", 200, "deux cents"},
        {"fr", 180, "cent quatre-vingts"},
        {"fr", 1000, "mille"},
        {"fr", 1001, "mille un"},
        {"fr", 2000, "deux mille"},
        {"fr", 21000, "vingt et un mille"},
        {"fr", 80000, "quatre-vingt mille"},
        {"fr", 1000000, "un million"},
        {"fr", 2000000, "deux millions"},
        {"fr", 1001000, "un million mille"},
        {"fr", 10000, "dix mille"},
        {"en", 105, "one hundred and five"},
        {"en", 110, "one hundred and ten"},
        {"en", 1001, "one thousand and one"},
        {"en", 1100, "one thousand one hundred"},
        {"en", 1001000, "one million one thousand"},
        {"en", 21, "twenty one"},
        {"en", 12, "twelve"},
        {"fr", -5, "moins cinq"},
        {"en", -5, "minus five"},
        {"FR", 21, "vingt et un"},
        {"en-GB", 0, "nought"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumbersToLetters::toLetters(QString::fromUtf8(c.language), c.number), QString::fromUtf8(c.words))
            << c.language << " " << c.number;
}

// French keeps its spelling whatever the separator; English joins its tens and units with it.
TEST_F(NumbersToLettersTest, HyphenSeparator_JoinsEnglishInsideGroupsOnly) {
    NumbersToLetters::setSeparator(QStringLiteral("-"));
    EXPECT_EQ(NumbersToLetters::toLetters(QStringLiteral("fr"), 21), QStringLiteral("vingt et un"));
    EXPECT_EQ(NumbersToLetters::toLetters(QStringLiteral("fr"), 2000), QStringLiteral("deux mille"));
    EXPECT_EQ(NumbersToLetters::toLetters(QStringLiteral("fr"), 1001), QStringLiteral("mille un"));
    EXPECT_EQ(NumbersToLetters::toLetters(QStringLiteral("en"), 21), QStringLiteral("twenty-one"));
}

TEST_F(NumbersToLettersTest, UnknownLanguage_RaisesTheUnsupportedMessage) {
    try {
        // The code is given in capitals and comes back as "de" in the message, so it is lowered
        // before the lookup. An exception not derived from std::logic_error would escape and fail
        // the test too.
        NumbersToLetters::toLetters(QStringLiteral("DE"), 5);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Language de is not yet supported\nyou can add it as plugin");
    }
}

TEST_F(NumbersToLettersTest, ExtremeNumbersAndBadDigitTexts) {
    // The smallest qint64 has no positive counterpart, so simply changing its sign would overflow.
    // Only the absence of a failure and of an empty result is checked here.
    EXPECT_FALSE(NumbersToLetters::toLetters(QStringLiteral("en"), std::numeric_limits<qint64>::min()).isEmpty());
    // The value is 9223372036854775807. French counts on the long scale: 9 times 10^18 is "neuf
    // trillions" and 223 times 10^15 is "deux cent vingt-trois billiards".
    EXPECT_TRUE(NumbersToLetters::toLetters(QStringLiteral("fr"), std::numeric_limits<qint64>::max())
                    .startsWith(QStringLiteral("neuf trillions deux cent vingt-trois billiards")));
    NumbersToLetters::French fr;
    EXPECT_THROW(fr.toLetters(QStringLiteral("12a")), std::invalid_argument);
    EXPECT_THROW(fr.toLetters(QString()), std::invalid_argument);
    // One digit more than the 66 allowed gives a length error, distinct from the invalid argument
    // raised for a letter or an empty text.
    EXPECT_THROW(fr.toLetters(QString(67, QLatin1Char('1'))), std::length_error);
    EXPECT_EQ(fr.maxNumberLength(), 66);
    EXPECT_EQ(NumbersToLetters::English().maxNumberLength(), 36);
    EXPECT_EQ(NumbersToLetters::removeLeadingZero(QStringLiteral(" 007 ")), QStringLiteral("7"));
    // The last zero survives, so zero never turns into an empty text.
    EXPECT_EQ(NumbersToLetters::removeLeadingZero(QStringLiteral("000")), QStringLiteral("0"));
    // Groups are counted from the right, so 1234567 splits into 1, 234 and 567 and the first group
    // may be shorter than three digits.
    EXPECT_EQ(NumbersToLetters::divideIntoHundreds(QStringLiteral("1234567")), (QList<int>{1, 234, 567}));
}

// One French speller for every document: both entry points give the same words, and they follow
// French agreement (plural scale nouns, "cents"/"vingts" only before nothing or a noun).
TEST(NombreEnLettresFr, IsTheFrenchConverterAndAgreesAsFrenchDoes) {
    // "Mille" is no noun but "million" is: 80000 gives "quatre-vingt mille" and 80000000
    // "quatre-vingts millions". The last row has both in one number, 80 without an "s" before
    // "mille" and with it at the end.
    const std::pair<qint64, const char*> cases[] = {
        {0, "zéro"},
        {17, "dix-sept"},
        {21, "vingt et un"},
        {71, "soixante et onze"},
        {91, "quatre-vingt-onze"},
        {99, "quatre-vingt-dix-neuf"},
        {201, "deux cent un"},
        {1000, "mille"},
        {80000, "quatre-vingt mille"},
        {200000, "deux cent mille"},
        {21000, "vingt et un mille"},
        {80000000, "quatre-vingts millions"},
        {200000000, "deux cents millions"},
        {1001000, "un million mille"},
        {2000000000, "deux milliards"},
        {1000000000, "un milliard"},
        {-1000, "moins mille"},
        {1250350, "un million deux cent cinquante mille trois cent cinquante"},
        {1080080, "un million quatre-vingt mille quatre-vingts"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(nombreEnLettresFr(n), QString::fromUtf8(words)) << n;
    for (const FrenchWordsCase& c : kFrenchWordsCases) {
        EXPECT_EQ(nombreEnLettresFr(c.amount), QString::fromUtf8(c.words)) << c.amount;
        // French must come out the same under both separators. The blank is set last in each round
        // because no fixture restores it here, and EXPECT lets the round go on to that point after
        // a mismatch.
        NumbersToLetters::setSeparator(QStringLiteral("-"));
        EXPECT_EQ(NumbersToLetters::toLetters(QStringLiteral("fr"), c.amount), QString::fromUtf8(c.words)) << c.amount;
        NumbersToLetters::setSeparator(QStringLiteral(" "));
        EXPECT_EQ(NumbersToLetters::toLetters(QStringLiteral("fr"), c.amount), QString::fromUtf8(c.words)) << c.amount;
    }
    EXPECT_TRUE(nombreEnLettresFr(std::numeric_limits<qint64>::min()).startsWith(QStringLiteral("moins neuf trillions")));
}
