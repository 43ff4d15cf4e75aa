/*
 * Holds what a role editor shows and changes, with no widget involved. The constructor fixes the
 * visible groups from the enterprise's modules and the shop; selecting a role copies its
 * permission names into selection_, the toggles edit that copy, and save() writes it through the
 * shared service. A role written but not yet listed is remembered by name in pendingName_ until
 * rolesUpdated() finds it. The coroutines use this object after they resume, so it must outlive
 * them.
 */
#include "users/role_editor_state.h"

#include "foundation/record_fields.h"
#include "session/entreprise_keys.h"

namespace {
bool on(const docdb::Map& m, const char* key) { return records::parseSwitch(m.value(QString::fromLatin1(key))); }

// An application error gives its translation key; other exceptions give their plain what() text,
// so the result is not always a key.
QString errorKey(const std::exception& e) {
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e)) return d->translationKey();
    return QString::fromUtf8(e.what());
}
}  // namespace

RoleEditorState::RoleEditorState(Boutique shop, Utilisateur user, RolePermissionService& roles)
    : shop_(std::move(shop)), user_(std::move(user)), roles_(roles) {
    if (user_.entreprise) entreprise_ = *user_.entreprise;
    for (const auto& [k, v] : shop_.entreprise) entreprise_.insert(k, v);
    const bool vitrine = on(entreprise_, "module_vitrine");
    const bool reseau = on(entreprise_, "module_reseau");
    for (const PermissionGroup& g : PermissionGroups::all()) {
        // Groups not named below stay enabled whatever the modules.
        bool enabled = true;
        if (g.key == QLatin1String("hr")) enabled = on(entreprise_, "module_rh");
        else if (g.key == QLatin1String("real_estate")) enabled = on(entreprise_, "module_immo");
        else if (g.key == QLatin1String("fleet")) enabled = on(entreprise_, "module_camions");
        else if (g.key == QLatin1String("online")) enabled = vitrine || reseau;
        else if (g.key == QLatin1String("kitchen")) enabled = shop_.isHospitality();
        if (!enabled) continue;
        PermissionGroup shown{g.key, {}};
        for (UserAction a : g.actions) {
            if (g.key == QLatin1String("online")) {
                const bool storefront = a == UserAction::gererSiteVitrine || a == UserAction::consulterSiteVitrine;
                // With module_vitrine on and module_reseau off, only the two site actions of this
                // group get through; the other way round, all but those two.
                if (storefront ? !vitrine : !reseau) continue;
            }
            shown.actions.push_back(a);
        }
        // groups_ is filled here and not touched again, which lets the editor view keep pointers
        // to its elements.
        if (!shown.actions.empty()) groups_.push_back(std::move(shown));
    }
}

int RoleEditorState::total() const {
    int n = 0;
    for (const auto& g : groups_) n += int(g.actions.size());
    return n;
}

int RoleEditorState::selectedCount(const QStringList& names) const {
    int n = 0;
    for (const auto& g : groups_)
        for (UserAction a : g.actions) n += names.contains(UserActions::name(a)) ? 1 : 0;
    return n;
}

int RoleEditorState::groupSelected(const PermissionGroup& group) const {
    int n = 0;
    for (UserAction a : group.actions) n += selection_.contains(UserActions::name(a)) ? 1 : 0;
    return n;
}

RoleEditorState::Box RoleEditorState::groupBox(const PermissionGroup& group) const {
    const int n = groupSelected(group);
    // Tested first, so a group without actions counts as unchecked rather than full. Of five
    // actions, 0 give Unchecked, 2 Mixed and 5 Checked.
    if (n == 0) return Box::Unchecked;
    return n == int(group.actions.size()) ? Box::Checked : Box::Mixed;
}

QCoro::Task<void> RoleEditorState::load() {
    loading_ = true;
    const QString id = shop_.entreprise.value(EntrepriseKeys::id).toString();
    std::exception_ptr failure;
    try {
        // A local, not a temporary of the awaited call: the compiler mishandles those.
        std::optional<QString> entrepriseId;
        if (!id.isEmpty()) entrepriseId = id;
        co_await roles_.initialize(shop_.entreprise, entrepriseId);
    } catch (...) {
        // Held until loading_ is cleared: a flag left up by a failed load would make the page
        // refuse every later reload. The caller gets the exception after that.
        failure = std::current_exception();
    }
    loading_ = false;
    if (failure) std::rethrow_exception(failure);
    const std::vector<RolePermission> all = roles();
    // A role already selected is left alone, so a reload does not discard the edits in selection_.
    if (!selected_ && !all.empty()) selectRole(all.front());
}

