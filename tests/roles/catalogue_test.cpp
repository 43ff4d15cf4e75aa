/*
 * Pins the fixed tables behind roles and permissions: the action catalogue, its groups, the
 * built-in roles and the labels shown for them. Actions are checked against their names and
 * positions, then the groups and roles are checked as collections of those actions. The label
 * tests use the current locale, which is shared between tests, so it is set before labels are
 * read. A change to the catalogue usually has to be carried through the counts, the groups and
 * both languages together.
 */
#include "foundation/app_translations.h"
#include "roles/default_role_permissions.h"
#include "roles/permission_labels.h"
#include "roles/user_action.h"

#include <gtest/gtest.h>

#include <set>

namespace {
// Role contents are compared as names, so a failure prints readable text and a duplicate can be
// located with indexOf and lastIndexOf.
QStringList names(const std::vector<UserAction>& actions) { return DefaultRolePermissions::permissionsToNames(actions); }
}  // namespace

TEST(UserActionCatalogue, NamesRoundTripInDeclarationOrder) {
    ASSERT_EQ(UserActions::all().size(), 102u);
    EXPECT_EQ(UserActions::name(UserAction::vendreDesProduits), QStringLiteral("vendreDesProduits"));
    // Indexes start at 0, so the last of the 102 actions has index 101. Inserting an action before
    // the end shifts the later ones and breaks these positions.
    EXPECT_EQ(UserActions::index(UserAction::imprimerTicketCuisine), 101);
    EXPECT_EQ(UserActions::index(UserAction::consulterLesEmployes), 33);
    for (UserAction a : UserActions::all()) EXPECT_EQ(UserActions::fromName(UserActions::name(a)), a);
    // The lookup is exact: a different capital or a trailing space gives no action, and nothing is
    // trimmed or folded.
    EXPECT_FALSE(UserActions::fromName(QStringLiteral("VendreDesProduits")));
    EXPECT_FALSE(UserActions::fromName(QStringLiteral("vendreDesProduits ")));
}

TEST(UserActionCatalogue, TenGroupsHoldEveryActionOnce) {
    // The sizes add up to the whole catalogue: 13 + 6 + 19 + 4 + 11 + 16 + 20 + 4 + 6 + 3 = 102. A
    // new action therefore needs a group as well.
    const std::vector<std::pair<QString, size_t>> expected = {
        {"sales_cash", 13}, {"products_categories", 6}, {"inventory_stock", 19}, {"clients_users", 4},
        {"shops_settings", 11}, {"real_estate", 16}, {"hr", 20}, {"online", 4}, {"fleet", 6}, {"kitchen", 3}};
    const auto& groups = PermissionGroups::all();
    ASSERT_EQ(groups.size(), expected.size());
    // A multiset keeps repeats, so an action listed in two groups counts 2 and one left out counts
    // 0. A plain set would hide the first case.
    std::multiset<UserAction> seen;
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].key, expected[i].first);
        EXPECT_EQ(groups[i].actions.size(), expected[i].second) << groups[i].key.toStdString();
        seen.insert(groups[i].actions.begin(), groups[i].actions.end());
    }
    for (UserAction a : UserActions::all()) EXPECT_EQ(seen.count(a), 1u) << UserActions::name(a).toStdString();
    // Order inside a group matters too, so both ends of the first group are pinned.
    EXPECT_EQ(groups[0].actions.front(), UserAction::vendreDesProduits);
    EXPECT_EQ(groups[0].actions.back(), UserAction::imprimante);
    EXPECT_EQ(PermissionGroups::groupOf(UserAction::pointerSelf), QStringLiteral("hr"));
}

