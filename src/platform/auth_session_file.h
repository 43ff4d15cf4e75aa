#pragma once

#include <QString>

namespace platform {

// The file keeping one sign-in instance's session in the data folder: "<stem>.json" for the
// default instance, "<stem>_<name>.json" for a named one (a name that is no plain word is
// hashed, so that callers' names never reach the path as typed).
QString authSessionFile(const QString& folder, const QString& stem, const QString& instanceName);

}  // namespace platform
