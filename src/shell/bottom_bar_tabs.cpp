/*
 * Filters the shell's tab table by the session user's rights, so the access test and the visible
 * list follow the same rule, and labels the remaining tabs for the current mode.
 */
#include "shell/bottom_bar_tabs.h"

#include "shell/drawer_menu_config.h"
#include "shell/screens_face.h"
#include "shell/shell_session.h"

namespace BottomBarTabs {

bool canAccessIndex(const SessionServices* session, int index) {
    for (const TabItem& tab : ShellMenus::tabs()) {
        if (tab.index != index) continue;
        // A tab without an action is open even when there is no session user.
        if (!tab.action) return true;
        const auto user = ShellSession::user(session);
        return user && user->can(*tab.action, ShellSession::roles(session));
    }
    return false;  // no area gives that tab
}

std::vector<BottomTab> visibleTabs(const SessionServices* session) {
    const DrawerMenuConfig::MenuMode mode = DrawerMenuConfig::menuMode(session);
    std::vector<BottomTab> out;
    for (const TabItem& t : ShellMenus::tabs())
        if (canAccessIndex(session, t.index)) out.push_back(BottomTab{t.index, t.label.of(mode), t.icon});
    return out;
}

}  // namespace BottomBarTabs
