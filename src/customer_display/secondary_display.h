#pragma once

#include "docdb/value.h"

#include <QString>

#include <functional>

class CustomerDisplayLive;

// The method channel over which a native host of a mobile second display sends snapshots. No
// such host exists on this desktop: the channel is the seam a host (or a test) plugs into.
class SecondaryDisplayChannel {
public:
    static inline const QString name = QStringLiteral("secondary_screen_engine");
    static inline const QString readyMethod = QStringLiteral("SecondaryDisplayReady");
    using Handler = std::function<void(const QString& method, const docdb::Value& arguments)>;

    virtual ~SecondaryDisplayChannel() = default;
    // Replaces the handler of incoming calls; an empty one removes it.
    virtual void setHandler(Handler handler) = 0;
    virtual void invoke(const QString& method, const docdb::Value& arguments = {}) = 0;
};

// The mobile form of the customer display: every incoming call's arguments go to the live
// state (a JSON text or a map; anything else is ignored there), and the host is told once
// that the display is ready. The handler goes with it.
class SecondaryDisplay {
public:
    SecondaryDisplay(SecondaryDisplayChannel& channel, CustomerDisplayLive& live);
    ~SecondaryDisplay();
    SecondaryDisplay(const SecondaryDisplay&) = delete;
    SecondaryDisplay& operator=(const SecondaryDisplay&) = delete;

private:
    SecondaryDisplayChannel& channel_;
};
