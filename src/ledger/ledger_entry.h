#pragma once

#include "docdb/database.h"
#include "module/module.h"

#include <vector>

// One write an operation carries beside its own documents, with the ledger kind of its
// collection (none for a document that only goes with it: a lease, a property's vacancy): a
// caller's part of a writer's one batch, handed over as data rather than as a hook into it.
struct LedgerEntry {
    enum class Op { set, update, remove };

    LedgerKind kind = LedgerKind::none;
    Op op = Op::set;
    docdb::DocumentReference ref;
    docdb::Map data;  // the document (set) or the fields (update)

    static LedgerEntry set(LedgerKind kind, docdb::DocumentReference ref, docdb::Map data) {
        return LedgerEntry{kind, Op::set, std::move(ref), std::move(data)};
    }
    static LedgerEntry update(LedgerKind kind, docdb::DocumentReference ref, docdb::Map fields) {
        return LedgerEntry{kind, Op::update, std::move(ref), std::move(fields)};
    }
    static LedgerEntry remove(LedgerKind kind, docdb::DocumentReference ref) {
        return LedgerEntry{kind, Op::remove, std::move(ref), {}};
    }
};

// In the order they are written.
using LedgerEntries = std::vector<LedgerEntry>;
