#pragma once

#include "platform/file_storage.h"

// The catalogue's pictures and files go to the storage the application hands in; a world
// without one fails the way a storage failure does, so callers keep their one fallback.
namespace CatalogueStorage {

inline platform::FileStorage& require(platform::FileStorage* files) {
    if (!files) throw platform::StorageError(dorvik::Code::Unavailable, QStringLiteral("no file storage set"));
    return *files;
}

}  // namespace CatalogueStorage
