#include "foundation/app_translations.h"

#include <gtest/gtest.h>

namespace {

// Restores the French screen locale after each test.
class AppTranslationsTest : public ::testing::Test {
protected:
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
};

TEST_F(AppTranslationsTest, Tables_AreFrenchThenEnglish_InFileOrder) {
    EXPECT_EQ(AppTranslations::locales(), QStringList({"fr_FR", "en_US"}));
    const auto& fr = AppTranslations::keys("fr_FR");
    ASSERT_FALSE(fr.isEmpty());
    EXPECT_TRUE(AppTranslations::keys("de_DE").isEmpty());
}

TEST_F(AppTranslationsTest, Lookup_FollowsLocaleThenLanguageThenFrenchThenKey) {
    struct Case { QString locale, key, expected; };
    const std::vector<Case> cases = {
        {"fr_FR", "wifi_online", "En ligne"},
        {"en_US", "wifi_online", "Online"},
        {"en_GB", "wifi_online", "Online"},      // same language
        {"de_DE", "wifi_online", "En ligne"},    // unknown locale: French
        {"en_US", "no_such_key_anywhere", "no_such_key_anywhere"},
        {"fr_FR", "no_such_key_anywhere", "no_such_key_anywhere"},
    };
    for (const auto& c : cases) {
        AppTranslations::setLocale(c.locale);
        EXPECT_EQ(AppTranslations::tr(c.key), c.expected) << qPrintable(c.locale + " " + c.key);
        EXPECT_EQ(::tr(c.key), c.expected);
    }
}

TEST_F(AppTranslationsTest, LocaleSwitch_NotifiesListenersOnlyOnChange) {
    QStringList seen;
    int id = AppTranslations::onLocaleChanged([&](const QString& l) { seen << l; });
    AppTranslations::setLocale("en_US");
    AppTranslations::setLocale("en_US");
    AppTranslations::setLocale("fr_FR");
    AppTranslations::removeLocaleListener(id);
    AppTranslations::setLocale("en_US");
    EXPECT_EQ(seen, QStringList({"en_US", "fr_FR"}));
    EXPECT_EQ(AppTranslations::locale(), "en_US");
}

TEST_F(AppTranslationsTest, Params_LongerNameWinsWhateverTheOrder) {
    struct Case { QString text; TrParams params; QString expected; };
    const std::vector<Case> cases = {
        {"@total / @total_payments", {{"total", "10"}, {"total_payments", "3"}}, "10 / 3"},
        {"@credit @creditClients", {{"creditClients", "B"}, {"credit", "A"}}, "A B"},
        {"@name a @name", {{"name", "Awa"}}, "Awa a Awa"},
        {"@name {count} @missing", {{"name", "Awa"}, {"count", "2"}}, "Awa {count} @missing"},
        {"@a", {{"a", "@b"}, {"b", "x"}}, "@b"},  // values are not filled again
        {"mail@", {{"x", "y"}}, "mail@"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppTranslations::fillParams(c.text, c.params), c.expected) << qPrintable(c.text);
}

TEST_F(AppTranslationsTest, TrParams_FillsTheTranslatedText) {
    AppTranslations::setLocale("en_US");
    EXPECT_EQ(trParams("offline_write_failed", {{"context", "vente"}}),
              "A stock write failed (vente). Check the pending queue when back online.");
}

}  // namespace
