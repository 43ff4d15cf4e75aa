/*
 * Trims surrounding white space from a path and refuses one with nothing left.
 */
#include "platform/safe_file_path.h"

namespace platform {

bool isSafeFilePath(const QString& path) { return !path.trimmed().isEmpty(); }

std::optional<QString> safeFile(const QString& path) {
    if (!isSafeFilePath(path)) return std::nullopt;
    return path.trimmed();
}

}  // namespace platform