TEST(UserActionCatalogue, BuiltInRolesInOrderWithTheirCounts) {
    // The stored count includes repeats and the distinct count does not. They differ only for
    // Manager, with 58 and 57.
    struct Row {
        const char* name;
        size_t stored;
        size_t distinct;
    };
    const std::vector<Row> expected = {{"Caissier", 15, 15},      {"GestionnaireStock", 1, 1}, {"Commerciale", 4, 4},
                                       {"Manager", 58, 57},       {"Administrateur", 88, 88},  {"Collaborateur", 7, 7},
                                       {"Serveur", 8, 8},         {"Cuisinier", 4, 4},         {"Livreur", 2, 2},
                                       {"Chauffeur", 2, 2}};
    const auto& roles = DefaultRolePermissions::all();
    ASSERT_EQ(roles.size(), expected.size());
    for (size_t i = 0; i < roles.size(); ++i) {
        EXPECT_EQ(roles[i].name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(roles[i].actions.size(), expected[i].stored) << expected[i].name;
        EXPECT_EQ(std::set<UserAction>(roles[i].actions.begin(), roles[i].actions.end()).size(), expected[i].distinct)
            << expected[i].name;
    }
    const QStringList manager = names(DefaultRolePermissions::find(QStringLiteral("Manager"))->actions);
    // These two positions are the one repeat in Manager: the same action stands at 20 and again at
    // 39, which explains 58 stored against 57 distinct.
    EXPECT_EQ(manager.indexOf(QStringLiteral("consulterLesEmployes")), 20);
    EXPECT_EQ(manager.lastIndexOf(QStringLiteral("consulterLesEmployes")), 39);
    EXPECT_EQ(names(DefaultRolePermissions::find(QStringLiteral("Caissier"))->actions).first(), QStringLiteral("voirDepenses"));
    EXPECT_EQ(DefaultRolePermissions::find(QStringLiteral("Chauffeur"))->actions,
              DefaultRolePermissions::find(QStringLiteral("Livreur"))->actions);
    // An unknown name gives null. Case matters here as well, and Root has no built-in set although
    // it has a label.
    EXPECT_EQ(DefaultRolePermissions::find(QStringLiteral("caissier")), nullptr);
    EXPECT_EQ(DefaultRolePermissions::find(QStringLiteral("Root")), nullptr);
}

// The role holds 88 distinct actions out of 102, which leaves 14. Naming them makes a newly added
// action fail here until someone decides whether this role gets it.
TEST(UserActionCatalogue, AdministrateurLacksExactlyTheFourteen) {
    const auto& admin = DefaultRolePermissions::find(QStringLiteral("Administrateur"))->actions;
    const std::set<UserAction> has(admin.begin(), admin.end());
    QStringList missing;
    for (UserAction a : UserActions::all())
        if (!has.count(a)) missing << UserActions::name(a);
    // The list is filled by walking the catalogue, so the expected names follow declaration order,
    // and the comparison depends on it.
    EXPECT_EQ(missing, QStringList({"superviserLesOperations", "supprimerDesProduits", "supprimerCategorie",
                                    "supprimerPointDeVente", "consulterLesStocks", "annulerCommande",
                                    "ajouterModifierEntreprises", "supprimerEntreprises", "consulterLesEntreprises",
                                    "modifierDepense", "annulerDepense", "ajouterModifierTypeMouvementCash",
                                    "supprimerTypeMouvementCash", "supprimerClient"}));
}

TEST(UserActionCatalogue, NamesToPermissions_SkipsWhatMatchesNothing) {
    // Of the five entries, the unknown name, the number and the wrongly capitalised name are
    // dropped without an error. Both copies of the valid name stay, since the conversion does not
    // remove duplicates.
    const docdb::Array stored = {docdb::Value("vendreDesProduits"), docdb::Value("pasUneAction"), docdb::Value(7),
                                 docdb::Value("vendreDesProduits"), docdb::Value("VendreDesProduits")};
    EXPECT_EQ(DefaultRolePermissions::namesToPermissions(stored),
              std::vector<UserAction>({UserAction::vendreDesProduits, UserAction::vendreDesProduits}));
}

TEST(PermissionLabels, TranslationElseHumanisedName) {
    AppTranslations::setLocale(QStringLiteral("fr_FR"));
    EXPECT_EQ(PermissionLabels::role(QStringLiteral("Root")), QStringLiteral("Super administrateur"));
    EXPECT_EQ(PermissionLabels::role(QStringLiteral("GestionnaireStock")), QStringLiteral("Gestionnaire de stock"));
    // This role has no translation, so its name is split at the capital and shown as is. An empty
    // name stays empty.
    EXPECT_EQ(PermissionLabels::role(QStringLiteral("ChefEquipe")), QStringLiteral("Chef Equipe"));
    EXPECT_EQ(PermissionLabels::role(QString()), QString());
    EXPECT_EQ(PermissionLabels::group(QStringLiteral("sales_cash")), QStringLiteral("Ventes & Caisse"));
    EXPECT_EQ(PermissionLabels::group(QStringLiteral("unknown_group")), QStringLiteral("Unknown_group"));
    EXPECT_EQ(PermissionLabels::permission(UserAction::pointerSelf), QStringLiteral("Pointer (soi-même)"));
    AppTranslations::setLocale(QStringLiteral("en_US"));
    EXPECT_EQ(PermissionLabels::role(QStringLiteral("Caissier")), QStringLiteral("Cashier"));
    EXPECT_EQ(PermissionLabels::permission(UserAction::imprimante), QStringLiteral("Use printer"));
    // The locale outlives the test, so it is put back to French for the tests that run after this
    // one.
    AppTranslations::setLocale(QStringLiteral("fr_FR"));
}

TEST(PermissionLabels, Humanize) {
    // The first letter is raised and a space goes before each later capital, even when one is
    // already there: "a1B_c D" becomes "A1 B_c  D" with two spaces. Consecutive capitals are split
    // one by one, underscores stay, and accented letters are raised too.
    const std::vector<std::pair<QString, QString>> cases = {
        {"GestionnaireStock", "Gestionnaire Stock"}, {"sales_cash", "Sales_cash"}, {"gererLInventaire", "Gerer L Inventaire"},
        {"", ""}, {"a1B_c D", "A1 B_c  D"}, {"écranCuisine", "Écran Cuisine"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(PermissionLabels::humanize(in), out) << in.toStdString();
}

// A missing translation would not show as an error, because labels fall back to the humanised
// name. The keys are therefore looked up directly in each locale.
TEST(PermissionLabels, EveryActionAndGroupTranslatedInBothLanguages) {
    for (const QString& locale : AppTranslations::locales()) {
        for (UserAction a : UserActions::all())
            EXPECT_TRUE(AppTranslations::contains(locale, PermissionLabels::permissionKey(a)))
                << locale.toStdString() << " " << UserActions::name(a).toStdString();
        for (const PermissionGroup& g : PermissionGroups::all())
            EXPECT_TRUE(AppTranslations::contains(locale, PermissionLabels::groupKey(g.key))) << g.key.toStdString();
        for (const DefaultRole& r : DefaultRolePermissions::all())
            EXPECT_TRUE(AppTranslations::contains(locale, PermissionLabels::roleKey(r.name))) << r.name.toStdString();
    }
}
