#pragma once

#include "storefront/site_web_settings_section_id.h"

#include <QObject>

#include <optional>
#include <vector>

// Which section of a storefront settings page is shown. It lives as long as the shell, so the
// choice survives the page's rebuilds and a switch between the phone and desktop layouts.
class SiteWebSettingsShellState : public QObject {
    Q_OBJECT
public:
    // sections: never empty. initial: shown first when listed, else the first section.
    SiteWebSettingsShellState(std::vector<SiteWebSettingsSectionId> sections, std::optional<SiteWebSettingsSectionId> initial,
                              QObject* parent = nullptr);

    const std::vector<SiteWebSettingsSectionId>& sections() const { return sections_; }
    SiteWebSettingsSectionId selected() const { return selected_; }
    bool contains(SiteWebSettingsSectionId id) const;
    // A section not in the list is ignored.
    void select(SiteWebSettingsSectionId id);

signals:
    // Before the switch, so that a field being edited is left while it is still shown.
    void aboutToSwitch();
    void selectedChanged(SiteWebSettingsSectionId id);

private:
    std::vector<SiteWebSettingsSectionId> sections_;
    SiteWebSettingsSectionId selected_;
};
