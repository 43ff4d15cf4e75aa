#pragma once

#include "docdb/database.h"
#include "ledger/ledger_batch.h"

#include <QString>

#include <exception>

// The once-only mark of a document whose stock went in (StockApplicationKeys). Its creation
// goes into the batch that moves the stock; the database refuses the whole batch with
// "already-exists" when the mark is there, on the device and on the shared server alike.
namespace StockApplication {

// "<kind>_<document id>": "bon_commande_aB3x".
QString markId(const QString& kind, const QString& documentId);
docdb::DocumentReference ref(const docdb::Database& db, const QString& kind, const QString& documentId);
// {"document": documentPath, "boutique_id", "applied_at": server time}, created.
void queueMark(LedgerBatch& ledger, const docdb::Database& db, const QString& kind, const QString& documentId,
               const QString& documentPath, const QString& boutiqueId);
// The refusal of a batch whose mark was already there.
bool isAlreadyApplied(const std::exception_ptr& error);

}  // namespace StockApplication
