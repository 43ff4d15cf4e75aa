/*
 * Pins down how screen texts are looked up, filled with parameters and put in the singular or
 * plural, and checks the language tables themselves. The locale is one setting shared by the whole
 * process, so the tests switch it freely and the fixture puts French back afterwards. Lookups are
 * checked against literal texts, which means that rewording a listed entry in a table requires the
 * same change here. The last tests walk the full tables, looking for duplicate keys, keys present
 * in one language only and French entries left in English.
 */
#include "foundation/app_translations.h"
#include "foundation/count_text.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Restores the French screen locale after each test.
class AppTranslationsTest : public ::testing::Test {
protected:
    // Runs even when an assertion ended the test early, so a failure does not leave its locale to
    // the next test.
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
};

TEST_F(AppTranslationsTest, Tables_AreFrenchThenEnglish_InFileOrder) {
    // The order matters as well as the content, since the lists are compared element by element.
    EXPECT_EQ(AppTranslations::locales(), QStringList({"fr_FR", "en_US"}));
    const auto& fr = AppTranslations::keys("fr_FR");
    ASSERT_FALSE(fr.isEmpty());
    // Asking for the keys of an unknown locale gives an empty table, unlike a text lookup, which
    // falls back to French.
    EXPECT_TRUE(AppTranslations::keys("de_DE").isEmpty());
}

TEST_F(AppTranslationsTest, Lookup_FollowsLocaleThenLanguageThenFrenchThenKey) {
    struct Case { QString locale, key, expected; };
    // The rows go down the fallback chain one step at a time. A key found in no table comes back
    // as itself, so a missing text stays visible on screen instead of turning blank.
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
        // The free function must give the same result as the class's own, as callers use both.
        EXPECT_EQ(::tr(c.key), c.expected);
    }
}

TEST_F(AppTranslationsTest, LocaleSwitch_NotifiesListenersOnlyOnChange) {
    QStringList seen;
    // The callback writes to a local list, so it must be removed before the test ends. The
    // fixture's teardown sets the locale again, when that list no longer exists.
    int id = AppTranslations::onLocaleChanged([&](const QString& l) { seen << l; });
    AppTranslations::setLocale("en_US");
    AppTranslations::setLocale("en_US");
    AppTranslations::setLocale("fr_FR");
    AppTranslations::removeLocaleListener(id);
    AppTranslations::setLocale("en_US");
    // Of four calls, two are recorded: the repeated en_US changes nothing, and the last switch
    // comes after the listener was removed.
    EXPECT_EQ(seen, QStringList({"en_US", "fr_FR"}));
    EXPECT_EQ(AppTranslations::locale(), "en_US");
}

