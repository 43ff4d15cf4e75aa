#pragma once

#include "docdb/value.h"
#include "roles/user_action.h"
#include "shell/drawer_menu.h"
#include "shell/drawer_menu_config.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// A menu label that follows the kind of business: the preparation wording when set and the shop
// prepares, else the orders wording when set and the shop speaks of orders, else the plain key.
struct MenuLabel {
    QString key;
    QString preparation;
    QString orders;
    QString of(const DrawerMenuConfig::MenuMode& mode) const;
    bool operator==(const MenuLabel&) const = default;
};

// One drawer entry as an area declares it; the drawer orders the entries by number and draws a
// divider between the modules (1..20) and the device entries.
struct DrawerItem {
    int number = 0;
    DrawerMenuFeature feature = DrawerMenuFeature::dashboard;
    MenuLabel label;
    QString icon;
    std::optional<UserAction> action;  // the right that shows it, if any
    DrawerOpen open = DrawerOpen::push;
    QString route;
    bool longPress = false;
    docdb::Map extraArgs = {};
    bool notInPreparationNorForServeur = false;  // the proforma invoices
    std::optional<UserAction> orAction = {};      // a second right that shows it as well
    bool operator==(const DrawerItem&) const = default;
};

// One bottom-bar tab as an area declares it.
struct TabItem {
    int index = 0;  // 0..5
    MenuLabel label;
    QString icon;
    std::optional<UserAction> action;  // none: always there
    bool operator==(const TabItem&) const = default;
};

// What the application needs of an area's screens, in one place: its routes, registered on
// the route table with the sources the area was given, and its drawer entries and bottom-bar tabs.
struct ScreensFace {
    QString area;
    std::function<void()> routes;
    std::vector<DrawerItem> drawer;
    std::vector<TabItem> tabs;
};

// The drawer entries and tabs of the faces the application listed; the drawer and the bottom bar
// are built from these. A new wiring (each test's) installs its own.
namespace ShellMenus {
void install(const std::vector<ScreensFace>& faces);
void install(std::vector<DrawerItem> drawer, std::vector<TabItem> tabs);
const std::vector<DrawerItem>& drawer();  // by number
const std::vector<TabItem>& tabs();       // by index
}  // namespace ShellMenus
