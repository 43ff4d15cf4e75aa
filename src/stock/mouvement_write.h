#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "ledger/ledger_batch.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace platform {
class Clock;
}  // namespace platform

// A stock movement to record: the journal entry, its lots and the stock it moves. The movement
// form fills it, and so does any screen that brings stock in as a movement (a new product's
// opening stock).
struct MouvementDraft {
    struct Lot {
        QString numeroLot;
        QString datePeremption;  // YYYY-MM-DD
    };
    struct Ligne {
        Produit produit;
        qint64 quantite = 0;     // base units; a line of 0 or less is left out
        std::optional<Lot> lot;  // an entry's lot, kept where the shop and the product track expiry
    };
    docdb::Map boutique;  // the shop as stored; its service credentials are never copied
    QString typeMouvement;
    QString note;
    std::vector<Ligne> lignes;
};

// The one path by which a movement is written: lots, stock increments and the journal entry in
// one LedgerBatch, committed once.
namespace MouvementWrite {

inline const QString commitTag = QStringLiteral("mouvement");

bool isEntry(const MouvementDraft& draft);
// The shop tracks expiry dates, and so does the product.
bool tracksExpiry(const MouvementDraft& draft, const Produit& produit);
// The journal's lines: the product's copy, the units moved and the entry's lot.
docdb::Array storedLines(const MouvementDraft& draft);
// True once committed; false when the commit was refused (nothing of it is kept). Lots that
// cannot be read for an exit leave the product's next expiry as it is. Throws when the draft
// has no line to write. clock dates the journal entry; guard reads the stock and the lots.
QCoro::Task<bool> write(MouvementDraft draft, docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                        LedgerCommitter committer);

}  // namespace MouvementWrite
