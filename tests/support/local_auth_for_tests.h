#pragma once

#include "platform/auth_service.h"
#include "platform/local_auth_service.h"

#include <sodium.h>

#include <memory>

// An authentication service keeping its accounts in folder, with the cheapest Argon2id
// settings: the tests make many hashes and prove nothing about their cost. clock outlives it.
inline std::shared_ptr<platform::LocalAuthService> localAuthIn(const QString& folder, platform::Clock& clock,
                                                               const QString& name = platform::AuthService::defaultName) {
    platform::LocalAuthService::Options o;
    o.folder = folder;
    o.name = name;
    o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
    o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
    return std::make_shared<platform::LocalAuthService>(o, clock);
}
