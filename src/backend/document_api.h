#pragma once

#include "backend/access_rules.h"
#include "backend/backend_context.h"
#include "backend/http_listener.h"
#include "backend/store_workers.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace docdb {
class LocalClient;
struct CommittedChange;
}

// The document API of the shared server, under "/db/": devices commit batches (with their
// operation ids; one a request, or several of an outbox, batched_commits.h), get documents,
// run queries and aggregates and read the change feed from a sequence, each request with the
// caller's id token and every document checked against the access rules. Bodies and answers
// are maps in the codec's wire form ("application/octet-stream"); a failure answers
// {"error": code, "message": text} with the HTTP status of its code.
namespace backend {

inline constexpr qsizetype kMaxDocumentRequestBytes = 8 * 1024 * 1024;

// One request of a device whose id token was checked, as a route of the device API runs it.
struct DeviceRequest {
    std::shared_ptr<docdb::LocalClient> db;
    std::shared_ptr<const access::Policy> policy;
    access::Caller caller;
    docdb::Map record;  // the caller's user record, as read when the request began
    docdb::Map body;
    access::Reader read;
    QByteArray host;  // the Host header the device sent
    QDateTime at;     // the server's time as the request began, which its writes are judged at
    const platform::Clock* clock = nullptr;  // the server's, never null once the request is routed
};
// The caller's user record as the request read it, so that his rights need not read it again.
inline std::optional<docdb::Map> recordOf(const DeviceRequest& r) {
    if (r.record.isEmpty()) return std::nullopt;
    return r.record;
}
using DeviceCall = std::function<QCoro::Task<docdb::Map>(DeviceRequest)>;

// A POST route of the device API: the caller's token checked, the body decoded from the wire
// form, and the map the call gives answered, or its error (any dorvik::Error) with the status
// of its code. Everything after the token runs on one of the workers, with its store in the
// request (the call's every read and write goes there; it may run on another thread). The
// workers outlive the listener's routes. policy null: the rule table.
void routeDeviceCall(HttpListener& http, const QString& path, qsizetype maxBodyBytes, std::shared_ptr<BackendContext> ctx,
                     StoreWorkers& workers, std::shared_ptr<const access::Policy> policy, DeviceCall call);

// feedPort tells devices where the live feed listens ("/db/feed"); null or 0: no feed.
void registerDocumentApi(HttpListener& http, std::shared_ptr<BackendContext> ctx, StoreWorkers& workers,
                         std::shared_ptr<const access::Policy> policy = nullptr, std::function<quint16()> feedPort = {});

// Reads the store's documents at once, for the access checks.
access::Reader readerOf(const std::shared_ptr<docdb::LocalClient>& db);

// Every commit of the store puts each entry in the change log of its document's enterprise as
// the policy reads it (null: the rule table's), whoever writes it.
void logByEnterprise(docdb::LocalClient& store, std::shared_ptr<const access::Policy> policy = nullptr);

// The change log after a sequence as the caller may see it: {"entries": [document, with its
// "sequence"], "next": the last sequence read, "last": the log's newest}. With deletions, a
// deleted document is told by its path alone ("deleted": true) and a document changed twice
// in the page once. read (when given) serves the checks' reads of other documents.
// The log is the caller's enterprise's once it has one: a position from before it began (the
// shared log's, below the enterprise log's base) reads the shared log up to that base first,
// and goes on in the enterprise's from there. Documents of no enterprise written since are
// read by their readers, not told in that feed.
docdb::Map changesPage(docdb::LocalClient& db, const access::Policy& policy, const access::Caller& caller,
                       qint64 afterSequence, int limit, bool withDeletions, const access::Reader& read = {});

// The change log's pages and the documents they name, read once however many callers ask for
// them at one moment (the live feed's devices at one wake); what each caller may see is still
// decided for him. Failures are not kept: the next ask reads again.
class ChangeReads {
public:
    explicit ChangeReads(docdb::LocalClient& db) : db_(db) {}
    docdb::LocalClient& db() const { return db_; }
    const docdb::ChangeLogPage& page(const QString& log, qint64 afterSequence, int limit);
    // Where the caller's feed reads at a position: the log, and the shared log's last
    // sequence that position may read up to before it moves into it (-1: none).
    struct Place {
        QString log;
        qint64 sharedUpTo = -1;
    };
    Place placeOf(const access::Caller& caller, qint64 afterSequence);
    // The caller's feed's newest position: the end of the log it reads now.
    qint64 endFor(const access::Caller& caller);
    // The document as it stands (nullopt: absent) and its version; throws as the store's read.
    std::optional<docdb::Map> document(const QString& path, qint64* version);

private:
    docdb::LocalClient& db_;
    std::optional<qint64> baseOf(const QString& log);
    std::map<std::tuple<QString, qint64, int>, docdb::ChangeLogPage> pages_;
    std::map<QString, std::optional<qint64>> bases_;
    QHash<QString, std::pair<std::optional<docdb::Map>, qint64>> documents_;
};
docdb::Map changesPage(ChangeReads& reads, const access::Policy& policy, const access::Caller& caller, qint64 afterSequence,
                       int limit, bool withDeletions, const access::Reader& read = {});
// The same page, with deletions, of one commit's entries as the commit wrote them.
docdb::Map committedPage(docdb::LocalClient& db, const std::vector<docdb::CommittedChange>& changes,
                         const access::Policy& policy, const access::Caller& caller, const access::Reader& read);

// The HTTP status a database error code answers with.
int statusOfCode(const QString& code);

}  // namespace backend
