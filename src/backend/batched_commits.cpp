#include "backend/batched_commits.h"

#include "backend/access_rights.h"
#include "backend/backend_handlers.h"
#include "docdb/database.h"
#include "docdb/doc_path.h"
#include "docdb/listeners.h"
#include "docdb/wire.h"
#include "session/utilisateur.h"

#include <QHash>
#include <QSet>

namespace backend {

namespace {

using docdb::Map;
using docdb::Value;
using Batch = docdb::LocalClient::GuardedBatch;

constexpr qsizetype kMaxOperationIdChars = 128;

// A batch that writes a user record or a role may change the rights the next one is judged by.
bool changesRights(const Batch& b) {
    for (const auto& w : b.writes) {
        const QString collection = docdb::paths::collectionId(docdb::paths::parseDocument(w.path).collection);
        if (collection == UtilisateurKeys::collection || collection == QLatin1String("roles")) return true;
    }
    return false;
}

Map errorOf(const docdb::Error& e) {
    Map m;
    m.insert(QStringLiteral("error"), e.code());
    m.insert(QStringLiteral("message"), e.detail());
    return m;
}

docdb::LocalClient::WriteGuard guardOf(const access::Caller& caller, std::shared_ptr<const access::Policy> policy) {
    return [caller, policy](const docdb::Write& w, const std::optional<Map>& before, const std::optional<Map>& after,
                            const docdb::LocalClient::Reader& read) { policy->checkWrite(caller, w, before, after, read); };
}

docdb::LocalClient::BatchGuard batchGuardOf(const access::Caller& caller, std::shared_ptr<const access::Policy> policy,
                                            const platform::Clock& clock) {
    return [caller, policy, &clock](const std::vector<docdb::ChangedDocument>& changes,
                                    const docdb::LocalClient::Reader& read) {
        policy->checkBatch(caller, changes, read, clock);
    };
}

}  // namespace

Batch batchOf(const Map& body) {
    Batch b;
    b.operationId = docdb::wire::text(body, QStringLiteral("operation_id"));
    if (b.operationId.isEmpty() || b.operationId.size() > kMaxOperationIdChars)
        throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("A commit needs an operation id of 1 to 128 characters"));
    const docdb::Array& list = docdb::wire::array(body, QStringLiteral("writes"));
    if (list.size() > size_t(docdb::LocalClient::kMaxWrites))
        throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("A batch holds at most 500 writes"));
    for (const auto& w : list) {
        if (!w.isMap()) throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("Malformed request: a write must be a map"));
        b.writes.push_back(docdb::wire::toWrite(w.toMap()));
    }
    return b;
}

