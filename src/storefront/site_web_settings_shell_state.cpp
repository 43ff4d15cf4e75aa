/*
 * Holds the section list of a settings page and its selection, which changes only to another
 * listed section, with one signal before the change and one after.
 */
#include "storefront/site_web_settings_shell_state.h"

#include <algorithm>
#include <cassert>

SiteWebSettingsShellState::SiteWebSettingsShellState(std::vector<SiteWebSettingsSectionId> sections,
                                                     std::optional<SiteWebSettingsSectionId> initial, QObject* parent)
    : QObject(parent), sections_(std::move(sections)) {
    assert(!sections_.empty() && "a settings page lists at least one section");
    // Where assert is compiled out, an empty list still leaves selected_ with a defined value.
    selected_ = sections_.empty() ? SiteWebSettingsSectionId::publication : sections_.front();
    if (initial && contains(*initial)) selected_ = *initial;
}

bool SiteWebSettingsShellState::contains(SiteWebSettingsSectionId id) const {
    return std::find(sections_.begin(), sections_.end(), id) != sections_.end();
}

void SiteWebSettingsShellState::select(SiteWebSettingsSectionId id) {
    // Choosing the shown section again emits neither signal.
    if (!contains(id) || id == selected_) return;
    emit aboutToSwitch();
    selected_ = id;
    emit selectedChanged(id);
}
