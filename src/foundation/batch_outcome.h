#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

class WriteGuardService;

// How an offline-safe batch ended within its wait, for a caller that reports the three apart.
enum class BatchOutcome {
    committed,  // the server took it
    pending,    // applied to the cache, queued for the server
    refused     // failed within the wait: nothing of it stays
};

struct BatchResult {
    BatchOutcome outcome = BatchOutcome::committed;
    std::exception_ptr error;  // why it was refused
};

// commitBatchOfflineSafeRefusal, telling a pending batch from a committed one.
QCoro::Task<BatchResult> commitBatchOfflineSafeOutcome(WriteGuardService& guard, docdb::WriteBatch batch, QString label);
