#pragma once

#include "docdb/database.h"
#include "ledger/ledger_batch.h"
#include "suppliers/fournisseur_solde.h"

#include <QCoro/QCoroTask>

#include <optional>

class WriteGuardService;

// The supplier's kept balance moved in the batch of the write that changes it: the difference
// between the document's part before and after, as increments on each supplier it names. A
// supplier with no stored document (a copy kept on old documents) keeps nothing; a change that
// moves nothing adds no write.
namespace FournisseurSoldeWrites {

enum class Sorte { livraison, bon };

FournisseurSolde partOf(Sorte sorte, const docdb::Map& document);
// The stored document with a write's top-level fields put over it.
docdb::Map merged(docdb::Map stored, const docdb::Map& fields);

// before and after: the document as stored and as the batch leaves it (none: absent).
QCoro::Task<void> queue(LedgerBatch& ledger, docdb::Database db, WriteGuardService& guard, Sorte sorte,
                        std::optional<docdb::Map> before, std::optional<docdb::Map> after);
// An update of ref by fields: the document is read as stored just before (offline-safe), so
// the increments follow what the write changes, whatever copy the caller held.
QCoro::Task<void> queueUpdate(LedgerBatch& ledger, docdb::Database db, WriteGuardService& guard, Sorte sorte,
                              docdb::DocumentReference ref, docdb::Map fields);

}  // namespace FournisseurSoldeWrites
