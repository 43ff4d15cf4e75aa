/*
 * Passes a host's incoming calls to the live state, setting the handler before announcing
 * readiness so that an immediate answer finds it.
 */
#include "customer_display/secondary_display.h"

#include "customer_display/customer_display_live.h"

SecondaryDisplay::SecondaryDisplay(SecondaryDisplayChannel& channel, CustomerDisplayLive& live) : channel_(channel) {
    // The handler keeps a reference to live, which must therefore outlive this object.
    channel_.setHandler([&live](const QString&, const docdb::Value& arguments) { live.ingest(arguments); });
    channel_.invoke(SecondaryDisplayChannel::readyMethod);
}

SecondaryDisplay::~SecondaryDisplay() { channel_.setHandler({}); }
