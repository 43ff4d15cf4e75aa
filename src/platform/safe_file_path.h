#pragma once

#include <QString>

#include <optional>

// Paths built from names other programs may also write: surrounding white space is dropped and
// an empty path is refused before any file is opened.
namespace platform {

bool isSafeFilePath(const QString& path);
// The path trimmed; none when it is refused.
std::optional<QString> safeFile(const QString& path);

}  // namespace platform
