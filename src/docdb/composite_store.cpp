// The composite index side of the store: declarations, back-fill and upkeep on writes.
#include "docdb/document_store.h"

#include "docdb/types.h"
#include "docdb/value_codec.h"

#include "docdb/sql_engine.h"

#include <QSet>

#include <algorithm>
#include <iterator>

namespace docdb::store {

namespace {

std::vector<QByteArray> minus(const std::vector<QByteArray>& a, const std::vector<QByteArray>& b) {
    std::vector<QByteArray> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// Each with the document's row id as ?6 where rows carry it (DocumentStore::rowsNameDocs).
const QString kInsertEntry[] = {
    QStringLiteral("INSERT INTO composite_index(idx, coll, key, name) VALUES(?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING"),
    QStringLiteral("INSERT INTO composite_index(idx, coll, key, name, doc) VALUES(?1, ?2, ?3, ?4, ?6)"
                   " ON CONFLICT(idx, coll, key, name) DO UPDATE SET doc=excluded.doc")};
const QString kInsertWithTotals[] = {
    QStringLiteral("INSERT INTO composite_index(idx, coll, key, name, totals) VALUES(?1, ?2, ?3, ?4, ?5)"
                   " ON CONFLICT(idx, coll, key, name) DO UPDATE SET totals=excluded.totals"),
    QStringLiteral("INSERT INTO composite_index(idx, coll, key, name, totals, doc) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
                   " ON CONFLICT(idx, coll, key, name) DO UPDATE SET totals=excluded.totals, doc=excluded.doc")};
// By the whole key: without it the row is searched among every row of the index, a scan of the
// collection at each document whose totals change.
const QString kUpdateTotals =
    QStringLiteral("UPDATE composite_index SET totals=?1 WHERE idx=?2 AND coll=?3 AND key=?4 AND name=?5");
const QString kDeleteEntry =
    QStringLiteral("DELETE FROM composite_index WHERE idx=?1 AND coll=?2 AND key=?3 AND name=?4");

// A document's two versions at the fields of its collection's indexes, each path looked up
// once for all of them: a product's indexes name its shop in eleven of twelve.
class FieldValues {
public:
    FieldValues(const Map* before, const Map* after) : before_(before), after_(after) { slots_.reserve(32); }

    // The values at the index's fields, in its order, into before and after; whether every
    // one is the same in both versions.
    bool read(const CompositeIndex& index, std::vector<const Value*>& before, std::vector<const Value*>& after) {
        before.clear();
        after.clear();
        bool same = true;
        for (const auto& f : index.fields) {
            Slot& s = slot(f.path);
            before.push_back(s.before);
            after.push_back(s.after);
            if (s.same < 0)
                s.same = !s.before || !s.after ? s.before == s.after
                                               : s.before->type() == s.after->type() && *s.before == *s.after;
            same = same && s.same;
        }
        return same;
    }

private:
    struct Slot {
        const QString* path;
        const Value* before;
        const Value* after;
        int same = -1;  // unknown yet
    };
    Slot& slot(const QString& path) {
        for (auto& s : slots_)
            if (*s.path == path) return s;
        slots_.push_back(Slot{&path, before_ ? before_->findPath(path) : nullptr, after_ ? after_->findPath(path) : nullptr});
        return slots_.back();
    }
    const Map* before_;
    const Map* after_;
    std::vector<Slot> slots_;
};

}  // namespace

void DocumentStore::addCompositeIndex(const CompositeIndex& index) {
    composite::check(index);
    const QString def = composite::definition(index);
    for (const auto& d : composites_)
        if (composite::definition(d->index) == def) return;
    const auto declaredId = [&] {
        auto s = prepare(QStringLiteral("SELECT id FROM composite_indexes WHERE def=?1"));
        s.bind(1, def);
        return s.step() ? s.integer(0) : qint64(-1);
    };
    qint64 id = declaredId();
    if (id < 0) {
        beginDeclaration();
        try {
            // Another process may have declared it meanwhile; the write lock is ours from here.
            id = declaredId();
            if (id < 0) {
                auto add = prepare(QStringLiteral("INSERT INTO composite_indexes(def) VALUES(?1) RETURNING id"));
                add.bind(1, def);
                if (!add.step()) throw Error(Code::Internal, QStringLiteral("No id made for an index"));
                id = add.integer(0);
                add.run();
                // Left over by a file whose index was dropped and whose id was reused.
                prepare(QStringLiteral("DELETE FROM composite_index WHERE idx=?1")).bind(1, id).run();
                const bool totals = !index.totals.isEmpty();
                const bool naming = rowsNameDocs();
                auto ins = prepare((totals ? kInsertWithTotals : kInsertEntry)[naming ? 1 : 0]);
                for (const auto& c : collectionsInGroup(index.collectionId)) {
                    auto docs = prepare(naming ? QStringLiteral("SELECT name, data, rowid FROM docs WHERE coll=?1")
                                               : QStringLiteral("SELECT name, data FROM docs WHERE coll=?1"));
                    docs.bind(1, c.key);
                    while (docs.step()) {
                        const QString name = docs.text(0);
                        const auto data = decodeStored(c.path + QLatin1Char('/') + name, docs.blob(1));
                        if (!data) continue;
                        for (const auto& k : composite::keysOf(index, *data)) {
                            ins.bind(1, id).bind(2, c.key).bind(3, k).bind(4, name);
                            if (totals) ins.bind(5, composite::totalsOf(index, *data));
                            if (naming) ins.bind(6, docs.integer(2));
                            ins.run();
                        }
                    }
                }
            }
            commitDeclaration();
        } catch (...) {
            rollbackDeclaration();
            throw;
        }
    }
    composites_.push_back(std::make_unique<DeclaredIndex>(DeclaredIndex{id, index}));
    compositesOf_.clear();
    plannerCache_.reset();
}

std::vector<const DeclaredIndex*> DocumentStore::compositeIndexesOf(qint64 coll) {
    if (composites_.empty() || coll < 0) return {};
    auto it = compositesOf_.constFind(coll);
    if (it != compositesOf_.constEnd()) return *it;
    std::vector<const DeclaredIndex*> out = compositeIndexesOfGroup(groupOf(coll));
    compositesOf_.insert(coll, out);
    return out;
}

std::vector<const DeclaredIndex*> DocumentStore::compositeIndexesOfGroup(const QString& collectionId) const {
    std::vector<const DeclaredIndex*> out;
    for (const auto& d : composites_)
        if (d->index.collectionId == collectionId) out.push_back(d.get());
    return out;
}

void DocumentStore::dropUndeclaredIndexes() {
    if (undeclaredDropped_) return;
    restoreUndeclaredFields();
    QSet<qint64> keep;
    for (const auto& d : composites_) keep.insert(d->id);
    std::vector<qint64> gone;
    {
        auto s = prepare(QStringLiteral("SELECT id FROM composite_indexes"));
        while (s.step())
            if (!keep.contains(s.integer(0))) gone.push_back(s.integer(0));
    }
    // Each undeclared index's rows by the key's first column: "idx NOT IN (...)" read the whole
    // table, which made the first commit after every start pay for every index row of the file.
    for (qint64 id : gone) {
        prepare(QStringLiteral("DELETE FROM composite_index WHERE idx=?1")).bind(1, id).run();
        prepare(QStringLiteral("DELETE FROM composite_indexes WHERE id=?1")).bind(1, id).run();
    }
    undeclaredDropped_ = true;
}

void DocumentStore::writeComposite(qint64 coll, const QString& id, const Map* oldData, const Map* newData,
                                   std::optional<qint64> doc) {
    std::vector<std::pair<qint64, QByteArray>> rows;  // (index, key) to add
    const auto updateTotals = [&](qint64 idx, const std::vector<QByteArray>& keys, const QByteArray& totals) {
        if (keys.empty()) return;
        auto up = prepare(kUpdateTotals);
        for (const auto& k : keys) up.bind(1, totals).bind(2, idx).bind(3, coll).bind(4, k).bind(5, id).run();
    };
    FieldValues values(oldData, newData);
    std::vector<const Value*> beforeValues, afterValues;
    for (const DeclaredIndex* d : compositeIndexesOf(coll)) {
        const bool withTotals = !d->index.totals.isEmpty();
        const QByteArray totals = withTotals && newData ? composite::totalsOf(d->index, *newData) : QByteArray();
        const bool totalsChanged = withTotals && oldData && newData && composite::totalsOf(d->index, *oldData) != totals;
        const bool sameFields = values.read(d->index, beforeValues, afterValues);
        // Rows are only touched when a field of the index (or a total it carries) changed.
        if (oldData && newData && sameFields) {
            if (totalsChanged) updateTotals(d->id, composite::keysOf(d->index, afterValues.data()), totals);
            continue;
        }
        const auto before = oldData ? composite::keysOf(d->index, beforeValues.data()) : std::vector<QByteArray>{};
        const auto after = newData ? composite::keysOf(d->index, afterValues.data()) : std::vector<QByteArray>{};
        const auto gone = minus(before, after);
        if (!gone.empty()) {
            auto del = prepare(kDeleteEntry);
            for (const auto& k : gone) del.bind(1, d->id).bind(2, coll).bind(3, k).bind(4, id).run();
        }
        auto added = minus(after, before);
        if (!withTotals) {
            for (auto& k : added) rows.emplace_back(d->id, std::move(k));
            continue;
        }
        // A key kept (5 became 5.0) keeps its row: its totals may still have changed.
        if (totalsChanged && added.size() < after.size()) updateTotals(d->id, minus(after, added), totals);
        auto ins = prepare(kInsertWithTotals[doc ? 1 : 0]);
        for (const auto& k : added) {
            ins.bind(1, d->id).bind(2, coll).bind(3, k).bind(4, id).bind(5, totals);
            if (doc) ins.bind(6, *doc);
            ins.run();
        }
    }
    if (doc) insertRows(QStringLiteral("INSERT INTO composite_index(coll, name, doc, idx, key) VALUES"), coll, id, rows, doc);
    else insertRows(QStringLiteral("INSERT INTO composite_index(coll, name, idx, key) VALUES"), coll, id, rows);
}

namespace {
const QString kRowsNameDocs = QStringLiteral("composite_rows_name_docs");
}  // namespace

void DocumentStore::nameRowsDocs() {
    if (!rowsNameDocs()) return;
    {
        auto s = prepare(QStringLiteral("SELECT 1 FROM store_format WHERE name=?1"));
        s.bind(1, kRowsNameDocs);
        if (s.step()) return;
    }
    beginDeclaration();
    try {
        prepare(QStringLiteral("UPDATE composite_index SET doc=(SELECT rowid FROM docs"
                               " WHERE docs.coll=composite_index.coll AND docs.name=composite_index.name)"
                               " WHERE doc IS NULL"))
            .run();
        prepare(QStringLiteral("INSERT INTO store_format(name, value) VALUES(?1, 1) ON CONFLICT(name) DO NOTHING"))
            .bind(1, kRowsNameDocs)
            .run();
        commitDeclaration();
    } catch (const Error& e) {
        if (declaringTogether_) throw;
        // A file that cannot be read through (damaged) keeps rows without it: scans find their
        // documents by name, as before.
        rollback();
        qWarning("docdb: the index rows of %s keep finding their documents by name: %s", qPrintable(file_),
                 qPrintable(e.message()));
    }
}

}  // namespace docdb::store
