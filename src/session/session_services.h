#pragma once

#include "docdb/database.h"

class RolePermissionService;
class SessionListeners;
class WriteGuardService;
namespace platform {
class HttpClient;
class AuthService;
class Clock;
class DeploymentSettings;
class KeyValueStore;
}  // namespace platform

// What the local session and the session's records act through: the process's database,
// device store, account service, clock and settings, with the enterprise's roles, the
// session's listeners and the guard every write goes through. The application's wiring (or a test's world) makes them and binds
// them once before the session is used; nothing here looks a service up.
struct SessionServices {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::AuthService& auth;
    platform::Clock& clock;
    const platform::DeploymentSettings& settings;
    RolePermissionService& roles;
    SessionListeners& listeners;
    WriteGuardService& guard;
    platform::HttpClient& http;  // the back end's API: the SMS, the sign-in domain
};

namespace LocalSession {
// Binds the services the session acts through; nullptr unbinds them (the world or the
// application going). The caller keeps them alive while bound.
void bindServices(const SessionServices* services);
// Throws dorvik::Error "failed-precondition" while nothing is bound.
const SessionServices& services();
bool hasServices();
}  // namespace LocalSession
