/*
 * Reads the display options from the shared file in one pass: load() first checks the kind of all
 * five options and only then copies those present over the defaults. thankYouMs() turns the stored
 * seconds into a timer's milliseconds.
 */
#include "customer_display/customer_display_settings.h"

#include "customer_display/customer_display_settings_keys.h"
#include "platform/dorvik_shared_storage.h"

#include <algorithm>
#include <limits>

namespace DSK = CustomerDisplaySettingsKeys;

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
        read = storage.readJson(DSK::file);
    } catch (const std::exception&) {
        return {};
    }
    // Anything but a JSON object, such as a file not there yet, counts as no options at all.
    if (read.state != platform::SharedJsonRead::State::object) return {};
    const docdb::Map& m = read.object;
    using T = docdb::Value::Type;
    // All checks come before the first copy, so one bad option cannot leave a mix of stored and
    // default values. A duration stored as text, for example, also drops a valid welcome text.
    if (!kindFits(m, DSK::welcomeMessage, T::String) || !kindFits(m, DSK::showPrices, T::Bool) ||
        !kindFits(m, DSK::thankYouDurationSeconds, T::Int) || !kindFits(m, DSK::autoOpenOnStartup, T::Bool) ||
        !kindFits(m, DSK::useNativeSecondWindow, T::Bool))
        return {};
    CustomerDisplaySettings s;
    if (m.has(DSK::welcomeMessage)) s.welcomeMessage = m.value(DSK::welcomeMessage).toString();
    if (m.has(DSK::showPrices)) s.showPrices = m.value(DSK::showPrices).toBool();
    if (m.has(DSK::thankYouDurationSeconds)) s.thankYouDurationSeconds = m.value(DSK::thankYouDurationSeconds).toInt();
    if (m.has(DSK::autoOpenOnStartup)) s.autoOpenOnStartup = m.value(DSK::autoOpenOnStartup).toBool();
    if (m.has(DSK::useNativeSecondWindow)) s.useNativeSecondWindow = m.value(DSK::useNativeSecondWindow).toBool();
    return s;
}

qint64 CustomerDisplaySettings::thankYouMs() const {
    constexpr qint64 most = std::numeric_limits<int>::max();
    if (thankYouDurationSeconds <= 0) return 0;
    // Compared before multiplying, so that a huge stored number cannot overflow. The bound is
    // 2147483: 12 gives 12000, 2147483 or more gives 2147483647.
    if (thankYouDurationSeconds >= most / 1000) return most;
    return thankYouDurationSeconds * 1000;
}
