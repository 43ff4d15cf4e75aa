/*
 * Keeps a device's copy of the documents together with its unsent batches, the server copies under
 * them and the refused batches, all in one LocalClient store with mirrors in memory. A change
 * gathers its writes in a vector and commits them at once, so the view and the bookkeeping reach
 * the disk together. Batches enter at the back of the outbox through enqueue and leave from the
 * front through acknowledge or rollBack, which both hand them to settle to rebuild the affected
 * documents. The constructor fills the mirrors from the store, so it has to read whatever the
 * other methods write.
 */
#include "docdb/remote/device_cache.h"

#include "docdb/value_codec.h"
#include "docdb/wire.h"
#include "docdb/write_apply.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>

namespace docdb::remote {

namespace {
const QString kOutbox = QStringLiteral("dorvik_outbox");
const QString kBases = QStringLiteral("dorvik_base");
const QString kState = QStringLiteral("dorvik_state");
const QString kFeedDoc = QStringLiteral("dorvik_state/feed");
const QString kRefused = QStringLiteral("dorvik_refused");
// Queued batches and kept documents may be as large as a document may be: they are stored in
// parts beside the record that names them.
const QString kParts = QStringLiteral("dorvik_parts");
constexpr qsizetype kPartBytes = 256 * 1024;

// Twelve digits with leading zeros make text order equal number order: batch 42 becomes
// 000000000042 and sorts before 000000000100.
QString outboxPath(qint64 number) { return kOutbox + QLatin1Char('/') + QStringLiteral("%1").arg(number, 12, 10, QLatin1Char('0')); }
QString refusedPath(qint64 number) { return kRefused + QLatin1Char('/') + QStringLiteral("%1").arg(number, 12, 10, QLatin1Char('0')); }
// A document path contains slashes and can be long; its SHA-1 in hex is 40 characters without a
// slash, so it fits as a single document id. The hash cannot be turned back, which is why
// baseWrite stores the path as a field too.
QString keyOf(const QString& path) {
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}
QString basePath(const QString& path) { return kBases + QLatin1Char('/') + keyOf(path); }
QString partPath(const QString& owner, int k) { return kParts + QLatin1Char('/') + keyOf(owner) + QLatin1Char('_') + QString::number(k); }

Write setOf(const QString& path, Map data) {
    Write w;
    w.kind = Write::Kind::Set;
    w.path = path;
    w.data = std::move(data);
    return w;
}
Write deleteOf(const QString& path) {
    Write w;
    w.kind = Write::Kind::Delete;
    w.path = path;
    return w;
}

QByteArray encodeWrites(const std::vector<Write>& writes) {
    Array list;
    for (const auto& w : writes) list.push_back(Value(wire::fromWrite(w)));
    return codec::encodeWire(Value(std::move(list)));
}
// Damage throws DataLoss instead of skipping the entry: dropping one write would let the rest of a
// batch go out incomplete. The constructor lets the error through.
std::vector<Write> decodeWrites(const QByteArray& bytes) {
    std::vector<Write> out;
    const Value v = codec::decodeWire(bytes);
    if (!v.isArray()) throw Error(Code::DataLoss, QStringLiteral("A queued batch of the outbox is damaged"));
    for (const auto& w : v.toArray()) {
        if (!w.isMap()) throw Error(Code::DataLoss, QStringLiteral("A queued write of the outbox is damaged"));
        out.push_back(wire::toWrite(w.toMap()));
    }
    return out;
}

// Each path once, in the order first written. pending_ counts batches by this list, so a batch
// writing the same document twice adds one, and settle takes one off again.
QStringList pathsOf(const OutboxEntry& e) {
    QStringList out;
    for (const auto& w : e.writes)
        if (!out.contains(w.path)) out << w.path;
    return out;
}

QuerySpec all(const QString& collection) {
    QuerySpec q;
    q.collectionPath = collection;
    return q;
}

// Writes bytes as parts of owner; returns how many.
int writeParts(std::vector<Write>& out, const QString& owner, const QByteArray& bytes, int before) {
    int n = 0;
    // The n == 0 test gives empty bytes one empty part as well. 600 KiB is stored as three parts
    // of 256, 256 and 88 KiB.
    for (qsizetype at = 0; at < bytes.size() || n == 0; at += kPartBytes, ++n) {
        Map part;
        part.insert(QStringLiteral("n"), n);
        part.insert(QStringLiteral("bytes"), Value(bytes.mid(at, kPartBytes)));
        out.push_back(setOf(partPath(owner, n), std::move(part)));
    }
    // Parts left from a longer earlier value go in the same commit: with before = 5 and n = 3,
    // parts 3 and 4 are deleted.
    for (int k = n; k < before; ++k) out.push_back(deleteOf(partPath(owner, k)));
    return n;
}
void removeParts(std::vector<Write>& out, const QString& owner, int count) {
    for (int k = 0; k < count; ++k) out.push_back(deleteOf(partPath(owner, k)));
}
}  // namespace

// Joins parts 0 to count - 1 in order. The count comes from the owner's record, so record and
// parts have to be written in one commit; a gap throws rather than handing cut bytes to the
// decoder.
QByteArray DeviceCache::readParts(const QString& owner, int count) {
    QByteArray bytes;
    for (int k = 0; k < count; ++k) {
        const auto part = store_->readNow(partPath(owner, k));
        if (!part) throw Error(Code::DataLoss, QStringLiteral("A part of %1 is missing from the device cache").arg(owner));
        bytes += part->value(QStringLiteral("bytes")).toBytes();
    }
    return bytes;
}

bool DeviceCache::isBookkeeping(const QString& collectionPath) {
    return collectionPath == kOutbox || collectionPath == kBases || collectionPath == kState || collectionPath == kRefused;
}

DeviceCache::DeviceCache(std::shared_ptr<LocalClient> store) : store_(std::move(store)) {
    // Their fields are never queried; blobs and whole documents stay out of the indexes.
    store_->declareIndexedFields(kOutbox, {QStringLiteral("operation_id")});
    store_->declareIndexedFields(kBases, {QStringLiteral("path")});
    store_->declareIndexedFields(kState, {QStringLiteral("sequence")});
    store_->declareIndexedFields(kParts, {QStringLiteral("n")});
    store_->declareIndexedFields(kRefused, {QStringLiteral("operation_id")});
    // Entries are appended in the order the query returns them, with no sorting here, and that
    // order becomes the order of sending.
    for (const auto& d : store_->queryNow(all(kOutbox))) {
        OutboxEntry e;
        // The id is read as a decimal number, so the leading zeros drop out and 000000000042 gives
        // 42 again.
        e.number = d.id().toLongLong();
        e.operationId = d.get(QStringLiteral("operation_id")).toString();
        const QByteArray bytes = readParts(d.path(), int(d.get(QStringLiteral("parts")).toInt()));
        e.bytes = bytes.size();
        e.writes = decodeWrites(bytes);
        e.attempts = int(d.get(QStringLiteral("attempts")).toInt());
        for (const auto& p : pathsOf(e)) pending_[p] += 1;
        nextNumber_ = std::max(nextNumber_, e.number + 1);
        outbox_.push_back(std::move(e));
        // Indexed once the entry is in outbox_, because writesOn_ keeps pointers to the writes it
        // holds.
        indexWrites(outbox_.back());
    }
    for (const auto& d : store_->queryNow(all(kBases))) {
        const QString path = d.get(QStringLiteral("path")).toString();
        const int parts = int(d.get(QStringLiteral("parts")).toInt());
        baseParts_.insert(path, parts);
        // A nullopt entry says that the server has no such document, which is different from
        // having no entry: that means nothing is kept for the path. Only an existing document has
        // parts to decode.
        if (d.get(QStringLiteral("exists")).toBool()) bases_.insert(path, codec::decodeWire(readParts(d.path(), parts)).toMap());
        else bases_.insert(path, std::nullopt);
    }
    for (const auto& d : store_->queryNow(all(kRefused))) {
        RefusedBatch r;
        r.number = d.id().toLongLong();
        r.operationId = d.get(QStringLiteral("operation_id")).toString();
        r.writes = decodeWrites(readParts(d.path(), int(d.get(QStringLiteral("parts")).toInt())));
        r.code = d.get(QStringLiteral("code")).toString();
        r.message = d.get(QStringLiteral("message")).toString();
        r.refusedAtMs = d.get(QStringLiteral("refused_at_ms")).toInt();
        // Numbers go on past a refused batch, which keeps its own.
        nextNumber_ = std::max(nextNumber_, r.number + 1);
        refused_.push_back(std::move(r));
    }
    if (auto feed = store_->readNow(kFeedDoc)) feedSequence_ = feed->value(QStringLiteral("sequence")).toInt();
}

std::optional<Map> DeviceCache::viewOf(const QString& path) {
    try {
        return store_->readNow(path);
    } catch (const Error&) {
        return std::nullopt;  // a damaged record is replaced whole
    }
}

// Starts from the server's copy and replays the queued writes. With base {n: 1}, a queued update
// to n = 2 and then a queued delete, the result is nullopt. A write that throws leaves base as the
// earlier writes made it, and the later ones still run.
std::optional<Map> DeviceCache::overlay(const QString& path, std::optional<Map> base) const {
    const auto found = writesOn_.constFind(path);
    if (found == writesOn_.constEnd()) return base;
    // One time for the whole replay, so the writes of one call agree on it.
    const Timestamp now = Timestamp::fromDateTime(store_->clock().now());
    for (const Write* w : *found) {
        try {
            base = apply::applyWrite(*w, base, now);
        } catch (const Error&) {
            // The server refuses it too (an update of a document deleted meanwhile): its
            // refusal rolls it back.
        }
    }
    return base;
}

// Has to be called in outbox order, since popFront takes the pointers off the front of each path's
// list.
void DeviceCache::indexWrites(const OutboxEntry& e) {
    for (const auto& w : e.writes) writesOn_[w.path].push_back(&w);
}

// Needs a non-empty outbox, which the callers check. The index gives up one pointer per write, so
// a path written twice loses two, and it does so before the entry is moved out and destroyed in
// the deque.
OutboxEntry DeviceCache::popFront() {
    for (const auto& w : outbox_.front().writes) {
        auto it = writesOn_.find(w.path);
        it->pop_front();  // the first batch's writes are the first of each of its paths
        if (it->empty()) writesOn_.erase(it);
    }
    OutboxEntry done = std::move(outbox_.front());
    outbox_.pop_front();
    return done;
}

// Adds nothing when the document already reads as next, which spares a write for an unchanged
// document. The comparison is with the store, so writes already gathered in out are not seen by
// it.
void DeviceCache::setView(std::vector<Write>& out, const QString& path, const std::optional<Map>& next) {
    const std::optional<Map> current = viewOf(path);
    if (current == next) return;
    out.push_back(next ? setOf(path, *next) : deleteOf(path));
}

// Writes the kept server copy as a record plus parts. An absent document gets exists = false and
// zero parts, and the parts of its former value are deleted. baseParts_ changes here, before the
// commit, so a caller that must survive a failed commit has to restore it.
void DeviceCache::baseWrite(std::vector<Write>& out, const QString& path, const std::optional<Map>& base) {
    Map m;
    m.insert(QStringLiteral("path"), path);
    m.insert(QStringLiteral("exists"), base.has_value());
    const int parts = base ? writeParts(out, basePath(path), codec::encodeWire(Value(*base)), baseParts_.value(path)) : 0;
    if (!base) removeParts(out, basePath(path), baseParts_.value(path));
    m.insert(QStringLiteral("parts"), parts);
    baseParts_.insert(path, parts);
    out.push_back(setOf(basePath(path), std::move(m)));
}

// take returns the part count and forgets it in one step. bases_ is left to the caller.
void DeviceCache::removeBase(std::vector<Write>& out, const QString& path) {
    removeParts(out, basePath(path), baseParts_.take(path));
    out.push_back(deleteOf(basePath(path)));
}

const OutboxEntry& DeviceCache::enqueue(std::vector<Write> writes, QString operationId) {
    return enqueueWith(std::move(writes), std::move(operationId), {});
}

// Builds one commit out of the visible writes, the server copies to keep, the encoded batch and
// the writes in also. Except for baseParts_, the members change only after the commit succeeded,
// so a throw leaves the outbox as it was and the number unused.
const OutboxEntry& DeviceCache::enqueueWith(std::vector<Write> writes, QString operationId, std::vector<Write> also) {
    OutboxEntry e;
    e.number = nextNumber_;
    e.operationId = std::move(operationId);
    std::vector<Write> all;
    // An update of a document the device holds no copy of is queued without showing: only the
    // server knows whether the document exists, and its refusal rolls the batch back. That
    // holds while earlier batches' updates of it, queued so, still wait: the view has no copy
    // yet. Only a document this device deleted or has yet to write here (a set earlier in the
    // batch) is updated in view, and fails at once when it cannot be.
    QSet<QString> blind;
    // Decides for each write whether it shows. An update of a document with no copy and no queued
    // writes becomes blind; a set followed by an update in the same batch has the set as its last
    // write, so both show.
    for (const auto& w : writes) {
        if (w.kind == Write::Kind::Update && !blind.contains(w.path)) {
            const Write* last = nullptr;
            // The list is in order, so the loop ends on the newest queued write. Writes earlier in
            // this batch come later still and override it below.
            for (const Write* queued : writesOn_.value(w.path)) last = queued;
            for (const auto& a : all)
                if (a.path == w.path) last = &a;
            if ((!last || last->kind == Write::Kind::Update) && !viewOf(w.path)) blind.insert(w.path);
        }
        if (!blind.contains(w.path)) all.push_back(w);
    }
    QHash<QString, std::optional<Map>> newBases;
    const QHash<QString, int> partsBefore = baseParts_;
    // Until the first write of a path is queued, the view is the server's copy, so it is kept as
    // the base now. The store still holds the old value because nothing has been committed. A path
    // that already has a base keeps it: its view includes unsent writes by then.
    for (const auto& w : writes) {
        if (bases_.contains(w.path) || newBases.contains(w.path)) continue;
        std::optional<Map> base = viewOf(w.path);
        baseWrite(all, w.path, base);
        newBases.insert(w.path, std::move(base));
    }
    Map queued;
    queued.insert(QStringLiteral("operation_id"), e.operationId);
    const QByteArray encoded = encodeWrites(writes);
    e.bytes = encoded.size();
    queued.insert(QStringLiteral("parts"), writeParts(all, outboxPath(e.number), encoded, 0));
    queued.insert(QStringLiteral("attempts"), 0);
    all.push_back(setOf(outboxPath(e.number), std::move(queued)));
    for (auto& w : also) all.push_back(std::move(w));
    try {
        store_->commitNowUncapped(all, newOperationId());
    } catch (...) {
        // baseWrite already changed the part counts; without this, a later write would delete or
        // expect parts that were not stored.
        baseParts_ = partsBefore;
        throw;
    }
    ++nextNumber_;
    for (auto it = newBases.begin(); it != newBases.end(); ++it) bases_.insert(it.key(), it.value());
    e.writes = std::move(writes);
    for (const auto& p : pathsOf(e)) pending_[p] += 1;
    outbox_.push_back(std::move(e));
    indexWrites(outbox_.back());
    // The reference stays valid while other batches are appended to the deque, and ends when this
    // entry is popped.
    return outbox_.back();
}

void DeviceCache::applyServer(const std::vector<ServerDocument>& docs, std::optional<qint64> feedSequence) {
    std::vector<Write> out;
    for (const auto& d : docs) {
        // With version 12 seen, an answer at 9 is skipped and another one at 12 is accepted.
        // Version 0 means unknown and passes without a check.
        if (d.version > 0) {
            if (d.version < seen_.value(d.path)) continue;
            seen_.insert(d.path, d.version);
        }
        if (hasPendingWrites(d.path)) {
            // The server's copy we already stand on (the echo of our own acknowledged write):
            // the view is what it was.
            if (bases_.contains(d.path) && bases_.value(d.path) == d.data) continue;
            // The new server copy replaces the base and the unsent writes are replayed over it, so
            // the view keeps them and a later rollBack returns to the newer copy.
            bases_.insert(d.path, d.data);
            baseWrite(out, d.path, d.data);
            setView(out, d.path, overlay(d.path, d.data));
        } else {
            setView(out, d.path, d.data);
        }
    }
    if (feedSequence && feedSequence != feedSequence_) {
        Map m;
        m.insert(QStringLiteral("sequence"), *feedSequence);
        out.push_back(setOf(kFeedDoc, std::move(m)));
    }
    if (out.empty()) return;
    store_->commitNowUncapped(out, newOperationId());
    // Set after the commit, so a failed one does not leave the memory ahead of the stored place.
    if (feedSequence) feedSequence_ = feedSequence;
}

// The count is not held in OutboxEntry, so it is read from the record. That works inside settle
// because the record's deletion is only gathered at that point, not committed.
int DeviceCache::partsOf(const OutboxEntry& e) const {
    const auto d = store_->readNow(outboxPath(e.number));
    return d ? int(d->value(QStringLiteral("parts")).toInt()) : 0;
}

std::vector<OutboxEntry> DeviceCache::popFront(int batches) {
    std::vector<OutboxEntry> done;
    for (int i = 0; i < batches && !outbox_.empty(); ++i) done.push_back(popFront());
    return done;
}

namespace {
// The batches' writes by path, the paths in the order first written.
struct WritesByPath {
    QStringList paths;
    // These point into the batches given to the constructor, so that vector has to outlive this
    // object.
    QHash<QString, std::vector<const Write*>> on;
    Timestamp now;  // what a server timestamp the batches wrote reads as
    WritesByPath(const std::vector<OutboxEntry>& done, Timestamp at) : now(at) {
        for (const auto& e : done)
            for (const auto& w : e.writes) {
                auto& list = on[w.path];
                if (list.empty()) paths << w.path;
                list.push_back(&w);
            }
    }
    // base with the writes the batches made on path, in order.
    std::optional<Map> after(const QString& path, std::optional<Map> base) const {
        for (const Write* w : on.value(path)) {
            try {
                base = apply::applyWrite(*w, base, now);
            } catch (const Error&) {
            }
        }
        return base;
    }
};
}  // namespace

// Expects done to be off the outbox and the index already, so that overlay replays only what is
// still queued. It gathers store writes into out and changes the mirrors at once; the caller
// commits.
void DeviceCache::settle(const std::vector<OutboxEntry>& done, const QHash<QString, std::optional<Map>>& server,
                         std::vector<Write>& out) {
    const WritesByPath written(done, Timestamp::fromDateTime(store_->clock().now()));
    for (const auto& e : done) {
        out.push_back(deleteOf(outboxPath(e.number)));
        removeParts(out, outboxPath(e.number), partsOf(e));
        for (const auto& p : pathsOf(e))
            if (--pending_[p] <= 0) pending_.remove(p);
    }
    for (const auto& p : written.paths) {
        // acknowledge supplies a server document for each path. rollBack supplies none, so the
        // kept base decides and the refused writes vanish from the view.
        const std::optional<Map> base = server.contains(p) ? server.value(p) : bases_.value(p);
        // Nothing else is queued on the path: the base has no further use and the view becomes the
        // server's copy.
        if (!hasPendingWrites(p)) {
            bases_.remove(p);
            removeBase(out, p);
            setView(out, p, base);
            continue;
        }
        // The server did what the device foresaw: the view already shows the writes still
        // queued on top of it, and working it out again would cost every one of them at each
        // answer (a replay quadratic in the outbox).
        const std::optional<Map> foreseen = written.after(p, bases_.value(p));
        bases_.insert(p, base);
        baseWrite(out, p, base);
        // Base n = 1, the finished batch set n = 2, a queued one sets n = 3. If the server answers
        // n = 2, the view already shows 3 and stays; any other answer replays the queue. After a
        // rollBack the replay is always done.
        if (server.contains(p) && foreseen == base) continue;
        setView(out, p, overlay(p, base));
    }
}

// Pops the batches, then works out the server's state for each path they wrote, from the answer or
// from replaying the batches on the base. An empty outbox returns an empty list and commits
// nothing.
QStringList DeviceCache::acknowledge(const std::vector<ServerDocument>& docs, int batches) {
    if (outbox_.empty()) return {};
    const std::vector<OutboxEntry> done = popFront(batches);
    QHash<QString, std::optional<Map>> server;
    for (const auto& d : docs) {
        if (d.version > 0 && d.version < seen_.value(d.path)) continue;  // the feed brought a newer one
        if (d.version > 0) seen_.insert(d.path, d.version);
        server.insert(d.path, d.data);
    }
    // A written document the server no longer lets us read keeps the value the batches gave it.
    const WritesByPath written(done, Timestamp::fromDateTime(store_->clock().now()));
    for (const auto& p : written.paths)
        if (!server.contains(p)) server.insert(p, written.after(p, bases_.value(p)));
    std::vector<Write> out;
    settle(done, server, out);
    store_->commitNowUncapped(out, newOperationId());
    return written.paths;
}

// Takes one batch off the front. With keepAs it moves to the refused records under the same
// number, in the commit that takes its writes out of the view; without a reason it is dropped.
QStringList DeviceCache::rollBack(const std::optional<Error>& keepAs, qint64 atMs) {
    if (outbox_.empty()) return {};
    const std::vector<OutboxEntry> done = popFront(1);
    std::vector<Write> out;
    settle(done, {}, out);
    std::optional<RefusedBatch> kept;
    if (keepAs) {
        const OutboxEntry& e = done.front();
        kept = RefusedBatch{e.number, e.operationId, e.writes, keepAs->code(), keepAs->message(), atMs};
        // Written after settle's removal of the outbox's parts: the same bytes, under its new name.
        Map m;
        m.insert(QStringLiteral("operation_id"), e.operationId);
        m.insert(QStringLiteral("parts"), writeParts(out, refusedPath(e.number), encodeWrites(e.writes), 0));
        m.insert(QStringLiteral("code"), kept->code);
        m.insert(QStringLiteral("message"), kept->message);
        m.insert(QStringLiteral("refused_at_ms"), atMs);
        out.push_back(setOf(refusedPath(e.number), std::move(m)));
    }
    store_->commitNowUncapped(out, newOperationId());
    if (kept) refused_.push_back(std::move(*kept));
    // Only the paths are used here, so the time does not matter.
    return WritesByPath(done, Timestamp()).paths;
}

void DeviceCache::removeRefused(std::vector<Write>& out, const RefusedBatch& r) {
    const auto d = store_->readNow(refusedPath(r.number));
    removeParts(out, refusedPath(r.number), d ? int(d->value(QStringLiteral("parts")).toInt()) : 0);
    out.push_back(deleteOf(refusedPath(r.number)));
}

// Removing the refused record travels as also in the commit that queues the batch, so a crash
// cannot leave it in both places or in neither. If that commit throws, the entry stays in
// refused_. The batch gets a new number at the end of the outbox.
bool DeviceCache::requeueRefused(qint64 number) {
    const auto it = std::find_if(refused_.begin(), refused_.end(), [&](const RefusedBatch& r) { return r.number == number; });
    if (it == refused_.end()) return false;
    std::vector<Write> gone;
    removeRefused(gone, *it);
    enqueueWith(it->writes, newOperationId(), std::move(gone));
    refused_.erase(it);
    return true;
}

// The view needs no change, since rollBack already took the batch's writes out of it.
bool DeviceCache::discardRefused(qint64 number) {
    const auto it = std::find_if(refused_.begin(), refused_.end(), [&](const RefusedBatch& r) { return r.number == number; });
    if (it == refused_.end()) return false;
    std::vector<Write> out;
    removeRefused(out, *it);
    store_->commitNowUncapped(out, newOperationId());
    refused_.erase(it);
    return true;
}

// Counts on the front batch only. The update names just the attempts field, so the record's
// operation id and part count remain, and the constructor reads the count back after a restart.
void DeviceCache::countAttempt() {
    if (outbox_.empty()) return;
    OutboxEntry& e = outbox_.front();
    ++e.attempts;
    Write w;
    w.kind = Write::Kind::Update;
    w.path = outboxPath(e.number);
    w.data.insert(QStringLiteral("attempts"), e.attempts);
    store_->commitNowUncapped({w}, newOperationId());
}

}  // namespace docdb::remote
