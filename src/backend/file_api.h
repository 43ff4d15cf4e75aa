#pragma once

#include "backend/access_rules.h"
#include "backend/backend_context.h"
#include "backend/http_listener.h"
#include "backend/store_workers.h"

#include <memory>

namespace platform {
class FileStorage;
}

// The shared server's file storage, for the devices' FileStorage over the network
// (platform::ServerFileStorage): under "/db/files/" put, remove, metadata and url, each with
// the caller's id token and the storage rules (backend/storage_rules.h), in the document API's
// wire form; "GET /files/<path>?token=<token>" answers an object's bytes to whoever holds its
// download address, without an id token. Objects under "digital/" have no address.
namespace backend {

inline constexpr qsizetype kMaxFileBytes = 20 * 1024 * 1024;

struct FileApiDeps {
    // Made with kServerFilesBase as its base: a folder's (EmbeddedFileStorage), or the shared
    // store's (DatabaseFileStorage), which every server of the deployment reads.
    std::shared_ptr<platform::FileStorage> files;
    // How devices reach this server ("https://caisse.example.com:8480/"); empty: the address
    // the asking device used (its Host header).
    QString publicUrl;
    bool tls = false;  // the scheme of addresses made from the Host header
};

// The base the server's storage is made with; download addresses replace it with the public one.
inline const QString kServerFilesBase = QStringLiteral("dorvik-server:/files");

void registerFileApi(HttpListener& http, std::shared_ptr<BackendContext> ctx, StoreWorkers& workers,
                     std::shared_ptr<const access::Policy> policy, FileApiDeps deps);

}  // namespace backend
