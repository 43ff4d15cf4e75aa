/*
 * Holds the display settings for a settings section and saves each change to the shared file. Both
 * setters go through apply, which adopts the new settings only once they are written and then
 * signals the change.
 */
#include "restaurant/kitchen_display_settings_section_state.h"

#include "restaurant/kitchen_display_service.h"

#include <QDebug>
#include <QPointer>

// Loads from storage_ because the parameter has been moved from, so storage_ must be declared
// before settings_. Without a service there is no shop.
KitchenDisplaySettingsSectionState::KitchenDisplaySettingsSectionState(std::shared_ptr<KitchenDisplayService> kitchen,
                                                                       platform::DorvikSharedStorage storage,
                                                                       ExternalDisplayLauncher launcher, QObject* parent)
    : QObject(parent), storage_(std::move(storage)), launcher_(std::move(launcher)),
      settings_(KitchenDisplaySettings::load(storage_)), hasShop_(kitchen && kitchen->currentAuthBoutique()) {}

QCoro::Task<bool> KitchenDisplaySettingsSectionState::setSoundOnNewTicket(bool on) {
    return apply(settings_.copyWith(std::nullopt, on));
}

QCoro::Task<bool> KitchenDisplaySettingsSectionState::setShowStationLabels(bool on) {
    return apply(settings_.copyWith(on, std::nullopt));
}

QCoro::Task<bool> KitchenDisplaySettingsSectionState::apply(KitchenDisplaySettings next) {
    // The object may be destroyed while the write is pending. The guarded pointer detects that,
    // and the local copy of the storage keeps the save independent of the members.
    QPointer<KitchenDisplaySettingsSectionState> self(this);
    const platform::DorvikSharedStorage storage = storage_;
    bool written = true;
    try {
        co_await next.save(storage);
    } catch (const std::exception& e) {
        qWarning() << "kitchen display settings: not saved:" << e.what();
        written = false;
    }
    if (!self) co_return written;
    // After a failed write the old settings stay, yet changed() is still emitted, so a listener
    // can show the stored value again.
    if (written) settings_ = next;
    emit changed();
    co_return written;
}

QCoro::Task<bool> KitchenDisplaySettingsSectionState::openCompanion() {
    // The copy lives in the coroutine, so the launch does not depend on this object while it
    // waits.
    const ExternalDisplayLauncher launcher = launcher_;
    co_return co_await launcher.openCuisine();
}
