/*
 * Pins the text and record rules behind notifications: titles and bodies rebuilt in the screen
 * language, lenient reading of stored maps, sorting and unread counts, the badge, the token
 * document id and the preferences. The text tests walk tables of cases, and each case sets the
 * global locale through a guard that puts it back, so its language does not leak into the next.
 * The other tests check values built in place, without a store.
 */
#include "foundation/app_translations.h"
#include "notifications/boutique_fcm_service.h"
#include "notifications/boutique_notification.h"
#include "notifications/notification_l10n.h"

#include <gtest/gtest.h>

namespace {

// saved is initialised before the constructor body changes the locale, so it holds the former one;
// the destructor restores it even when a test returns early.
struct LocaleScope {
    explicit LocaleScope(const QString& l) : saved(AppTranslations::locale()) { AppTranslations::setLocale(l); }
    ~LocaleScope() { AppTranslations::setLocale(saved); }
    QString saved;
};

struct TitleCase {
    const char* locale;
    const char* numero;
    const char* title;
    const char* type;
    const char* expected;
};

TEST(NotificationTexts, TitlesFollowTheScreenLanguage) {
    // A number wins over the stored title, and a blank one counts as none. Without a number the
    // title decides: "New order # 42" in fr_FR yields 42 and becomes "Nouvelle commande #42",
    // while "Rupture de stock" of type stock is kept as it is.
    const TitleCase cases[] = {
        {"en_US", "A17", "Whatever was stored", "new_order", "New order #A17"},
        {"fr_FR", "A17", "Whatever was stored", "new_order", "Nouvelle commande #A17"},
        {"fr_FR", "", "Nouvelle commande", "", "Nouvelle commande"},
        {"en_US", "", "Nouvelle commande", "", "New order"},
        {"en_US", "", "Rupture de stock", "stock", "Rupture de stock"},
        {"fr_FR", "", "New order # 42", "", "Nouvelle commande #42"},
        {"en_US", " ", "", "other", "New order"},
    };
    for (const auto& c : cases) {
        LocaleScope l(c.locale);
        EXPECT_EQ(NotificationL10n::localizedNewOrderTitle(c.numero, c.title, c.type), QString::fromUtf8(c.expected))
            << c.locale << " " << c.title;
    }
}

struct BodyCase {
    const char* locale;
    const char* source;
    const char* body;
    const char* expected;
};

TEST(NotificationTexts, BodiesTranslateTheirSource) {
    // A given source replaces the one in the brackets, so caisse turns (Site web) into (POS); with
    // an empty source the bracket itself is translated. A hyphen or en dash between client and
    // amount comes out as an em dash, and a blank body gives the default sentence.
    const BodyCase cases[] = {
        {"en_US", "", "Dov Aruvev \u2014 250 000 GNF (Site web)", "Dov Aruvev \u2014 250 000 GNF (Website)"},
        {"en_US", "caisse", "Dov Aruvev \u2014 250 000 GNF (Site web)", "Dov Aruvev \u2014 250 000 GNF (POS)"},
        {"fr_FR", "storefront", "Awa - 5 000 FG (x)", "Awa \u2014 5 000 FG (Site web)"},
        {"en_US", "", "Commande du jour (Caisse)", "Commande du jour (POS)"},
        {"en_US", "", "   ", "A new order has just arrived."},
        {"fr_FR", "", "", "Une nouvelle commande vient d'arriver."},
        // An unknown source is shown as it came.
        {"en_US", "Marketplace", "Ali \u2013 10 $ (Caisse)", "Ali \u2014 10 $ (Marketplace)"},
    };
    for (const auto& c : cases) {
        LocaleScope l(c.locale);
        EXPECT_EQ(NotificationL10n::localizedNewOrderBody(c.source, QString::fromUtf8(c.body)), QString::fromUtf8(c.expected))
            << c.locale << " " << c.body;
    }
}

TEST(NotificationTexts, BodyParsingNeedsTheDashAndTheSource) {
    const auto parsed = NotificationL10n::parseOrderNotificationBody(QStringLiteral("  Dov Aruvev \u2014 250 000 GNF (Site web) "));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->client, "Dov Aruvev");
    EXPECT_EQ(parsed->amount, "250 000 GNF");
    EXPECT_EQ(parsed->source, "Site web");
    // Without a dash there is no client and amount to split, yet the body test above still
    // translates the (Caisse) at its end.
    EXPECT_FALSE(NotificationL10n::parseOrderNotificationBody(QStringLiteral("Commande du jour (Caisse)")));
    EXPECT_FALSE(NotificationL10n::parseOrderNotificationBody(QStringLiteral("a\u2014b (c)")));  // no blanks round the dash
}

TEST(NotificationRecord, ReadsLenientlySortsUndatedLastAndCounts) {
    // Numbers become text, 42 to "42" and 7 to "7", and a created_at that is not a timestamp
    // leaves the date empty rather than failing.
    const auto n = BoutiqueNotification::fromMap(
        "n1", docdb::Map{{"boutique_id", "b1"}, {"numero_commande", 42}, {"read_user_ids", docdb::Array{"u1", 7}},
                         {"created_at", "not a timestamp"}});
    EXPECT_EQ(n.numeroCommande, "42");
    EXPECT_EQ(n.readUserIds, QStringList({"u1", "7"}));
    EXPECT_FALSE(n.createdAt);
    EXPECT_TRUE(n.isReadBy("u1"));

    BoutiqueNotification old, recent, undated;
    old.id = "old", old.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    recent.id = "recent", recent.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    undated.id = "undated";
    undated.readUserIds = {"u2"};
    const auto sorted = sortNotifications({undated, old, recent});
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].id, "recent");
    EXPECT_EQ(sorted[2].id, "undated");
    // Read by another user stays unread for this one.
    EXPECT_EQ(unreadCountForUser(sorted, "u1"), 3);
    EXPECT_EQ(unreadCountForUser(sorted, "u2"), 2);
}

TEST(NotificationRecord, BadgeShowsNinePlusFromTen) {
    EXPECT_EQ(badgeText(0), "");
    EXPECT_EQ(badgeText(1), "1");
    EXPECT_EQ(badgeText(9), "9");
    EXPECT_EQ(badgeText(10), "9+");
    EXPECT_EQ(badgeText(250), "9+");
}

// The ids are pinned because they name stored documents; both numbers lie below 2^30, which is
// 1073741824. Another hash would file an already registered token under a second document.
TEST(PushTokens, DocumentIdIsAStable30BitHash) {
    EXPECT_EQ(fcmTokenDocumentId("a"), "tok_170824770");
    EXPECT_EQ(fcmTokenDocumentId("abc"), "tok_756227931");
    EXPECT_EQ(fcmTokenDocumentId("abc"), fcmTokenDocumentId(QStringLiteral("abc")));
    EXPECT_FALSE(fcmPlatformName().isEmpty());
}

TEST(PushTokens, PreferencesReadTheStoredForm) {
    // The text "false" is not a boolean false, so the site preference stays on, as it is by
    // default.
    EXPECT_TRUE(OrderNotificationPrefs::fromJson(docdb::Map{{"orders_site", "false"}}).ordersSite());
    EXPECT_EQ(OrderNotificationPrefs::fromJson(docdb::Value()), OrderNotificationPrefs());
    const OrderNotificationPrefs defaults;
    EXPECT_TRUE(defaults.allowsSource(" Site Web "));
    EXPECT_FALSE(defaults.allowsSource(" CAISSE "));
}

}  // namespace
