#pragma once

#include "session/utilisateur.h"

#include <optional>

// Who is signed in, handed to the services and states that act for them instead of being looked
// up: a test gives a fixed user, the application the local session's.
class SessionUserSource {
public:
    virtual ~SessionUserSource() = default;
    // None without a session.
    virtual std::optional<Utilisateur> user() const = 0;
};

// The local session's held user (LocalSession::sessionUser()), read at each call so that a
// sign-in, refresh or sign-out is seen at once.
class LocalSessionUserSource : public SessionUserSource {
public:
    std::optional<Utilisateur> user() const override;
};

// One user for as long as it is held (tests, and services run for a user given in advance).
class FixedSessionUserSource : public SessionUserSource {
public:
    explicit FixedSessionUserSource(std::optional<Utilisateur> user = std::nullopt) : user_(std::move(user)) {}
    std::optional<Utilisateur> user() const override { return user_; }
    void setUser(std::optional<Utilisateur> user) { user_ = std::move(user); }

private:
    std::optional<Utilisateur> user_;
};
