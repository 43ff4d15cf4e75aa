#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Argon2id in libsodium's string form. A zero cost means libsodium's interactive level.
// Throws AuthError "internal-error" when hashing runs out of memory.
QByteArray hashPassword(const QString& password, quint64 opsLimit = 0, size_t memLimit = 0);
bool passwordMatches(const QByteArray& storedHash, const QString& password);

}  // namespace platform
