#include "docdb/listeners.h"

#include "docdb/doc_path.h"
#include "docdb/query_eval.h"
#include "docdb/value_codec.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace docdb {

struct ListenerHub::Entry {
    ListenerId id = 0;
    bool isQuery = false;
    QString path;  // document listeners
    QuerySpec query;
    MetadataChanges changes = MetadataChanges::Exclude;
    DocumentCallback onDocument;
    QueryCallback onQuery;
    ErrorCallback onError;
    std::optional<Error> error;  // delivered instead of a snapshot, then the listener ends

    bool delivered = false;
    bool dirty = false;
    bool changesOnly = false;
    // The changes since the last delivery, in commit order.
    std::vector<std::shared_ptr<const ChangedDocument>> pending;
    SnapshotMetadata lastMeta;
    std::optional<Map> lastDocument;
    std::vector<DocumentSnapshot> lastDocs;

    QString bucket;
    QString keyField;
    QByteArray keyValue;
};

namespace {

QString bucketOf(const QuerySpec& q) {
    return (q.collectionGroup ? QStringLiteral("g:") : QStringLiteral("c:")) + q.collectionPath;
}

// Removals, then additions, then modifications, each with its index in a list kept in query
// order as the changes are applied one by one, so that applying them in turn rebuilds the new
// snapshot.
std::vector<DocumentChange> diff(const std::vector<OrderBy>& order, const std::vector<DocumentSnapshot>& before,
                                 const std::vector<DocumentSnapshot>& after, bool initial,
                                 const QSet<QString>* touched) {
    std::vector<DocumentChange> out;
    if (initial) {
        for (size_t i = 0; i < after.size(); ++i)
            out.push_back(DocumentChange{DocumentChange::Type::Added, after[i], -1, int(i)});
        return out;
    }
    // Only documents that were touched can have come, gone or changed: when the caller knows
    // them, only they are looked up, so a change in a large result costs little.
    const auto relevant = [&](const DocumentSnapshot& d) { return !touched || touched->contains(d.path()); };
    QHash<QString, const DocumentSnapshot*> newByPath, oldByPath;
    for (const auto& d : after)
        if (relevant(d)) newByPath.insert(d.path(), &d);
    for (const auto& d : before)
        if (relevant(d)) oldByPath.insert(d.path(), &d);
    // The list as the changes are applied, as pointers: copying a large result's documents
    // would cost more than the whole change.
    std::vector<const DocumentSnapshot*> working;
    working.reserve(before.size() + after.size());
    for (const auto& d : before) working.push_back(&d);
    const auto find = [&](const QString& path) {
        for (size_t i = 0; i < working.size(); ++i)
            if (working[i]->path() == path) return int(i);
        return -1;
    };
    const auto insertSorted = [&](const DocumentSnapshot& d) {
        size_t at = 0;
        while (at < working.size() && eval::compareDocuments(order, *working[at], d) < 0) ++at;
        working.insert(working.begin() + qsizetype(at), &d);
        return int(at);
    };
    for (const auto& d : before) {
        if (!relevant(d) || newByPath.contains(d.path())) continue;
        const int at = find(d.path());
        out.push_back(DocumentChange{DocumentChange::Type::Removed, d, at, -1});
        working.erase(working.begin() + at);
    }
    for (const auto& d : after) {
        if (!relevant(d) || oldByPath.contains(d.path())) continue;
        const int at = insertSorted(d);
        out.push_back(DocumentChange{DocumentChange::Type::Added, d, -1, at});
    }
    // Ordered by the document alone, a change of its fields never moves it.
    const bool byNameOnly = std::all_of(order.begin(), order.end(), [](const OrderBy& o) { return o.field == kDocumentIdField; });
    for (const auto& d : after) {
        if (!relevant(d)) continue;
        const auto* old = oldByPath.value(d.path());
        if (!old || old->sameData(d)) continue;
        const int from = find(d.path());
        if (byNameOnly) {
            working[size_t(from)] = &d;
            out.push_back(DocumentChange{DocumentChange::Type::Modified, d, from, from});
            continue;
        }
        working.erase(working.begin() + from);
        const int to = insertSorted(d);
        out.push_back(DocumentChange{DocumentChange::Type::Modified, d, from, to});
    }
    return out;
}

}  // namespace

ListenerHub::ListenerHub(DocumentReader reader, QueryRunner runner)
    : reader_(std::move(reader)), runner_(std::move(runner)) {}

ListenerHub::~ListenerHub() = default;