TEST_F(AppTranslationsTest, Params_LongerNameWinsWhateverTheOrder) {
    struct Case { QString text; TrParams params; QString expected; };
    // In the first row, filling @total first inside @total_payments would give "10_payments"
    // instead of 3. The second row lists the longer name first, to show that the order of the
    // parameters does not matter. Names without a value, and the {count} form, are left as they
    // are.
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

// A count takes the singular by its language's rule (French 0 and 1, English 1 only), and a
// record's status reads for one record.
TEST_F(AppTranslationsTest, Counts_SayTheSingularByTheLanguagesRule) {
    struct Case {
        const char* locale;
        qint64 count;
        const char* expected;
    };
    // The two languages differ at zero: French says "0 commande" in the singular where English
    // says "0 orders" in the plural.
    const Case cases[] = {
        {"fr_FR", 0, "Payé (0 commande)"}, {"fr_FR", 1, "Payé (1 commande)"}, {"fr_FR", 2, "Payé (2 commandes)"},
        {"en_US", 0, "Paid (0 orders)"},   {"en_US", 1, "Paid (1 order)"},      {"en_US", 2, "Paid (2 orders)"},
    };
    for (const Case& c : cases) {
        AppTranslations::setLocale(c.locale);
        EXPECT_EQ(CountText::tr("total_paid", c.count), QString::fromUtf8(c.expected)) << c.locale << " " << c.count;
    }
    // Without a singular text the key's own stands.
    AppTranslations::setLocale("fr_FR");
    // Even a count of 1 must not fail or show a key when no singular exists; the ordinary text is
    // used.
    EXPECT_EQ(CountText::tr("validated", 1), QString::fromUtf8("Validé"));
    // A language table's own singular serves its regional locales.
    AppTranslations::setLocale("en_GB");
    // There is no table for en_GB, so the singular has to be found through the language, as for
    // ordinary texts.
    EXPECT_EQ(CountText::tr("total_paid", 1), "Paid (1 order)");
}

// Screens' counts read in their number, where "(s)" once stood for both.
TEST_F(AppTranslationsTest, Counts_OnScreensAgreeWithTheirNumber) {
    struct Case {
        const char* key;
        const char* locale;
        const char* zero;
        const char* one;
        const char* two;
    };
    // Whole phrases are listed because more than the noun can change. In the row about imports the
    // French verb and participle change too, from "sera pas importée" to "seront pas importées".
    const Case cases[] = {
        {"items_in_cart", "fr_FR", "0 article dans le panier", "1 article dans le panier", "2 articles dans le panier"},
        {"items_in_cart", "en_US", "0 items in the cart", "1 item in the cart", "2 items in the cart"},
        {"coupon_uses", "fr_FR", "0 utilisation", "1 utilisation", "2 utilisations"},
        {"coupon_uses", "en_US", "0 uses", "1 use", "2 uses"},
        {"orders_with_credit", "fr_FR", "0 commande à crédit", "1 commande à crédit", "2 commandes à crédit"},
        {"orders_with_credit", "en_US", "0 orders on credit", "1 order on credit", "2 orders on credit"},
        {"import_rows_not_imported", "fr_FR", "0 ligne ne sera pas importée :", "1 ligne ne sera pas importée :",
         "2 lignes ne seront pas importées :"},
        {"import_rows_not_imported", "en_US", "0 rows will not be imported:", "1 row will not be imported:",
         "2 rows will not be imported:"},
        {"digital_keys_available", "fr_FR", "0 clé disponible", "1 clé disponible", "2 clés disponibles"},
        {"digital_keys_available", "en_US", "0 keys available", "1 key available", "2 keys available"},
    };
    for (const Case& c : cases) {
        AppTranslations::setLocale(c.locale);
        // The position in this array is the count itself, so the order zero, one, two must match
        // the loop below.
        const char* expected[] = {c.zero, c.one, c.two};
        for (qint64 n = 0; n < 3; ++n)
            EXPECT_EQ(CountText::tr(c.key, n), QString::fromUtf8(expected[n])) << c.key << " " << c.locale << " " << n;
    }
    // A count beside other parameters picks the number by its own parameter.
    AppTranslations::setLocale("fr_FR");
    // The number 1 given for "failed" picks the singular, while the total of 4 is merely filled
    // in. Choosing by the total would give the plural.
    EXPECT_EQ(CountText::trParams("bulk_update_partial", "failed", 1, {{"total", "4"}}),
              QString::fromUtf8("1 article sur 4 n'a pas été mis à jour : relancez l'action."));
    AppTranslations::setLocale("en_US");
    // The number and the text shown can differ: 1 selects "use", but the "1/5" passed for the same
    // parameter is what gets printed.
    EXPECT_EQ(CountText::trParams("coupon_uses", "count", 1, {{"count", "1/5"}}), "1/5 use");
}

TEST_F(AppTranslationsTest, TrParams_FillsTheTranslatedText) {
    // Shows the two steps together: the text is fetched in the current locale first, and @context
    // is filled afterwards.
    AppTranslations::setLocale("en_US");
    EXPECT_EQ(trParams("offline_write_failed", {{"context", "vente"}}),
              "A stock write failed (vente). Check the pending queue when back online.");
}

}  // namespace

