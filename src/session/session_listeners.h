#pragma once

#include "docdb/database.h"

#include <QString>

#include <functional>
#include <map>

// Owns the live listeners that the records start for the session (the enterprise-to-shops
// propagation), so that sign-out cancels every one of them. One listener per key: a second
// start with the same key does nothing.
class SessionListeners {
public:
    static SessionListeners& I();

    static QString entreprisePropagationKey(const QString& entrepriseId);

    // Calls start() and keeps its registration under key, unless key is already followed.
    // Returns whether a listener was started. The first one of a session asks the local
    // session to cancelAll() at sign-out.
    bool follow(const QString& key, const std::function<docdb::ListenerRegistration()>& start);
    bool isFollowing(const QString& key) const;
    int count() const { return int(registrations_.size()); }
    void cancel(const QString& key);
    void cancelAll();

private:
    SessionListeners() = default;
    std::map<QString, docdb::ListenerRegistration> registrations_;
};
