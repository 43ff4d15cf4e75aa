#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace platform {
class DorvikSharedStorage;
}

// The kitchen display's device settings, shared with the kitchen companion application. Only
// the sound and the station labels are changed here; the other two are kept as read.
class KitchenDisplaySettings {
public:
    static constexpr bool kSoundOnNewTicket = true;
    static constexpr bool kAutoOpenOnStartup = false;
    static constexpr bool kUseNativeSecondWindow = true;
    static constexpr bool kShowStationLabels = true;

    KitchenDisplaySettings() = default;

    bool soundOnNewTicket() const { return sound_; }
    bool autoOpenOnStartup() const { return autoOpen_; }
    bool useNativeSecondWindow() const { return nativeWindow_; }
    bool showStationLabels() const { return stationLabels_; }

    // No file, an unreadable or newer one, or any of the four of another kind than boolean:
    // the defaults, all four. A key absent or null takes its default.
    static KitchenDisplaySettings load(const platform::DorvikSharedStorage& storage);
    // Completes once the whole file was written; fails when the write failed.
    QCoro::Task<void> save(const platform::DorvikSharedStorage& storage) const;
    KitchenDisplaySettings copyWith(std::optional<bool> showStationLabels, std::optional<bool> soundOnNewTicket) const;
    // The four keys in their order.
    docdb::Map toJson() const;

    bool operator==(const KitchenDisplaySettings&) const = default;

private:
    bool sound_ = kSoundOnNewTicket;
    bool autoOpen_ = kAutoOpenOnStartup;
    bool nativeWindow_ = kUseNativeSecondWindow;
    bool stationLabels_ = kShowStationLabels;
};
