/*
 * Turns the shell's menu table into drawer rows in two stages. buildMenuItems drops the rows whose
 * feature is off and marks the others as permitted or not; shownEntries then removes those without
 * permission. shownRows runs both stages and reduces the result to comparable text.
 */
#include "shell/drawer_menu.h"

#include "shell/screens_face.h"
#include "shell/shell_session.h"

namespace DrawerMenuBuilder {

namespace {
// The table has to list rows up to this number before the higher ones, or the divider would not
// separate the two groups.
constexpr int lastModuleEntry = 20;
}  // namespace

std::vector<DrawerEntry> buildMenuItems(const SessionServices* session, const std::optional<Boutique>& shop) {
    const std::optional<Boutique> context = DrawerMenuConfig::contextBoutique(session, shop);
    const auto user = ShellSession::user(session);
    const DrawerMenuConfig::MenuMode mode = DrawerMenuConfig::menuMode(session);
    const bool serveur = user && user->isServeur();

    std::vector<DrawerEntry> out;
    bool divided = false;
    for (const DrawerItem& row : ShellMenus::drawer()) {
        // The device entries follow a line under the modules, when a module precedes them.
        if (row.number > lastModuleEntry && !divided) {
            // Set even when no line is added, so a later device row cannot bring one. This runs
            // before the feature tests, so the line does not depend on the first device row being
            // kept.
            divided = true;
            if (!out.empty())
                out.push_back(DrawerEntry{0, DrawerMenuFeature::dashboard, {}, {}, std::nullopt, true, DrawerOpen::divider, {}, {}, false});
        }
        if (!DrawerMenuConfig::isFeatureEnabled(session, row.feature, context)) continue;
        if (row.notInPreparationNorForServeur && (mode.preparation || serveur)) continue;
        DrawerEntry e;
        e.number = row.number;
        e.feature = row.feature;
        e.labelKey = row.label.of(mode);
        e.icon = row.icon;
        e.action = row.action;
        // An absent action grants nothing, so a row without orAction gains no second chance.
        const auto may = [&](const std::optional<UserAction>& a) { return a && user && user->can(*a, ShellSession::roles(session)); };
        // Either right is enough: action refused and orAction granted gives a permitted row. A row
        // with no action is permitted even without a user.
        e.permitted = !row.action || may(row.action) || may(row.orAction);
        e.open = row.open;
        e.route = row.route;
        e.extraArgs = row.extraArgs;
        e.longPress = row.longPress;
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<DrawerEntry> shownEntries(const std::vector<DrawerEntry>& entries) {
    std::vector<DrawerEntry> out;
    for (const DrawerEntry& e : entries)
        if (e.permitted) out.push_back(e);
    return out;
}

QStringList shownRows(const SessionServices* session, const std::optional<Boutique>& shop) {
    QStringList rows;
    // The divider has number 0 and no label, so it appears as "0 " and its coming or going also
    // changes the list.
    for (const DrawerEntry& e : shownEntries(buildMenuItems(session, shop))) rows << QString::number(e.number) + QLatin1Char(' ') + e.labelKey;
    return rows;
}

}  // namespace DrawerMenuBuilder
