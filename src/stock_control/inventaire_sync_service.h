#pragma once

#include "ledger/ledger_batch.h"
#include "stock_control/stock_control_sources.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

// Replays the counts left waiting on the device under "pending_inventaires" (one JSON text per
// entry in the key-value store handed in) and removes those written. Nothing here adds an entry.
// Each replay is applied once: its document id comes from the entry, and a document already
// there means it was replayed before.
class InventaireSyncService {
public:
    static inline const QString tag = QStringLiteral("inventaire.replay");

    explicit InventaireSyncService(StockControlSources sources, std::optional<LedgerCommitter> committer = std::nullopt);

    // The entries in stored order; none without the key. Throws when the list or one of its
    // texts is not a JSON map.
    std::vector<docdb::Map> pendingInventaires() const;
    int pendingInventairesCount() const;
    // Each entry in turn, replayed then removed; one that fails stays and the next is tried.
    // Needs creerInventaire.
    QCoro::Task<void> syncPendingInventaires() const;
    // Drops every text whose "offline_timestamp" equals the entry's (without one: the same entry).
    void removePendingInventaire(const docdb::Map& entry) const;

    // The replay's document id: the same for an entry wherever and however often it is replayed.
    static QString documentIdFor(const docdb::Map& entry);
    // Writes one entry with its corrections at the location it names; false when it was
    // replayed before (nothing written). Throws when the entry cannot be replayed.
    QCoro::Task<bool> replay(docdb::Map entry) const;

    // Replaying counts is counting: who may not count sees the waiting ones without replaying.
    bool mayReplay() const;

private:
    StockControlSources s_;
    LedgerCommitter committer_;
};