ListenerId ListenerHub::addDocument(QString path, MetadataChanges changes, DocumentCallback onNext,
                                    ErrorCallback onError) {
    auto e = std::make_shared<Entry>();
    e->id = ++nextId_;
    e->path = std::move(path);
    e->changes = changes;
    e->onDocument = std::move(onNext);
    e->onError = std::move(onError);
    try {
        paths::parseDocument(e->path);
    } catch (const Error& err) {
        e->error = err;
    }
    entries_[e->id] = e;
    index(*e);
    markDirty(e->id);
    return e->id;
}

// A query that cannot run carries its error, delivered instead of a first snapshot.
std::shared_ptr<ListenerHub::Entry> ListenerHub::queryEntry(ListenerId id, QuerySpec query, QueryCallback onNext,
                                                            ErrorCallback onError) {
    auto e = std::make_shared<Entry>();
    e->id = id;
    e->isQuery = true;
    e->query = std::move(query);
    e->onQuery = std::move(onNext);
    e->onError = std::move(onError);
    try {
        if (e->query.collectionGroup) paths::checkCollectionId(e->query.collectionPath);
        else paths::checkCollection(e->query.collectionPath);
        eval::validate(e->query);
    } catch (const Error& err) {
        e->error = err;
    }
    return e;
}

ListenerId ListenerHub::addQueryChanges(QuerySpec query, QueryCallback onChanges, ErrorCallback onError) {
    auto e = queryEntry(++nextId_, std::move(query), std::move(onChanges), std::move(onError));
    e->changesOnly = true;
    e->delivered = true;  // nothing is told at registration
    entries_[e->id] = e;
    index(*e);
    // Only an error is told at once.
    if (e->error) markDirty(e->id);
    return e->id;
}

ListenerId ListenerHub::addQuery(QuerySpec query, MetadataChanges changes, QueryCallback onNext,
                                 ErrorCallback onError) {
    auto e = queryEntry(++nextId_, std::move(query), std::move(onNext), std::move(onError));
    e->changes = changes;
    entries_[e->id] = e;
    index(*e);
    markDirty(e->id);
    return e->id;
}

void ListenerHub::index(Entry& e) {
    if (e.error) return;
    if (!e.isQuery) {
        byDocument_[e.path].insert(e.id);
        return;
    }
    e.bucket = bucketOf(e.query);
    Bucket& b = buckets_[e.bucket];
    for (const auto& f : e.query.filters) {
        if (f.op == Filter::Op::Eq && f.field != kDocumentIdField && codec::hasExactKey(f.value)) {
            e.keyField = f.field;
            e.keyValue = codec::sortKey(f.value);
            b.keyed[e.keyField][e.keyValue].insert(e.id);
            return;
        }
    }
    b.unkeyed.insert(e.id);
}

void ListenerHub::unindex(const Entry& e) {
    if (e.error) return;
    if (!e.isQuery) {
        auto it = byDocument_.find(e.path);
        if (it != byDocument_.end() && (it->remove(e.id), it->isEmpty())) byDocument_.erase(it);
        return;
    }
    auto bit = buckets_.find(e.bucket);
    if (bit == buckets_.end()) return;
    if (e.keyField.isEmpty()) {
        bit->unkeyed.remove(e.id);
    } else {
        auto fit = bit->keyed.find(e.keyField);
        if (fit != bit->keyed.end()) {
            auto vit = fit->find(e.keyValue);
            if (vit != fit->end() && (vit->remove(e.id), vit->isEmpty())) fit->erase(vit);
            if (fit->isEmpty()) bit->keyed.erase(fit);
        }
    }
    if (bit->unkeyed.isEmpty() && bit->keyed.isEmpty()) buckets_.erase(bit);
}

void ListenerHub::remove(ListenerId id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    unindex(*it->second);
    entries_.erase(it);
}

void ListenerHub::markIfTouched(ListenerId id, const std::shared_ptr<const ChangedDocument>& c) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    const QuerySpec& q = it->second->query;
    // A document that matches neither before nor after cannot change the result.
    if ((c->before && eval::matches(q, c->path, *c->before)) || (c->after && eval::matches(q, c->path, *c->after)))
        return markDirty(id, c);
    if (c->beforeUnknown) {
        const auto& held = it->second->lastDocs;
        if (!it->second->delivered ||
            std::any_of(held.begin(), held.end(), [&](const DocumentSnapshot& d) { return d.path() == c->path; }))
            markDirty(id, c);
    }
}

