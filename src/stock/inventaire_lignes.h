#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "ledger/ledger_batch.h"

#include <QCoro/QCoroTask>

#include <vector>

class WriteGuardService;

// How a count's lines are stored: a typed line's product cut down to what is read back of it,
// and the lines past what one document holds in documents of their own, written in the count's
// batch, so that a count of every product of a large shop is saved whole or not at all.
namespace InventaireLignes {

// Encoded bytes of lines one document takes: well under the store's limit per document, with
// room for the rest of the count (its shop and user copies) and a request's envelope.
inline constexpr qsizetype kBytesPerDocument = 512 * 1024;

// The product as a typed count's line keeps it: "id", "nom", "image" and "prix_achat", what
// the count's screens, its printout and its reversal read.
docdb::Map produit(const Produit& produit);

// Queues the count's document at ref (created, so refused when it exists, or set) with its
// lines: those past kBytesPerDocument in "inventaire_lignes" documents "1", "2", … under it, the
// document saying how many ("lignes_documents") and how many lines in all ("nombre_lignes").
// The lines of a count that fits stay in its own document only.
void queue(LedgerBatch& ledger, const docdb::DocumentReference& ref, docdb::Map inventaire, const docdb::Array& lignes,
           bool create);
// The documents holding a stored count's further lines, in order; none for a count that holds
// them all.
std::vector<docdb::DocumentReference> partsOf(const docdb::DocumentReference& ref, const docdb::Map& stored);
// Every line of a stored count in order: its own, then its parts'. A part that cannot be read
// (gone, not a list) fails with "stock_batch_failed" rather than give a count short of lines.
QCoro::Task<docdb::Array> read(WriteGuardService& guard, docdb::DocumentReference ref, docdb::Map stored);

}  // namespace InventaireLignes
