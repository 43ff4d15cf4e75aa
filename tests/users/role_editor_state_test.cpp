/*
 * Runs the role editor's state against a test world's role service, without any widget. A shop
 * decides which permission groups are visible, a user decides who may save, and a selected role
 * supplies the names to edit. The tests then change the selection through toggles and the select
 * and deselect calls, and check what is counted, kept or stored. Names outside the visible groups
 * stay in the selection until everything is deselected. Tests that sign up dispose of the role
 * service before the world goes away.
 */
#include "roles/role_permission_service.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "users/role_editor_state.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {
Boutique shop(const Map& entreprise, const QString& type = "Commerce générale") {
    Map m{{"nom", "Kaloum"}, {"entreprise", entreprise}, {"type_activite", type}};
    return Boutique::fromJson("b1", m);
}
Utilisateur user(const QString& code, const QString& role) {
    Map m{{"nom", "Awa"}, {"code", code}, {"role", role}, {"entreprise", Map{{"id", "E1"}}}};
    return Utilisateur::fromJson("u1", m);
}
QStringList keys(const RoleEditorState& s) {
    QStringList k;
    for (const auto& g : s.visibleGroups()) k << g.key;
    return k;
}
// The pointer refers into the list visibleGroups() hands out, so it is good only as long as that
// list; a hidden group gives null.
const PermissionGroup* group(const RoleEditorState& s, const char* key) {
    for (const auto& g : s.visibleGroups())
        if (g.key == QLatin1String(key)) return &g;
    return nullptr;
}
}  // namespace

TEST(RoleEditorState, GroupsFollowModulesAndShopType) {
    TestWorld world;
    const RoleEditorState plain(shop(Map{{"id", "E1"}}), user("", ""), world.roles());
    EXPECT_FALSE(keys(plain).contains("hr"));
    EXPECT_FALSE(keys(plain).contains("kitchen"));
    EXPECT_FALSE(keys(plain).contains("online"));

    // The HR module is switched on here by the text "oui" rather than a boolean, and the shop type
    // brings in the kitchen group.
    const RoleEditorState vitrine(shop(Map{{"id", "E1"}, {"module_vitrine", true}, {"module_rh", "oui"}}, "Restauration"),
                                  user("", ""), world.roles());
    EXPECT_TRUE(keys(vitrine).contains("hr"));
    EXPECT_TRUE(keys(vitrine).contains("kitchen"));
    const PermissionGroup* online = group(vitrine, "online");
    ASSERT_TRUE(online);
    EXPECT_EQ(online->actions, (std::vector<UserAction>{UserAction::gererSiteVitrine, UserAction::consulterSiteVitrine}));
    EXPECT_GT(vitrine.total(), plain.total());
}

TEST(RoleEditorState, HiddenNamesSurviveUnlessDeselectAll) {
    TestWorld world;
    RoleEditorState s(shop(Map{{"id", "E1"}}), user("", ""), world.roles());
    RolePermission role;
    role.id = "r1";
    role.nom = "Caissier";
    // One name from a visible group, one from the HR group this shop hides, and one no group
    // knows: the count is 1.
    role.permissions = {"vendreDesProduits", "gererLesEmployes", "inconnu"};
    s.selectRole(role);
    EXPECT_EQ(s.selectedCount(), 1);  // the HR and unknown names are not counted
    const PermissionGroup& first = s.visibleGroups().front();
    s.selectAll();
    EXPECT_EQ(s.selectedCount(), s.total());
    EXPECT_TRUE(s.selection().contains("gererLesEmployes"));
    s.toggle(first.actions.front());
    // One action taken out of a full group leaves it mixed, unless it was the group's only action,
    // which leaves it unchecked.
    EXPECT_EQ(s.groupBox(first), first.actions.size() > 1 ? RoleEditorState::Box::Mixed : RoleEditorState::Box::Unchecked);
    s.toggleGroup(first);  // mixed: the whole group comes in
    EXPECT_EQ(s.groupBox(first), RoleEditorState::Box::Checked);
    s.toggleGroup(first);
    EXPECT_EQ(s.groupBox(first), RoleEditorState::Box::Unchecked);
    s.deselectAll();
    EXPECT_TRUE(s.selection().isEmpty());
}

TEST(RoleEditorState, SystemRoleAndRights) {
    TestWorld world;
    world.signUp();
    RoleEditorState cashier(shop(Map{{"id", "E1"}}), user("123456", "Caissier"), world.roles());
    EXPECT_FALSE(cashier.accessAllowed());
    // The name is a valid one, so the refusal comes from the user's rights; save answers with an
    // error code, or nullopt on success.
    EXPECT_EQ(await(cashier.save("Livreur")), std::optional<QString>("access_denied"));
    // With an empty code and role this user passes the access check, so the blank name is what
    // stops the save.
    RoleEditorState manager(shop(Map{{"id", "E1"}}), user("", ""), world.roles());
    EXPECT_EQ(await(manager.save("   ")), std::optional<QString>("role_name_required"));
    RolePermission system;
    system.id = "s1";
    system.nom = "Administrateur";
    system.isSystem = true;
    manager.selectRole(system);
    EXPECT_TRUE(manager.nameReadOnly());
    EXPECT_FALSE(manager.mayDelete());
    EXPECT_EQ(await(manager.deleteSelected()), std::nullopt);  // nothing to do
    await(world.roles().dispose());
}

TEST(RoleEditorState, HiddenHrNamesSurviveASaveUnlessDeselectAll) {
    TestWorld world;
    world.signUp();
    RoleEditorState s(shop(Map{{"id", "E1"}}), user("", ""), world.roles());
    await(s.load());
    std::optional<RolePermission> cashier;
    for (const RolePermission& r : s.roles())
        if (r.nom == "Caissier") cashier = r;
    // Stops the test before the optional is dereferenced if load() brought in no role of that
    // name.
    ASSERT_TRUE(cashier);
    RolePermission withHr = *cashier;
    withHr.permissions << "gererLesEmployes";
    // The tile counts only what the editor shows.
    EXPECT_EQ(s.tileCount(withHr), s.tileCount(*cashier));
    s.selectRole(withHr);
    ASSERT_EQ(await(s.save("Caissier")), std::nullopt);
    // Reads the document again on each call, so the checks see what the save wrote and not the
    // editor's own selection.
    const auto stored = [&] {
        const auto doc = await(world.db().collection("roles").doc(*cashier->id).get());
        return RolePermission::fromJson(doc.id(), doc.data());
    };
    EXPECT_TRUE(stored().permissions.contains("gererLesEmployes"));
    EXPECT_TRUE(stored().isSystem);
    s.deselectAll();
    ASSERT_EQ(await(s.save("Caissier")), std::nullopt);
    EXPECT_TRUE(stored().permissions.isEmpty());
    await(world.roles().dispose());
}
