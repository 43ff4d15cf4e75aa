#pragma once

#include "platform/auth_service.h"
#include "platform/local_auth_service.h"

#include <sodium.h>

// Every authentication instance of the test keeps its accounts in folder, with the cheapest
// Argon2id settings: the tests make many hashes and prove nothing about their cost.
inline void useLocalAuthIn(const QString& folder) {
    platform::AuthService::setFactory([folder](const QString& name) {
        platform::LocalAuthService::Options o;
        o.folder = folder;
        o.name = name;
        o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
        o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
        return std::make_shared<platform::LocalAuthService>(o, platform::clock());
    });
}
