/*
 * Checks how Utilisateur::fromJson reads a user record from a document map and how toJson writes
 * it back, together with the order notification preferences the record carries. Reading fills in
 * defaults for absent optional keys, but throws records::RecordError naming the field when nom is
 * missing or one of the tested fields has the wrong kind. The preferences are laxer and fall back
 * to their defaults instead. Each test builds its own maps, so the tests can run in any order.
 */
#include "session/order_notification_prefs.h"
#include "foundation/record_fields.h"
#include "session/utilisateur.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

TEST(UtilisateurFromJson, IntegerCommissionBecomesRealInCallersMap) {
    Map m{{"nom", "A"}, {"commission", 5}};
    const Utilisateur u = Utilisateur::fromJson("U1", m);
    EXPECT_DOUBLE_EQ(u.commission, 5.0);
    // The same map is read again after the call, so it must be a named, writable one. Asserting
    // the kind first makes an integer left in place fail here, however Value compares 5 with 5.0.
    ASSERT_TRUE(m.value("commission").isDouble());
    EXPECT_EQ(m.value("commission"), Value(5.0));
    EXPECT_EQ(m.keys(), (QStringList{"nom", "commission"}));  // converted where it stood
}

TEST(UtilisateurFromJson, Defaults) {
    const Utilisateur u = Utilisateur::fromJson("U1", Map{{"nom", "A"}});
    EXPECT_TRUE(u.boutique.isEmpty());
    EXPECT_FALSE(u.entreprise.has_value());
    EXPECT_TRUE(u.status);
    EXPECT_EQ(u.code, "");
    EXPECT_FALSE(u.isRoot);
    EXPECT_FALSE(u.isShopBound());
    EXPECT_EQ(u.viewType, "table");
    EXPECT_EQ(u.viewTypeCommande, "table");
    EXPECT_EQ(u.viewTypeInventaire, "table");
    // Purchase orders start as a grid while the other four views start as a table, so the defaults
    // cannot be merged into one constant.
    EXPECT_EQ(u.viewTypeBonCommande, "grid");
    EXPECT_EQ(u.viewTypeProduit, "table");
    EXPECT_EQ(u.signupDate, "2024-07-30 00:00:00.000");
    EXPECT_DOUBLE_EQ(u.commission, 0.0);
    EXPECT_EQ(u.notificationPrefs, OrderNotificationPrefs(true, false));
}

TEST(UtilisateurFromJson, WrongKindsFail) {
    // Each map is wrong in a single field, so the name carried by the error is unambiguous.
    // Nothing is coerced: "true" is no boolean, "5" is no number and 1 is no boolean, although an
    // integer commission is accepted as a number.
    const std::vector<std::pair<Map, QString>> cases = {
        {Map{}, "nom"},
        {Map{{"nom", 3}}, "nom"},
        {Map{{"nom", "A"}, {"status", "true"}}, "status"},
        {Map{{"nom", "A"}, {"boutique", "B1"}}, "boutique"},
        {Map{{"nom", "A"}, {"entreprise", Value{"E1"}}}, "entreprise"},
        {Map{{"nom", "A"}, {"commission", "5"}}, "commission"},
        {Map{{"nom", "A"}, {"role", 1}}, "role"},
        {Map{{"nom", "A"}, {"is_root", 1}}, "is_root"},
    };
    for (const auto& [map, field] : cases) {
        try {
            Utilisateur::fromJson("U", map);
            // ADD_FAILURE does not end the test, so the remaining rows still run.
            ADD_FAILURE() << "built despite a bad " << field.toStdString();
        } catch (const records::RecordError& e) {
            EXPECT_EQ(e.field(), field);
        }
    }
}

TEST(UtilisateurToJson, KeyOrderAndWithoutExtraData) {
    const Utilisateur u = Utilisateur::fromJson(
        "U1", Map{{"nom", "Awa"}, {"boutique", Map{{"id", "B1"}}}, {"entreprise", Map{{"id", "E1"}}}});
    // The list comparison is sensitive to order. Only three keys were given on input, yet all
    // twenty are written, the unset ones included.
    const QStringList expected = {"id", "nom", "telephone", "code", "is_root", "email", "boutique", "entreprise",
                                  "role", "signup_date", "last_notification_date", "viewType", "viewTypeCommande",
                                  "viewTypeInventaire", "viewTypeBonCommande", "viewTypeProduit", "commission",
                                  "status", "employer_id", "notification_prefs"};
    EXPECT_EQ(u.toJson().keys(), expected);
    // Passing false keeps both keys in their places and sets their values to null, so the key list
    // is the same in either form.
    const Map bare = u.toJson(false);
    EXPECT_EQ(bare.keys(), expected);
    EXPECT_TRUE(bare.value("boutique").isNull());
    EXPECT_TRUE(bare.value("entreprise").isNull());
    EXPECT_EQ(u.toJson().value("boutique"), Value(Map{{"id", "B1"}}));
}

