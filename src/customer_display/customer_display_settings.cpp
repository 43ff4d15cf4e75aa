#include "customer_display/customer_display_settings.h"

#include "customer_display/customer_display_settings_keys.h"
#include "platform/dorvik_shared_storage.h"

#include <algorithm>
#include <limits>

namespace K = CustomerDisplaySettingsKeys;

namespace {

// The key's value when it is absent, null or of the kind asked; false otherwise.
bool kindFits(const docdb::Map& map, const QString& key, docdb::Value::Type type) {
    const docdb::Value v = map.value(key);
    return v.isNull() || v.type() == type;
}

}  // namespace

CustomerDisplaySettings CustomerDisplaySettings::load(const platform::DorvikSharedStorage& storage) {
    platform::SharedJsonRead read;
    try {
        read = storage.readJson(K::file);
    } catch (const std::exception&) {
        return {};
    }
    if (read.state != platform::SharedJsonRead::State::object) return {};
    const docdb::Map& m = read.object;
    using T = docdb::Value::Type;
    if (!kindFits(m, K::welcomeMessage, T::String) || !kindFits(m, K::showPrices, T::Bool) ||
        !kindFits(m, K::thankYouDurationSeconds, T::Int) || !kindFits(m, K::autoOpenOnStartup, T::Bool) ||
        !kindFits(m, K::useNativeSecondWindow, T::Bool))
        return {};
    CustomerDisplaySettings s;
    if (m.has(K::welcomeMessage)) s.welcomeMessage = m.value(K::welcomeMessage).toString();
    if (m.has(K::showPrices)) s.showPrices = m.value(K::showPrices).toBool();
    if (m.has(K::thankYouDurationSeconds)) s.thankYouDurationSeconds = m.value(K::thankYouDurationSeconds).toInt();
    if (m.has(K::autoOpenOnStartup)) s.autoOpenOnStartup = m.value(K::autoOpenOnStartup).toBool();
    if (m.has(K::useNativeSecondWindow)) s.useNativeSecondWindow = m.value(K::useNativeSecondWindow).toBool();
    return s;
}

qint64 CustomerDisplaySettings::thankYouMs() const {
    constexpr qint64 most = std::numeric_limits<int>::max();
    if (thankYouDurationSeconds <= 0) return 0;
    if (thankYouDurationSeconds >= most / 1000) return most;
    return thankYouDurationSeconds * 1000;
}
