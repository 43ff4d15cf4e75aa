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
// session's listeners, the guard every write goes through and the back end's requests. The
// application's wiring (or a test's world) makes them and hands them to whatever acts for the
// session; nothing looks them up.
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
