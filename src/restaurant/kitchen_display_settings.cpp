#include "restaurant/kitchen_display_settings.h"

#include "docdb/json.h"
#include "platform/dorvik_shared_storage.h"
#include "restaurant/kitchen_display_settings_keys.h"

namespace K = KitchenDisplaySettingsKeys;

KitchenDisplaySettings KitchenDisplaySettings::load(const platform::DorvikSharedStorage& storage) {
    platform::SharedJsonRead read;
    try {
        read = storage.readJson(K::file);
    } catch (const std::exception&) {
        return {};
    }
    if (read.state != platform::SharedJsonRead::State::object) return {};
    const docdb::Map& m = read.object;
    for (const QString& key : {K::soundOnNewTicket, K::autoOpenOnStartup, K::useNativeSecondWindow, K::showStationLabels}) {
        const docdb::Value v = m.value(key);
        if (!v.isNull() && !v.isBool()) return {};
    }
    const auto flag = [&m](const QString& key, bool fallback) {
        const docdb::Value v = m.value(key);
        return v.isBool() ? v.toBool() : fallback;
    };
    KitchenDisplaySettings s;
    s.sound_ = flag(K::soundOnNewTicket, kSoundOnNewTicket);
    s.autoOpen_ = flag(K::autoOpenOnStartup, kAutoOpenOnStartup);
    s.nativeWindow_ = flag(K::useNativeSecondWindow, kUseNativeSecondWindow);
    s.stationLabels_ = flag(K::showStationLabels, kShowStationLabels);
    return s;
}

docdb::Map KitchenDisplaySettings::toJson() const {
    return docdb::Map{{K::soundOnNewTicket, sound_},
                      {K::autoOpenOnStartup, autoOpen_},
                      {K::useNativeSecondWindow, nativeWindow_},
                      {K::showStationLabels, stationLabels_}};
}

QCoro::Task<void> KitchenDisplaySettings::save(const platform::DorvikSharedStorage& storage) const {
    docdb::Map object = toJson();
    // The version goes last, as every shared object is written.
    object.insert(platform::DorvikSharedStorage::schemaVersionKey, platform::DorvikSharedStorage::kSchemaVersion);
    return storage.write(K::file, QString::fromUtf8(docdb::json::write(docdb::Value(std::move(object)))));
}

KitchenDisplaySettings KitchenDisplaySettings::copyWith(std::optional<bool> showStationLabels,
                                                        std::optional<bool> soundOnNewTicket) const {
    KitchenDisplaySettings s = *this;
    if (showStationLabels) s.stationLabels_ = *showStationLabels;
    if (soundOnNewTicket) s.sound_ = *soundOnNewTicket;
    return s;
}
