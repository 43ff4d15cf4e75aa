#pragma once

#include "platform/auth_service.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

namespace platform {

// The file keeping one sign-in instance's session in the data folder: "<stem>.json" for the
// default instance, "<stem>_<name>.json" for a named one (a name that is no plain word is
// hashed, so that callers' names never reach the path as typed).
QString authSessionFile(const QString& folder, const QString& stem, const QString& instanceName);

// Keeps the signed-in user with the service's own fields, in a file that is the owner's alone
// (it may hold a credential); no user removes the file.
void writeAuthSession(const QString& path, const std::optional<AuthUser>& user, QJsonObject fields);

// The stored user and the file's fields; nothing when the file is missing, unreadable or names
// no user.
std::optional<std::pair<AuthUser, QJsonObject>> readAuthSession(const QString& path);

}  // namespace platform