namespace {

// Covers both directions of a key that one table lacks. From English the lookup can still reach
// French and gives "Suivant". From French there is nothing further to fall back on, so the English
// text is not used and the key itself comes back.
TEST_F(AppTranslationsTest, OneTableKeys_FallBackAsDocumented) {
    AppTranslations::setLocale("en_US");
    EXPECT_EQ(AppTranslations::tr("storefront_checkout_next"), "Suivant");
    EXPECT_EQ(AppTranslations::tr("confirm_reception_client"), "Confirm receipt by the customer");
    AppTranslations::setLocale("fr_FR");
    EXPECT_EQ(AppTranslations::tr("confirm_reception_client"), "confirm_reception_client");
}

// The footer shows the current year in both languages; an English text with a fixed year
// would show a stale one.
TEST_F(AppTranslationsTest, Copyright_TakesTheYearInBothLanguages) {
    // The year is passed in by the caller, so the test does not depend on today's date. The first
    // check sets no locale and relies on French being in force.
    const TrParams year{{"year", "2031"}};
    EXPECT_EQ(trParams("copyright", year), "© 2031 Dorvik. Tous droits réservés.");
    AppTranslations::setLocale("en_US");
    EXPECT_EQ(trParams("copyright", year), "© 2031 Dorvik. All rights reserved.");
}

TEST_F(AppTranslationsTest, Texts_KeepTheirSignsAndPlaceholders) {
    struct Case { QString locale, key, expected; };
    // No parameters are given here, so placeholders such as @name and {barcode} must come back
    // exactly as the table writes them. Quotes, dashes and accents are compared too.
    const std::vector<Case> cases = {
        {"fr_FR", "confirm_delete_barcode",
         "Êtes-vous sûr de vouloir supprimer le code-barre \"{barcode}\" ?"},
        {"fr_FR", "product_ai_delete_job_confirm", "Supprimer le traitement « @name » ?"},
        {"en_US", "notifications_new_order_body", "@client — @amount (@source)"},
        {"fr_FR", "permission_group_sales_cash", "Ventes & Caisse"},
        {"en_US", "permission_gererTicketsCuisine", "Manage kitchen tickets (advance / dismiss)"},
        {"fr_FR", "role_GestionnaireStock", "Gestionnaire de stock"},
        {"fr_FR", "delete", "SUPPRIMER"},
        // French words keep their accents and agree.
        {"fr_FR", "category_added_success", "Catégorie ajoutée avec succès"},
        {"fr_FR", "update_article", "Mise à jour d'un article"},
        {"fr_FR", "empty_cart_confirm_title", "Vider le panier ?"},
        // One site, one delivery person, one device: the status agrees with one.
        {"fr_FR", "status_active", "Actif"},
        {"fr_FR", "status_inactive", "Inactif"},
        // Published is all the shop is until the operator gives it a public address.
        {"fr_FR", "ma_vitrine_banner_no_products", "Votre boutique est publiée mais n’a encore aucun produit."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppTranslations::trIn(c.locale, c.key), c.expected) << qPrintable(c.key);
}

TEST_F(AppTranslationsTest, Tables_HoldTheSameKeysButTheDocumentedOnes) {
    // These two lists are the permitted differences. A key added to one table alone fails the test
    // until it is translated or entered here, and an entry that gains its translation must be
    // removed.
    const QSet<QString> frOnly = {"enable_gym_management",
        "storefront_checkout_step_fulfillment", "storefront_checkout_step_contact",
        "storefront_checkout_step_delivery", "storefront_checkout_step_payment",
        "storefront_checkout_step_waiting",
        "storefront_checkout_next", "storefront_checkout_back", "storefront_checkout_pay_now"};
    const QSet<QString> enOnly = {"confirm_reception_client"};
    // keys() returns pairs in a list, which can hold a key twice, while a set cannot. A set
    // smaller than its table therefore reveals a duplicate: ten entries with one repeated key
    // leave nine.
    QSet<QString> fr, en;
    for (const auto& [k, v] : AppTranslations::keys("fr_FR")) fr.insert(k);
    for (const auto& [k, v] : AppTranslations::keys("en_US")) en.insert(k);
    EXPECT_EQ(fr.size(), AppTranslations::keys("fr_FR").size()) << "duplicate key in fr_FR";
    EXPECT_EQ(en.size(), AppTranslations::keys("en_US").size()) << "duplicate key in en_US";
    // subtract() changes the set it is called on, so each difference works on a copy and leaves fr
    // and en whole for the other one.
    EXPECT_EQ(QSet<QString>(fr).subtract(en), frOnly);
    EXPECT_EQ(QSet<QString>(en).subtract(fr), enOnly);
    // The anchors make the whole key match, so an accent, space or hyphen anywhere in it fails, as
    // does an empty key.
    static const QRegularExpression ascii("^[A-Za-z0-9_]+$");
    for (const QString& k : fr) EXPECT_TRUE(ascii.match(k).hasMatch()) << qPrintable(k);
}

// A French text left in English words reads as a bug to a French cashier.
TEST_F(AppTranslationsTest, FrenchTextsAreNotLeftInEnglish) {
    // The word boundaries keep longer words out: "with" is caught but "without" is not.
    static const QRegularExpression englishWord(
        "\\b(search|the|please|your|select|loading|failed|invalid|enter|country|settings|with)\\b",
        QRegularExpression::CaseInsensitiveOption);
    // Only entries that read the same in both languages are examined, since many words are rightly
    // shared. Such an entry fails when it also contains one of the listed English words.
    for (const auto& [key, text] : AppTranslations::keys("fr_FR"))
        if (text == AppTranslations::trIn("en_US", key))
            EXPECT_FALSE(englishWord.match(text).hasMatch()) << qPrintable(key) << ": " << qPrintable(text);
}

}  // namespace
