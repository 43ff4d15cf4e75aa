#pragma once

#include "restaurant/kitchen_display_settings_section_state.h"

#include <QWidget>

class QCheckBox;
class ToastCenter;

// The kitchen display's card of the printers page: the sound and station switches, each shown
// in its new position once written, and the button that opens the kitchen companion.
class KitchenDisplaySettingsSection : public QWidget {
    Q_OBJECT
public:
    KitchenDisplaySettingsSection(std::shared_ptr<KitchenDisplayService> kitchen, platform::DorvikSharedStorage storage,
                                  ExternalDisplayLauncher launcher, ToastCenter& toasts, QWidget* parent = nullptr);

    KitchenDisplaySettingsSectionState& state() { return *state_; }
    QCheckBox* soundSwitch() const { return sound_; }
    QCheckBox* stationsSwitch() const { return stations_; }

private:
    void sync();
    QCoro::Task<void> openCompanion();

    KitchenDisplaySettingsSectionState* state_;
    ToastCenter& toasts_;
    QCheckBox* sound_ = nullptr;
    QCheckBox* stations_ = nullptr;
};
