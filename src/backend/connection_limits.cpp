/*
 * Lays the deployment settings over the defaults that a fresh ConnectionLimits holds, one key per
 * field. The first bad value throws, so a caller gets a complete set of limits or none at all.
 */
#include "backend/connection_limits.h"

#include "platform/deployment_settings.h"
#include "platform/server_deployment_settings.h"

#include <limits>
#include <stdexcept>

namespace backend {

namespace {
// An empty setting keeps the default.
template <typename T>
void read(const platform::DeploymentSettings& settings, const QString& key, T* field) {
    const QString text = settings.value(key).trimmed();
    if (text.isEmpty()) return;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // The range is checked while the value is still 64 bits wide, before the cast to T could
    // change it. For a 32-bit int field, 2147483648 parses well but lies above the maximum of
    // 2147483647 and throws; 0 and -5 throw as well.
    if (!ok || v <= 0 || v > std::numeric_limits<T>::max())
        throw std::runtime_error("the setting " + key.toStdString() + " is not a whole number above 0: " + text.toStdString());
    *field = T(v);
}
}  // namespace

ConnectionLimits ConnectionLimits::fromSettings(const platform::DeploymentSettings& settings) {
    namespace S = platform::Setting;
    ConnectionLimits l;
    read(settings, S::serverMaxConnections, &l.http.maxConnections);
    read(settings, S::serverMaxConnectionsPerAddress, &l.http.maxConnectionsPerAddress);
    read(settings, S::serverRequestTimeoutMs, &l.http.requestTimeoutMs);
    read(settings, S::serverMaxBodyBytesInFlight, &l.http.maxBodyBytesInFlight);
    read(settings, S::serverFeedMaxDevices, &l.feed.maxDevices);
    read(settings, S::serverFeedMaxDevicesPerAddress, &l.feed.maxDevicesPerAddress);
    read(settings, S::serverFeedHelloTimeoutMs, &l.feed.helloTimeoutMs);
    return l;
}

}  // namespace backend