TEST(UtilisateurToJson, RoundTripKeepsEveryField) {
    Map m{{"nom", "Awa"},
          {"telephone", "+224620"},
          {"email", "awa@example.gn"},
          {"role", "Caissier"},
          {"code", "4821"},
          {"is_root", false},
          {"boutique", Map{{"id", "B1"}, {"nom", "Kaloum"}}},
          {"entreprise", Map{{"id", "E1"}}},
          {"signup_date", "2025-01-02 10:11:12.123"},
          {"last_notification_date", "2025-02-01"},
          {"viewType", "grid"},
          {"viewTypeProduit", "list"},
          {"commission", 2.5},
          {"status", false},
          {"employer_id", "EMP1"},
          {"notification_prefs", Map{{"orders_site", false}, {"orders_caisse", true}}}};
    const Utilisateur u = Utilisateur::fromJson("U1", m);
    // Comparing the two outputs alone would miss a field dropped on the first read, because both
    // would lack it. The checks after it therefore compare some fields with the input values,
    // chosen to differ from the defaults.
    const Utilisateur again = Utilisateur::fromJson("U1", u.toJson());
    EXPECT_EQ(again.toJson(), u.toJson());
    EXPECT_EQ(again.viewTypeProduit, "list");
    EXPECT_TRUE(again.isShopBound());
    EXPECT_FALSE(again.status);
    EXPECT_EQ(again.notificationPrefs, OrderNotificationPrefs(false, true));
}

TEST(UtilisateurRoles, RoleTests) {
    struct Case {
        Value role;
        bool admin, serveur, commerciale, manage;
    };
    // No row has more than one true answer. A null role counts as administrator but does not by
    // itself give the right to manage the enterprise, while Root and Partenaire give that right
    // without being administrators.
    const std::vector<Case> cases = {
        {Value(), true, false, false, false},
        {"Administrateur", true, false, false, false},
        {"Serveur", false, true, false, false},
        {"Commerciale", false, false, true, false},
        {"Root", false, false, false, true},
        {"Partenaire", false, false, false, true},
        {"Caissier", false, false, false, false},
    };
    for (const Case& c : cases) {
        const Utilisateur u = Utilisateur::fromJson("U", Map{{"nom", "A"}, {"role", c.role}});
        const std::string name = c.role.debugString().toStdString();
        EXPECT_EQ(u.isAdmin(), c.admin) << name;
        EXPECT_EQ(u.isServeur(), c.serveur) << name;
        EXPECT_EQ(u.isCommerciale(), c.commerciale) << name;
        EXPECT_EQ(u.canManageEntreprise(), c.manage) << name;
    }
    // The owner who registered: root, with no role, manages his enterprise.
    EXPECT_TRUE(Utilisateur::fromJson("U", Map{{"nom", "A"}, {"is_root", true}}).canManageEntreprise());
}

TEST(OrderNotificationPrefs, ReadingsAndSources) {
    EXPECT_EQ(OrderNotificationPrefs::fromJson(Value("x")), OrderNotificationPrefs(true, false));
    // The strings are ignored, not parsed: reading them as booleans would give (false, true), the
    // reverse of the expected defaults.
    EXPECT_EQ(OrderNotificationPrefs::fromJson(Value(Map{{"orders_site", "false"}, {"orders_caisse", "true"}})),
              OrderNotificationPrefs(true, false));
    EXPECT_EQ(OrderNotificationPrefs::fromJson(Value(Map{{"orders_site", false}, {"orders_caisse", true}})),
              OrderNotificationPrefs(false, true));

    const OrderNotificationPrefs tillOnly(false, true);
    // Sources are matched without regard to case or surrounding blanks, so " POS " counts as the
    // till.
    for (const char* s : {"caisse", " POS ", "Caisse"}) EXPECT_TRUE(tillOnly.allowsSource(s)) << s;
    // With only the till switched on, an empty or unknown source is refused just like the site
    // ones.
    for (const char* s : {"site web", "storefront", "site", "", "autre"}) EXPECT_FALSE(tillOnly.allowsSource(s)) << s;
    // The one argument replaces the site setting; the till setting is carried over from tillOnly.
    EXPECT_EQ(tillOnly.copyWith(true).toJson(), (Map{{"orders_site", true}, {"orders_caisse", true}}));
    EXPECT_EQ(tillOnly.toFcmFields(), (Map{{"notify_orders_site", false}, {"notify_orders_caisse", true}}));
}