QCoro::Task<Map> commitBatches(DeviceRequest r) {
    std::vector<Batch> batches;
    size_t writes = 0;
    const docdb::Array& list = docdb::wire::array(r.body, QStringLiteral("commits"));
    if (list.empty() || list.size() > size_t(kMaxBatchesPerRequest))
        throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("A request holds 1 to %1 commits").arg(kMaxBatchesPerRequest));
    for (const auto& c : list) {
        if (!c.isMap()) throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("Malformed request: a commit must be a map"));
        batches.push_back(batchOf(c.toMap()));
        writes += batches.back().writes.size();
    }
    if (writes > size_t(kMaxWritesPerRequest))
        throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("A request holds at most %1 writes").arg(kMaxWritesPerRequest));

    access::Caller caller = r.caller;
    auto rightsTask = access::rightsOf(r.db, caller.uid, caller.entrepriseId, r.at, recordOf(r));
    caller.rights = co_await rightsTask;

    docdb::Array results;
    QHash<QString, docdb::LocalClient::Written> written;  // as the applied batches left them
    QStringList order;  // the paths the applied batches wrote, each once
    QSet<QString> listed;
    const auto keep = [&](std::vector<docdb::LocalClient::Written> docs) {
        for (auto& d : docs) written.insert(d.path, std::move(d));
    };
    const auto applied = [&](const Batch& b) {
        results.push_back(Value(Map()));
        for (const auto& w : b.writes)
            if (!listed.contains(w.path)) {
                listed.insert(w.path);
                order << w.path;
            }
    };
    // The embedded store's open check first: the request waits here, not on the thread.
    co_await r.db->verdictKnown();
    bool stopped = false;
    for (size_t at = 0; at < batches.size() && !stopped;) {
        // Together up to the first batch that may change the caller's rights, which the next
        // one is then judged by, as it would be in a request of its own.
        size_t end = at;
        while (end < batches.size() && !changesRights(batches[end++])) {}
        const std::vector<Batch> group(batches.begin() + qsizetype(at), batches.begin() + qsizetype(end));
        const auto guard = guardOf(caller, r.policy);
        const auto batchGuard = batchGuardOf(caller, r.policy, *r.clock);
        bool together = true;
        try {
            keep(r.db->commitGuardedInOne(group, guard, batchGuard, caller.entrepriseId));
            for (const auto& b : group) applied(b);
        } catch (const docdb::Error&) {
            together = false;
        }
        // One of them failed: one by one, to apply those before it and to tell which.
        for (size_t k = 0; !together && k < group.size(); ++k) {
            const Batch& b = group[k];
            std::optional<docdb::Error> refusal;
            docdb::CommitNews done;
            try {
                auto one = r.db->commitGuarded(b.writes, b.operationId, guard, {}, &done, batchGuard, caller.entrepriseId);
                co_await one;
            } catch (const docdb::Error& e) {
                if (results.empty()) throw;
                refusal = e;
            }
            if (refusal) {
                results.push_back(Value(errorOf(*refusal)));
                stopped = true;
                break;
            }
            applied(b);
            // As the commit left them; those of a batch applied by an earlier delivery are read back below.
            for (const auto& w : b.writes) written.remove(w.path);
            if (done.changes)
                for (const auto& c : *done.changes)
                    written.insert(c.entry.path,
                                   docdb::LocalClient::Written{c.entry.path, c.document, c.document ? c.entry.sequence : 0});
        }
        at = end;
        if (stopped || at == batches.size() || !changesRights(group.back())) continue;
        auto check = checkUserRecord(docdb::Database(r.db), caller.uid);
        const CallerCheck again = co_await check;
        if (!again.caller) {
            const bool noToken = again.refusal.status == 401;
            results.push_back(Value(errorOf(docdb::Error(noToken ? QStringLiteral("unauthenticated") : QString(docdb::Code::PermissionDenied),
                                                         again.refusal.body.value(QStringLiteral("error")).toString()))));
            break;
        }
        caller.entrepriseId = again.caller->entrepriseId;
        auto rightsAgain = access::rightsOf(r.db, caller.uid, caller.entrepriseId, r.at, again.caller->record);
        caller.rights = co_await rightsAgain;
    }

    // The written documents as they now stand, so that the device's cache holds the server's
    // values (its increments resolved against every other till's). The checks of one request
    // read the same shops and parents again and again: once each.
    QHash<QString, std::optional<Map>> reads;
    const access::Reader read = [&](const QString& path) -> std::optional<Map> {
        auto it = reads.constFind(path);
        if (it != reads.constEnd()) return *it;
        std::optional<Map> data = r.read(path);
        reads.insert(path, data);
        return data;
    };
    docdb::Array docs;
    for (const QString& path : order) {
        try {
            qint64 version = 0;
            std::optional<Map> data;
            if (auto known = written.constFind(path); known != written.constEnd()) {
                data = known->data;
                version = known->version;
            } else {
                data = r.db->readNow(path, &version);  // a batch applied by an earlier delivery
            }
            r.policy->checkRead(caller, path, data, read);  // with his rights, for the collections a right reads
            Map one = docdb::wire::fromDocument(path, data ? std::optional<Map>(r.policy->visibleFields(path, *data)) : std::nullopt);
            one.insert(QStringLiteral("version"), version);
            docs.push_back(Value(std::move(one)));
        } catch (const docdb::Error&) {
            continue;  // no longer the caller's to read
        }
    }
    Map out;
    out.insert(QStringLiteral("results"), Value(std::move(results)));
    out.insert(QStringLiteral("docs"), Value(std::move(docs)));
    co_return out;
}

}  // namespace backend