std::vector<RolePermission> RoleEditorState::roles() const { return roles_.roles(); }

void RoleEditorState::selectByName(const QString& nom) {
    // Until the name turns up in the table, the present role and selection stay as they are.
    pendingName_ = nom;
    rolesUpdated();
}

bool RoleEditorState::rolesUpdated() {
    if (!pendingName_) return false;
    for (const RolePermission& r : roles()) {
        if (r.nom != *pendingName_) continue;
        pendingName_.reset();
        selectRole(r);
        return true;
    }
    return false;
}

void RoleEditorState::prepareNewRole() {
    // A name still awaited is dropped too, or the next table change would select that role over
    // the new one.
    pendingName_.reset();
    selected_.reset();
    selection_.clear();
    editorOpen_ = false;
}

void RoleEditorState::selectRole(const RolePermission& role) {
    selected_ = role;
    selection_ = role.permissions;
}

void RoleEditorState::toggle(UserAction action) {
    const QString n = UserActions::name(action);
    // removeAll() answers how many entries it took out: zero means the name was absent and has to
    // be added. Repeated names go together.
    if (!selection_.removeAll(n)) selection_ << n;
}

void RoleEditorState::toggleGroup(const PermissionGroup& group) {
    // Decided before the loop, as each step changes what groupBox() would answer.
    const bool all = groupBox(group) == Box::Checked;
    for (UserAction a : group.actions) {
        const QString n = UserActions::name(a);
        if (all) selection_.removeAll(n);
        else if (!selection_.contains(n)) selection_ << n;
    }
}

void RoleEditorState::selectAll() {
    // Only visible actions come in, each once; names of hidden actions already in the selection
    // stay.
    for (const auto& g : groups_)
        for (UserAction a : g.actions)
            if (!selection_.contains(UserActions::name(a))) selection_ << UserActions::name(a);
}

void RoleEditorState::deselectAll() { selection_.clear(); }

RoleEditor RoleEditorState::editor() const { return RoleEditor{user_.code, user_.isRoot, user_.role}; }

QCoro::Task<std::optional<QString>> RoleEditorState::save(QString name) {
    name = name.trimmed();
    if (name.isEmpty()) co_return QStringLiteral("role_name_required");
    RolePermission record;
    if (selected_) record.id = selected_->id;
    // A system role keeps its name.
    record.nom = nameReadOnly() ? selected_->nom : name;
    // The whole selection is written, names of hidden actions included, so a permission of a
    // module that is off survives an edit unless deselectAll() removed it.
    record.permissions = selection_;
    record.entreprise = shop_.entreprise;
    record.isSystem = selected_ && selected_->isSystem;
    auto& service = roles_;
    const RoleEditor by = editor();
    std::optional<QString> failure;
    try {
        co_await service.saveRole(record, by);
        co_await service.refresh();
    } catch (const std::exception& e) {
        failure = errorKey(e);
    }
    // On failure the role and its edited selection are left as they were, ready for another try.
    if (failure) co_return failure;
    // What was written is the role now, whether or not the table shows it yet; a new one has
    // its id only once the table does.
    record.nom = record.nom.trimmed();
    if (record.id) selectRole(record);
    else selectByName(record.nom);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> RoleEditorState::deleteSelected() {
    if (!mayDelete()) co_return std::nullopt;
    auto& service = roles_;
    const RoleEditor by = editor();
    std::optional<QString> failure;
    try {
        co_await service.deleteRole(*selected_, by);
        co_await service.refresh();
    } catch (const std::exception& e) {
        failure = errorKey(e);
    }
    if (failure) co_return failure;
    // The deleted role must not stay selected, or a later save would write under its id. Picking
    // another role is left to the page.
    prepareNewRole();
    co_return std::nullopt;
}
