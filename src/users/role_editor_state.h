#pragma once

#include "roles/default_role_permissions.h"
#include "roles/role_permission.h"
#include "roles/role_permission_service.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>
#include <vector>

// The roles editor without its widgets: which groups and actions show for the page's shop, the
// selection being edited and the save and delete of the selected role.
class RoleEditorState {
public:
    enum class Box { Unchecked, Mixed, Checked };

    RoleEditorState(Boutique shop, Utilisateur user, RolePermissionService& roles);

    bool accessAllowed() const { return user_.can(UserAction::gererLesUtilisateurs, roles_); }
    // The signed-in user's enterprise map with the shop's own entries over it.
    const docdb::Map& entreprise() const { return entreprise_; }
    // The enabled groups, "online" reduced to the modules that are on; empty groups dropped.
    const std::vector<PermissionGroup>& visibleGroups() const { return groups_; }
    int total() const;
    // How many visible actions have their name in names (hidden and unknown names ignored).
    int selectedCount(const QStringList& names) const;
    int selectedCount() const { return selectedCount(selection_); }
    int groupSelected(const PermissionGroup& group) const;
    Box groupBox(const PermissionGroup& group) const;

    const std::optional<RolePermission>& selected() const { return selected_; }
    const QStringList& selection() const { return selection_; }
    bool nameReadOnly() const { return selected_ && selected_->isSystem; }
    bool mayDelete() const { return selected_ && !selected_->isSystem; }

    // Loads the enterprise's roles; with none selected, the first (by name) is.
    QCoro::Task<void> load();
    bool loading() const { return loading_; }
    std::vector<RolePermission> roles() const;
    // The role's tile count: its stored names that are visible actions.
    int tileCount(const RolePermission& role) const { return selectedCount(role.permissions); }
    // The compact layout's editor page, over the list.
    bool editorOpen() const { return editorOpen_; }
    void setEditorOpen(bool open) { editorOpen_ = open; }

    void selectRole(const RolePermission& role);
    // Selects the role of that name, now or, for a write the table does not show yet, as
    // soon as it does (see rolesUpdated).
    void selectByName(const QString& nom);
    // After the table changed: true when a role awaited by selectByName got selected.
    bool rolesUpdated();
    void prepareNewRole();
    void toggle(UserAction action);
    // All selected: the group's names go; otherwise they all come in.
    void toggleGroup(const PermissionGroup& group);
    void selectAll();
    // Empties the whole selection, names of hidden actions included.
    void deselectAll();

    // Saves the selected role (a new one when none is selected) under the trimmed name; the
    // error key on failure ("role_name_required", "role_name_exists", "access_denied"...).
    QCoro::Task<std::optional<QString>> save(QString name);
    QCoro::Task<std::optional<QString>> deleteSelected();

private:
    RoleEditor editor() const;

    Boutique shop_;
    Utilisateur user_;
    RolePermissionService& roles_;
    docdb::Map entreprise_;
    std::vector<PermissionGroup> groups_;
    std::optional<RolePermission> selected_;
    QStringList selection_;
    std::optional<QString> pendingName_;
    bool loading_ = false;
    bool editorOpen_ = false;
};
