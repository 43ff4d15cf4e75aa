/*
 * Keeps the session's live listeners by key, so that each can be cancelled alone or all at once. A
 * key counts as followed from before its listener starts until it is cancelled.
 */
#include "session/session_listeners.h"

QString SessionListeners::entreprisePropagationKey(const QString& entrepriseId) {
    return QStringLiteral("entreprise-propagation/") + entrepriseId;
}

bool SessionListeners::follow(const QString& key, const std::function<docdb::ListenerRegistration()>& start) {
    if (registrations_.count(key)) return false;
    // Reserve the key first: start() may call back in before it returns.
    registrations_[key] = docdb::ListenerRegistration();
    registrations_[key] = start();
    return true;
}

bool SessionListeners::isFollowing(const QString& key) const { return registrations_.count(key) > 0; }

void SessionListeners::cancel(const QString& key) {
    auto it = registrations_.find(key);
    if (it == registrations_.end()) return;
    it->second.remove();
    registrations_.erase(it);
}

void SessionListeners::cancelAll() {
    // The registrations are moved out first, so a remove() that calls back in cannot disturb the
    // loop.
    auto regs = std::move(registrations_);
    registrations_.clear();
    for (auto& [key, reg] : regs) reg.remove();
}
