#pragma once

#include "docdb/value.h"
#include "real_estate/real_estate_sources.h"

#include <QString>

#include <optional>

class Boutique;

// The trail of the module's business actions in "immo_audit_events", one event per action,
// which nothing reads back and no device changes.
class ImmobilierAuditService {
public:
    explicit ImmobilierAuditService(ImmoSources sources) : s_(sources) {}

    // The event of the shop's enterprise, the session user and the server's time, added with a
    // guarded write that returns at once. Never fails its caller: a shop without enterprise id,
    // or no signed-in user, writes nothing. Without payload the event has no "payload".
    void log(const QString& action, const Boutique& shop, const QString& targetId, const QString& targetType,
             const std::optional<docdb::Map>& payload = std::nullopt) const;

private:
    ImmoSources s_;
};
