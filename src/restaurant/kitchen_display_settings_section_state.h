#pragma once

#include "platform/dorvik_shared_storage.h"
#include "restaurant/external_display_launcher.h"
#include "restaurant/kitchen_display_settings.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class KitchenDisplayService;

// The kitchen display's settings card without widgets: the settings read once when it is made,
// each switch written whole before it is shown, and the companion application's launch.
class KitchenDisplaySettingsSectionState : public QObject {
    Q_OBJECT
public:
    KitchenDisplaySettingsSectionState(std::shared_ptr<KitchenDisplayService> kitchen, platform::DorvikSharedStorage storage,
                                       ExternalDisplayLauncher launcher, QObject* parent = nullptr);

    // No signed-in shop: the card says so and offers nothing.
    bool hasShop() const { return hasShop_; }
    const KitchenDisplaySettings& settings() const { return settings_; }

    // True once written; a failed write keeps the former settings (and says changed, so that
    // a switch goes back).
    QCoro::Task<bool> setSoundOnNewTicket(bool on);
    QCoro::Task<bool> setShowStationLabels(bool on);
    QCoro::Task<bool> openCompanion();

signals:
    void changed();

private:
    QCoro::Task<bool> apply(KitchenDisplaySettings next);

    platform::DorvikSharedStorage storage_;
    ExternalDisplayLauncher launcher_;
    KitchenDisplaySettings settings_;
    bool hasShop_ = false;
};
