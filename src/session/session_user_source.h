#pragma once

#include "roles/role_permissions.h"
#include "session/utilisateur.h"

#include <optional>

class Boutique;
struct SessionServices;
namespace platform {
class KeyValueStore;
}

// Who is signed in and what his role lets him do, handed to the services and states that act
// for them instead of being looked up: a test gives a fixed user, the application the local
// session's.
class SessionUserSource {
public:
    virtual ~SessionUserSource() = default;
    // None without a session.
    virtual std::optional<Utilisateur> user() const = 0;
    // The roles the session's enterprise defines, which Utilisateur::can asks.
    virtual const RolePermissions& roles() const = 0;
    // Whether someone is signed in and may do action.
    bool can(UserAction action) const;
    // Keeps the held copies of the user, his enterprise and, when given, the shop following
    // their documents while the session lasts (a screen that shows them asks). A fixed user
    // has nothing to follow.
    virtual void followUpdates(const Boutique* shop) const { (void)shop; }
    // The services the session acts through (its back end's requests, its id token); none for a
    // fixed user.
    virtual const SessionServices* services() const { return nullptr; }
};

// The local session's held user in store (LocalSession::sessionUser), read at each call so
// that a sign-in, refresh or sign-out is seen at once, with the roles of the session's
// enterprise that its owner sets once they exist (the built-in ones until then).
class LocalSessionUserSource : public SessionUserSource {
public:
    explicit LocalSessionUserSource(platform::KeyValueStore& store, const RolePermissions* roles = nullptr)
        : store_(store), roles_(roles) {}
    std::optional<Utilisateur> user() const override;
    const RolePermissions& roles() const override { return roles_ ? *roles_ : builtInRolePermissions(); }
    void setRoles(const RolePermissions* roles) { roles_ = roles; }
    // The session's services once they exist (none: nothing is followed).
    void setServices(const SessionServices* services) { services_ = services; }
    void followUpdates(const Boutique* shop) const override;
    const SessionServices* services() const override { return services_; }
    platform::KeyValueStore& store() const { return store_; }

private:
    platform::KeyValueStore& store_;
    const RolePermissions* roles_;
    const SessionServices* services_ = nullptr;
};

// One user for as long as it is held (tests, and services run for a user given in advance),
// with the roles given or else the built-in ones.
class FixedSessionUserSource : public SessionUserSource {
public:
    explicit FixedSessionUserSource(std::optional<Utilisateur> user = std::nullopt, const RolePermissions* roles = nullptr)
        : user_(std::move(user)), roles_(roles) {}
    std::optional<Utilisateur> user() const override { return user_; }
    const RolePermissions& roles() const override { return roles_ ? *roles_ : builtInRolePermissions(); }
    void setUser(std::optional<Utilisateur> user) { user_ = std::move(user); }
    void setRoles(const RolePermissions* roles) { roles_ = roles; }

private:
    std::optional<Utilisateur> user_;
    const RolePermissions* roles_;
};
