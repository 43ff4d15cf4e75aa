/*
 * Loads the kitchen display's four flags from the shared file and writes them back as one object.
 * A caller loads the settings, derives a changed copy with copyWith and saves that copy; the
 * object itself is not altered on the way. Loading does not throw for a failed storage read but
 * gives the defaults, while a failed save is reported through its task.
 */
#include "restaurant/kitchen_display_settings.h"

#include "docdb/json.h"
#include "platform/dorvik_shared_storage.h"
#include "restaurant/kitchen_display_settings_keys.h"

namespace KDK = KitchenDisplaySettingsKeys;

KitchenDisplaySettings KitchenDisplaySettings::load(const platform::DorvikSharedStorage& storage) {
    platform::SharedJsonRead read;
    try {
        read = storage.readJson(KDK::file);
    } catch (const std::exception&) {
        return {};
    }
    if (read.state != platform::SharedJsonRead::State::object) return {};
    const docdb::Map& m = read.object;
    // All four are checked before one is used, so a file is taken whole or not at all. With
    // soundOnNewTicket false and showStationLabels "yes", the result is the defaults, sound on,
    // and the stored false is not used.
    for (const QString& key : {KDK::soundOnNewTicket, KDK::autoOpenOnStartup, KDK::useNativeSecondWindow, KDK::showStationLabels}) {
        const docdb::Value v = m.value(key);
        if (!v.isNull() && !v.isBool()) return {};
    }
    // After the check above, a value that is not a boolean can only be absent or null, which is
    // when the fallback applies.
    const auto flag = [&m](const QString& key, bool fallback) {
        const docdb::Value v = m.value(key);
        return v.isBool() ? v.toBool() : fallback;
    };
    KitchenDisplaySettings s;
    s.sound_ = flag(KDK::soundOnNewTicket, kSoundOnNewTicket);
    s.autoOpen_ = flag(KDK::autoOpenOnStartup, kAutoOpenOnStartup);
    s.nativeWindow_ = flag(KDK::useNativeSecondWindow, kUseNativeSecondWindow);
    s.stationLabels_ = flag(KDK::showStationLabels, kShowStationLabels);
    return s;
}

docdb::Map KitchenDisplaySettings::toJson() const {
    return docdb::Map{{KDK::soundOnNewTicket, sound_},
                      {KDK::autoOpenOnStartup, autoOpen_},
                      {KDK::useNativeSecondWindow, nativeWindow_},
                      {KDK::showStationLabels, stationLabels_}};
}

// Not a coroutine itself: the JSON text is built during the call, so later changes to this object
// do not reach the file.
QCoro::Task<void> KitchenDisplaySettings::save(const platform::DorvikSharedStorage& storage) const {
    docdb::Map object = toJson();
    // The version goes last, as every shared object is written.
    object.insert(platform::DorvikSharedStorage::schemaVersionKey, platform::DorvikSharedStorage::kSchemaVersion);
    return storage.write(KDK::file, QString::fromUtf8(docdb::json::write(docdb::Value(std::move(object)))));
}

// An empty optional leaves its flag as it is. Both parameters have the same type, so swapped
// arguments would compile: labels come first, sound second.
KitchenDisplaySettings KitchenDisplaySettings::copyWith(std::optional<bool> showStationLabels,
                                                        std::optional<bool> soundOnNewTicket) const {
    KitchenDisplaySettings s = *this;
    if (showStationLabels) s.stationLabels_ = *showStationLabels;
    if (soundOnNewTicket) s.sound_ = *soundOnNewTicket;
    return s;
}
