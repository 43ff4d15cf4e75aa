/*
 * Keeps the selected index within the categories at each change; a single category starts with its
 * section open, and as back() then has no list to return to, it answers false and the page is
 * left.
 */
#include "shop_admin/config_boutique_page_state.h"

#include "shop_admin/config_boutique_category.h"

ConfigBoutiquePageState::ConfigBoutiquePageState(int categoryCount, int initialIndex)
    : count_(categoryCount), selected_(ConfigBoutiqueHub::clampedIndex(initialIndex, categoryCount)),
      sectionOpen_(categoryCount == 1) {}

void ConfigBoutiquePageState::select(int index) { selected_ = ConfigBoutiqueHub::clampedIndex(index, count_); }

void ConfigBoutiquePageState::openSection(int index) {
    select(index);
    sectionOpen_ = count_ > 0;
}

bool ConfigBoutiquePageState::back() {
    if (!backClosesSection()) return false;
    sectionOpen_ = false;
    return true;
}
