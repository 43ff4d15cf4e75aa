#pragma once

#include "docdb/value.h"
#include "roles/user_action.h"
#include "session/boutique.h"
#include "shell/drawer_menu_config.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What an entry does when tapped.
enum class DrawerOpen {
    replaceWithDashboard,  // replace the whole stack with the dashboard
    cashRegister,          // settle the shop, then the cash-register flow
    pushForShop,           // settle the shop, then push the route with it
    push,                  // push the route, no shop
    logout,                // end the session, then the sign-in page
    divider,               // not an entry: the line between the modules and the device entries
};

// One row of the navigation drawer, as data: the drawer draws it, ShellNavigation runs it.
struct DrawerEntry {
    int number = 0;  // its place in the menu table (1..24); 0 for the divider
    DrawerMenuFeature feature = DrawerMenuFeature::dashboard;
    QString labelKey;
    QString icon;
    std::optional<UserAction> action;  // the permission it needs, if any
    bool permitted = true;             // false: kept in the list, drawn as nothing
    DrawerOpen open = DrawerOpen::push;
    QString route;
    docdb::Map extraArgs;     // beside the shop and the with-drawer flag
    bool longPress = false;   // a long press forces the shop choice once
};

namespace DrawerMenuBuilder {
// The entries for a screen working on the given shop (which only feeds the feature switches),
// rebuilt on every call from the session user, his rights, the context shop and the store.
std::vector<DrawerEntry> buildMenuItems(const SessionServices* session, const std::optional<Boutique>& shop = std::nullopt);
// The rows that take room: permitted entries and the divider.
std::vector<DrawerEntry> shownEntries(const std::vector<DrawerEntry>& entries);
// What a drawn drawer shows (its rows' numbers and labels), to tell when it must be drawn again:
// a module switched on or off, or a right granted, while the session lasts.
QStringList shownRows(const SessionServices* session, const std::optional<Boutique>& shop = std::nullopt);
}  // namespace DrawerMenuBuilder
