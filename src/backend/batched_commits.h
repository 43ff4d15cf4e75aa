#pragma once

#include "backend/document_api.h"
#include "docdb/local_client.h"

#include <QCoro/QCoroTask>

// A device's commits as the document API takes them: one batch ("commit") or several of its
// outbox in one request ("commits").
namespace backend {

// A batch as a request holds it: {"operation_id": 1 to 128 characters, "writes": at most 500}.
docdb::LocalClient::GuardedBatch batchOf(const docdb::Map& body);

inline constexpr int kMaxBatchesPerRequest = 200;
inline constexpr int kMaxWritesPerRequest = 5'000;

// {"commits": [batch, ...]}: applied in order, each under its own operation id (a batch seen
// before is acknowledged, not applied again) and each write checked against the caller's rights
// as its batch begins. The first batch that fails stops the request; those after it are not
// tried. Answers {"results": [{} for each applied batch, then {"error", "message"} for the one
// that failed], "docs": the documents the applied batches wrote, as they now stand}. Nothing
// applied and the first failing: answered as that batch's own commit would be.
QCoro::Task<docdb::Map> commitBatches(DeviceRequest r);

}  // namespace backend
