#pragma once

#include "backend/http_listener.h"

namespace platform {
class DeploymentSettings;
}

namespace backend {

// How many live-feed sockets are open at once, overall and per client address, and how long a
// socket may stay before its hello (the WebSocket handshake included).
struct FeedLimits {
    int maxDevices = 512;
    int maxDevicesPerAddress = 64;
    int helloTimeoutMs = 5'000;
};

// What clients may make the back end hold: the API's connections and bodies, the feed's sockets.
struct ConnectionLimits {
    HttpListener::Limits http;
    FeedLimits feed;

    // The defaults with the shared server's deployment settings over them; throws
    // std::runtime_error naming a setting that is not a whole number above 0.
    static ConnectionLimits fromSettings(const platform::DeploymentSettings& settings);
};

}  // namespace backend
