#pragma once

#include "docdb/database.h"

#include <QString>

#include <functional>
#include <map>

// Owns the live listeners that the records start for the session (the enterprise-to-shops
// propagation), so that sign-out cancels every one of them. One listener per key: a second
// start with the same key does nothing. One per process, made by the application's wiring
// beside the local session, which cancels them all at sign-out.
class SessionListeners {
public:
    SessionListeners() = default;
    SessionListeners(const SessionListeners&) = delete;
    SessionListeners& operator=(const SessionListeners&) = delete;
    ~SessionListeners() { cancelAll(); }

    static QString entreprisePropagationKey(const QString& entrepriseId);

    // Calls start() and keeps its registration under key, unless key is already followed.
    // Returns whether a listener was started.
    bool follow(const QString& key, const std::function<docdb::ListenerRegistration()>& start);
    bool isFollowing(const QString& key) const;
    int count() const { return int(registrations_.size()); }
    void cancel(const QString& key);
    void cancelAll();

private:
    std::map<QString, docdb::ListenerRegistration> registrations_;
};
