#pragma once

#include "docdb/database.h"
#include "ledger/ledger_batch.h"

#include <QCoro/QCoroTask>
#include <QString>

class WriteGuardService;

// An HR batch through the bounded offline-safe commit: a refusal within its wait is raised, so a
// failed save is never shown as done.
QCoro::Task<void> hrCommit(WriteGuardService& guard, docdb::WriteBatch batch, QString label);
// The same for a ledger batch (a payslip), under its tag.
QCoro::Task<void> hrCommit(WriteGuardService& guard, LedgerBatch ledger);
