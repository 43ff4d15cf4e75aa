#include "shell/bottom_bar_tabs.h"

#include "shell/drawer_menu_config.h"
#include "shell/shell_icons.h"
#include "shell/shell_session.h"

namespace BottomBarTabs {

bool canAccessIndex(int index) {
    if (index == 0) return true;
    std::optional<UserAction> action;
    switch (index) {
    case 1: action = UserAction::accederAuPanier; break;
    case 2: action = UserAction::consulterLesVentes; break;
    case 3: action = UserAction::consulterLesClients; break;
    case 4: action = UserAction::voirDepenses; break;
    case 5: action = UserAction::consulterLesProduits; break;
    default: return false;
    }
    const auto user = ShellSession::user();
    return user && user->can(*action);
}

std::vector<BottomTab> visibleTabs() {
    const DrawerMenuConfig::MenuMode mode = DrawerMenuConfig::menuMode();
    const bool preparation = mode.preparation;
    const bool ordersWording = mode.ordersWording();
    const std::vector<BottomTab> all = {
        {0, QStringLiteral("dashboard"), ShellIcons::dashboard},
        {1, preparation ? QStringLiteral("preparation") : QStringLiteral("cash_register"), ShellIcons::cashRegister},
        {2, ordersWording ? QStringLiteral("orders") : QStringLiteral("invoices"), ShellIcons::invoices},
        {3, QStringLiteral("client"), ShellIcons::clients},
        {4, QStringLiteral("cash_movement"), ShellIcons::expenses},
        {5, QStringLiteral("articles"), ShellIcons::articles},
    };
    std::vector<BottomTab> out;
    for (const BottomTab& t : all)
        if (canAccessIndex(t.index)) out.push_back(t);
    return out;
}

}  // namespace BottomBarTabs