void ListenerHub::touchBucket(const QString& bucketKey, const std::shared_ptr<const ChangedDocument>& c) {
    auto bit = buckets_.constFind(bucketKey);
    if (bit == buckets_.constEnd()) return;
    const QSet<ListenerId> unkeyed = bit->unkeyed;
    for (ListenerId id : unkeyed) markIfTouched(id, c);
    QSet<ListenerId> hits;
    // The value it was keyed by is unknown: any keyed listener may have held it.
    if (c->beforeUnknown)
        for (auto fit = bit->keyed.constBegin(); fit != bit->keyed.constEnd(); ++fit)
            for (auto vit = fit->constBegin(); vit != fit->constEnd(); ++vit) hits.unite(*vit);
    for (auto fit = bit->keyed.constBegin(); fit != bit->keyed.constEnd(); ++fit) {
        for (const std::optional<Map>* side : {&c->before, &c->after}) {
            if (!*side) continue;
            const Value* v = (*side)->findPath(fit.key());
            if (!v) continue;
            auto vit = fit->constFind(codec::sortKey(*v));
            if (vit != fit->constEnd()) hits.unite(*vit);
        }
    }
    for (ListenerId id : std::as_const(hits)) markIfTouched(id, c);
}

void ListenerHub::documentsChanged(const std::vector<ChangedDocument>& changes) {
    for (const auto& one : changes) {
        auto dit = byDocument_.constFind(one.path);
        const QString inCollection = QStringLiteral("c:") + one.collection;
        const QString inGroup = QStringLiteral("g:") + paths::collectionId(one.collection);
        // A copy of the document's two states only for those who listen: a commit nobody
        // watches (a sale's order, most product writes) makes none.
        if (dit == byDocument_.constEnd() && !buckets_.contains(inCollection) && !buckets_.contains(inGroup)) continue;
        const auto c = std::make_shared<const ChangedDocument>(one);
        if (dit != byDocument_.constEnd()) {
            const QSet<ListenerId> ids = *dit;
            for (ListenerId id : ids) markDirty(id, c);
        }
        touchBucket(inCollection, c);
        touchBucket(inGroup, c);
    }
}

void ListenerHub::setMetadata(const SnapshotMetadata& meta) {
    if (meta == meta_) return;
    meta_ = meta;
    for (const auto& [id, e] : entries_)
        if (e->changes == MetadataChanges::Include) markDirty(id);
}

void ListenerHub::markDirty(ListenerId id, const std::shared_ptr<const ChangedDocument>& change) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    if (change) it->second->pending.push_back(change);
    if (it->second->dirty) return;
    it->second->dirty = true;
    dirty_.push_back(id);
    schedule();
}

void ListenerHub::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, &context_, [this] { flush(); });
}

void ListenerHub::flush() {
    scheduled_ = false;
    std::vector<ListenerId> ids;
    ids.swap(dirty_);
    for (ListenerId id : ids) {
        auto it = entries_.find(id);
        if (it == entries_.end()) continue;  // removed meanwhile: never called again
        std::shared_ptr<Entry> e = it->second;
        e->dirty = false;
        deliver(e);
    }
}

// The new result from the last one and the changed documents alone. False when a limited
// result lost documents from its window: only the query knows what comes next.
bool ListenerHub::applyChanges(const Entry& e, const std::vector<std::shared_ptr<const ChangedDocument>>& pending,
                               std::vector<DocumentSnapshot>& out) const {
    const QuerySpec& q = e.query;
    const std::vector<OrderBy> order = eval::effectiveOrder(q);
    QHash<QString, const std::optional<Map>*> latest;  // path -> its data after the last change
    for (const auto& c : pending) latest.insert(c->path, &c->after);
    const bool full = q.limit && qint64(e.lastDocs.size()) >= *q.limit;

    out.clear();
    out.reserve(e.lastDocs.size() + size_t(latest.size()));
    const bool sameMeta = e.lastMeta == meta_;
    for (const auto& d : e.lastDocs) {
        if (latest.contains(d.path())) continue;
        out.push_back(sameMeta ? d : DocumentSnapshot(d.path(), d.data(), meta_));
    }
    const auto before = [&](const DocumentSnapshot& a, const DocumentSnapshot& b) {
        return eval::compareDocuments(order, a, b) < 0;
    };
    for (auto it = latest.constBegin(); it != latest.constEnd(); ++it) {
        const std::optional<Map>& data = *it.value();
        if (!data || !eval::inCollection(q, it.key()) || !eval::matches(q, it.key(), *data)) continue;
        DocumentSnapshot doc(it.key(), *data, meta_);
        if (!eval::withinCursors(q, order, doc)) continue;
        out.insert(std::upper_bound(out.begin(), out.end(), doc, before), std::move(doc));
    }
    if (!q.limit) return true;
    const size_t limit = size_t(std::max<qint64>(0, *q.limit));
    if (full && limit > 0) {
        // Documents never held all rank past the old window's last one: the window is exact
        // only when enough of what is known still ranks within it.
        const DocumentSnapshot& edge = q.limitToLast ? e.lastDocs.front() : e.lastDocs.back();
        size_t within = 0;
        for (const auto& d : out) {
            const int c = eval::compareDocuments(order, d, edge);
            if (q.limitToLast ? c >= 0 : c <= 0) ++within;
        }
        if (within < limit) return false;
    }
    if (out.size() > limit) {
        if (q.limitToLast) out.erase(out.begin(), out.end() - qsizetype(limit));
        else out.resize(limit);
    }
    return true;
}

