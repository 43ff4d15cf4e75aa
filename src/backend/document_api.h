#pragma once

#include "backend/backend_context.h"
#include "backend/http_listener.h"

#include <memory>

// The document API of the shared server, under "/db/": devices commit batches (with their
// operation ids), get documents, run queries and aggregates and read the change feed from a
// sequence, each request with the caller's id token and every document checked against the
// access rules. Bodies and answers are maps in the codec's wire form
// ("application/octet-stream"); a failure answers {"error": code, "message": text} with the
// HTTP status of its code.
namespace backend {

inline constexpr qsizetype kMaxDocumentRequestBytes = 8 * 1024 * 1024;

void registerDocumentApi(HttpListener& http, std::shared_ptr<BackendContext> ctx);

// The HTTP status a database error code answers with.
int statusOfCode(const QString& code);

}  // namespace backend
