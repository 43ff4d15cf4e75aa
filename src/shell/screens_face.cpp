/*
 * Gathers the drawer entries and bottom-bar tabs of the installed areas into two process-wide
 * lists, and picks a label's wording for the kind of business. Both lists stay empty until
 * install, and a later install replaces them whole.
 */
#include "shell/screens_face.h"

#include <algorithm>

QString MenuLabel::of(const DrawerMenuConfig::MenuMode& mode) const {
    // With preparation on but no preparation wording, the next test still holds, so orders is
    // tried before key.
    if (mode.preparation && !preparation.isEmpty()) return preparation;
    if (mode.ordersWording() && !orders.isEmpty()) return orders;
    return key;
}

namespace ShellMenus {
namespace {
std::vector<DrawerItem>& drawerRows() {
    static std::vector<DrawerItem> rows;
    return rows;
}
std::vector<TabItem>& tabRows() {
    static std::vector<TabItem> rows;
    return rows;
}
}  // namespace

void install(const std::vector<ScreensFace>& faces) {
    std::vector<DrawerItem> drawer;
    std::vector<TabItem> tabs;
    for (const ScreensFace& face : faces) {
        drawer.insert(drawer.end(), face.drawer.begin(), face.drawer.end());
        tabs.insert(tabs.end(), face.tabs.begin(), face.tabs.end());
    }
    install(std::move(drawer), std::move(tabs));
}

void install(std::vector<DrawerItem> drawer, std::vector<TabItem> tabs) {
    // Stable, so entries with equal numbers keep the order of their faces.
    std::stable_sort(drawer.begin(), drawer.end(), [](const DrawerItem& a, const DrawerItem& b) { return a.number < b.number; });
    std::stable_sort(tabs.begin(), tabs.end(), [](const TabItem& a, const TabItem& b) { return a.index < b.index; });
    drawerRows() = std::move(drawer);
    tabRows() = std::move(tabs);
}

const std::vector<DrawerItem>& drawer() { return drawerRows(); }
const std::vector<TabItem>& tabs() { return tabRows(); }
}  // namespace ShellMenus