void ListenerHub::deliverChanges(const Entry& e, const std::vector<std::shared_ptr<const ChangedDocument>>& pending) const {
    // Per document: its state before the first change of this pass and after the last.
    struct Span {
        std::optional<Map> before, after;
        bool beforeUnknown = false;
    };
    std::vector<QString> order;
    QHash<QString, Span> spans;
    for (const auto& c : pending) {
        auto it = spans.find(c->path);
        if (it == spans.end()) {
            order.push_back(c->path);
            it = spans.insert(c->path, Span{c->before, c->after, c->beforeUnknown});
        } else {
            it->after = c->after;
        }
    }
    const QuerySpec& q = e.query;
    std::vector<DocumentChange> changes;
    for (const QString& path : order) {
        if (!eval::inCollection(q, path)) continue;
        const Span& span = spans[path];
        const bool isIn = span.after && eval::matches(q, path, *span.after);
        if (span.beforeUnknown) {
            // Another process's commit: whether it was in is not known, so say what it is now.
            changes.push_back(DocumentChange{isIn ? DocumentChange::Type::Modified : DocumentChange::Type::Removed,
                                             DocumentSnapshot(path, isIn ? span.after : std::nullopt, meta_), -1, -1});
            continue;
        }
        const bool wasIn = span.before && eval::matches(q, path, *span.before);
        if (!wasIn && isIn)
            changes.push_back(DocumentChange{DocumentChange::Type::Added, DocumentSnapshot(path, span.after, meta_), -1, -1});
        else if (wasIn && !isIn)
            changes.push_back(DocumentChange{DocumentChange::Type::Removed, DocumentSnapshot(path, span.before, meta_), -1, -1});
        else if (wasIn && isIn && span.before != span.after)
            changes.push_back(DocumentChange{DocumentChange::Type::Modified, DocumentSnapshot(path, span.after, meta_), -1, -1});
    }
    if (!changes.empty() && e.onQuery) e.onQuery(QuerySnapshot({}, std::move(changes), meta_));
}

void ListenerHub::deliver(const std::shared_ptr<Entry>& e) {
    std::vector<std::shared_ptr<const ChangedDocument>> pending;
    pending.swap(e->pending);
    if (!e->error) {
        try {
            if (!e->isQuery) {
                // The last change tells the document's state; without one (first call, metadata)
                // it is read.
                std::optional<Map> data = e->delivered && !pending.empty() ? pending.back()->after : reader_(e->path);
                const bool changed = !e->delivered || data != e->lastDocument ||
                                     (e->changes == MetadataChanges::Include && meta_ != e->lastMeta);
                e->lastMeta = meta_;
                if (!changed) return;
                e->delivered = true;
                e->lastDocument = data;
                if (e->onDocument) e->onDocument(DocumentSnapshot(e->path, std::move(data), meta_));
                return;
            }
            if (e->changesOnly) {
                deliverChanges(*e, pending);
                return;
            }
            std::vector<DocumentSnapshot> docs;
            std::vector<Error> skipped;
            QSet<QString> touched;
            bool incremental = e->delivered;
            if (incremental) {
                incremental = applyChanges(*e, pending, docs);
                for (const auto& c : pending) touched.insert(c->path);
            }
            if (!incremental) {
                docs = runner_(e->query, meta_, &skipped);
                ++reruns_;
            }
            // A limit can push untouched documents out of the window or bring them in.
            const bool onlyTouched = incremental && !e->query.limit;
            std::vector<DocumentChange> changes = diff(eval::effectiveOrder(e->query), e->lastDocs, docs, !e->delivered,
                                                       onlyTouched ? &touched : nullptr);
            const bool changed = !e->delivered || !changes.empty() ||
                                 (e->changes == MetadataChanges::Include && meta_ != e->lastMeta);
            e->lastMeta = meta_;
            if (!changed) {
                // Kept up to date even when nothing is told, so that later changes apply to it.
                e->lastDocs = std::move(docs);
                return;
            }
            e->delivered = true;
            e->lastDocs = docs;
            if (e->onQuery) e->onQuery(QuerySnapshot(std::move(docs), std::move(changes), meta_, std::move(skipped)));
            return;
        } catch (const Error& err) {
            if (entries_.count(e->id)) unindex(*e);
            e->error = err;
        }
    }
    // An error ends the listener; the callback may already have removed it.
    if (entries_.erase(e->id) && e->onError) e->onError(*e->error);
}

}  // namespace docdb
