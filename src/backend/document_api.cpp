/*
 * Answers the document requests of devices over HTTP and builds the pages of the change feed. A
 * request goes from its route to serve, which checks the token on the listener's thread, then to
 * answerOn on a store worker, which checks the user record, decodes the body and calls run for the
 * operation. Errors thrown on the way down come back to answerOn, which turns them into a status
 * and a body. The access policy narrows queries before they run, judges writes during the commit
 * and filters what is sent back. The feed's pages are read through ChangeReads, which can be
 * shared between callers, while PageCaller and toldEntry decide for one caller what he is told.
 */
#include "backend/document_api.h"

#include "backend/access_rights.h"
#include "backend/access_rules.h"
#include "backend/backend_handlers.h"
#include "backend/batched_commits.h"
#include "backend/enterprise_roles.h"
#include "docdb/doc_path.h"
#include "docdb/json.h"
#include "docdb/listeners.h"
#include "docdb/local_client.h"
#include "docdb/value_codec.h"
#include "docdb/wire.h"
#include "foundation/record_fields.h"
#include "session/utilisateur_keys.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace backend {

namespace {

using docdb::Map;
using docdb::Value;

enum class Op { Commit, Commits, Get, Query, Aggregate, Changes, Feed };

// Bounds the log entries read for one polled page, not those answered: entries the caller may not
// read still use up the limit, so a page can come back short or empty while "next" has moved on.
constexpr int kMaxChangesPage = 500;

HttpResponse binary(int status, const Map& body) {
    HttpResponse out;
    out.status = status;
    out.contentType = QByteArrayLiteral("application/octet-stream");
    out.body = docdb::codec::encodeWire(Value(body));
    return out;
}

// The open reads' other form, for a storefront that speaks JSON (docdb::json's text).
HttpResponse jsonAnswer(int status, const Map& body) {
    HttpResponse out;
    out.status = status;
    out.contentType = QByteArrayLiteral("application/json");
    out.body = docdb::json::write(Value(body));
    return out;
}

// An empty message leaves the "message" key out altogether, so a client must take "error" as the
// part it can count on. Answers are in the wire form unless json is asked for.
HttpResponse failure(int status, const QString& code, const QString& message, bool json = false) {
    Map body;
    body.insert(QStringLiteral("error"), code);
    if (!message.isEmpty()) body.insert(QStringLiteral("message"), message);
    return json ? jsonAnswer(status, body) : binary(status, body);
}

using Request = DeviceRequest;

QStringList idsOf(const std::vector<docdb::DocumentSnapshot>& docs) {
    QStringList ids;
    for (const auto& d : docs) ids << d.id();
    return ids;
}

// The caller with his rights, for a collection whose reads ask one.
QCoro::Task<access::Caller> readingCaller(Request r, QString collectionPath) {
    access::Caller caller = r.caller;
    const access::CollectionRule* rule = access::ruleOf(collectionPath);
    // The rights cost reads of the store, so they are fetched only when the collection's rule
    // names read rights, the caller does not carry them yet and there is a user to look up. An
    // unsigned caller has an empty uid and goes on without rights.
    if (rule && !rule->readRights.empty() && !caller.rights && !caller.uid.isEmpty()) {
        auto task = access::rightsOf(r.db, caller.uid, caller.entrepriseId, r.at, recordOf(r));
        caller.rights = co_await task;
    }
    co_return caller;
}

// Narrows a query to what the caller may read. The policy takes the shop ids through a plain
// callback, which cannot await, so the shops must be fetched before scopedQuery is called.
QCoro::Task<docdb::QuerySpec> scoped(Request r, docdb::QuerySpec q) {
    const access::CollectionRule* rule = access::ruleOf(q.collectionPath);
    std::vector<docdb::DocumentSnapshot> shops;
    // Only collections scoped by shop pay for this extra query; for the others the list stays
    // empty.
    if (rule && rule->scope == access::CollectionRule::Scope::Boutique) {
        docdb::QuerySpec own;
        own.collectionPath = QStringLiteral("boutiques");
        own.filters.push_back(docdb::Filter{records::entrepriseIdPath, docdb::Filter::Op::Eq, Value(r.caller.entrepriseId)});
        auto task = r.db->getQuery(own, docdb::Source::Server);
        const docdb::QuerySnapshot snap = co_await task;
        shops = snap.docs();
    }
    co_return r.policy->scopedQuery(r.caller, std::move(q), r.read, [&] { return idsOf(shops); });
}

// The documents the caller may read, as the rules show them.
docdb::Array visibleDocs(const Request& r, const std::vector<docdb::DocumentSnapshot>& docs) {
    // checkRead refuses by throwing, so a refused document is dropped and the rest of the answer
    // still goes out. The fields are cut by visibleFields only after the document itself has
    // passed.
    docdb::Array out;
    for (const auto& d : docs) {
        try {
            r.policy->checkRead(r.caller, d.path(), d.data(), r.read);
        } catch (const docdb::Error&) {
            continue;  // held back by the query's scope already; never sent
        }
        out.push_back(Value(docdb::wire::fromDocument(d.path(), r.policy->visibleFields(d.path(), d.data()))));
    }
    return out;
}

// Runs one operation and gives the map to answer. Failures are thrown, not returned, and answerOn
// gives them their status. The request is taken by value because the coroutine goes on using it
// after it has suspended.
QCoro::Task<Map> run(Op op, Request r, quint16 feedPort) {
    Map out;
    switch (op) {
    case Op::Commit: {
        docdb::LocalClient::GuardedBatch batch = batchOf(r.body);
        std::vector<docdb::Write> writes = std::move(batch.writes);
        const QString opId = batch.operationId;
        // A transaction's reads: each document must still be at the version it was read at.
        std::map<QString, qint64> expected;
        // "expect" is optional: without it the commit goes ahead whatever versions the documents
        // are at. Version 0 is accepted, as that is what Get answers for an absent document, so a
        // transaction can expect a document not to exist yet.
        if (r.body.contains(QStringLiteral("expect"))) {
            for (const auto& e : docdb::wire::array(r.body, QStringLiteral("expect"))) {
                const Value* version = e.isMap() ? e.toMap().find(QStringLiteral("version")) : nullptr;
                if (!version || !version->isInt() || version->toInt() < 0)
                    throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("Malformed request: an expected version"));
                const QString path = docdb::wire::text(e.toMap(), QStringLiteral("path"));
                docdb::paths::parseDocument(path);
                // emplace keeps the first entry of a path: if the same path is listed with version
                // 3 and then 5, the commit expects 3.
                expected.emplace(path, version->toInt());
            }
            if (expected.empty()) expected.emplace(QString(), 0);  // never empty: an empty map expects nothing
        }
        if (expected.size() == 1 && expected.begin()->first.isEmpty()) expected.clear();
        access::Caller caller = r.caller;
        // The rights as the commit begins: a batch that changes its own user's role is judged
        // by the role he had.
        auto rightsTask = access::rightsOf(r.db, caller.uid, caller.entrepriseId, r.at, recordOf(r));
        caller.rights = co_await rightsTask;
        // The checks below hold their own copies of the caller and the policy, so they do not
        // depend on this request's fields. Their results are not used, so a check can refuse only
        // by throwing, and the error then leaves through the co_await to answerOn.
        std::shared_ptr<const access::Policy> policy = r.policy;
        // The distinct paths in the order of their first write, which is also the order of the
        // answer. They must be gathered here, as the writes are moved into the commit just below.
        QStringList written;
        for (const auto& w : writes)
            if (!written.contains(w.path)) written << w.path;
        docdb::CommitNews done;
        auto task = r.db->commitGuarded(std::move(writes), opId,
                                        [caller, policy](const docdb::Write& w, const std::optional<Map>& before,
                                                         const std::optional<Map>& after, const docdb::LocalClient::Reader& read) {
                                            policy->checkWrite(caller, w, before, after, read);
                                        },
                                        std::move(expected), &done,
                                        [caller, policy, clock = r.clock](const std::vector<docdb::ChangedDocument>& changes,
                                                                          const docdb::LocalClient::Reader& read) {
                                            policy->checkBatch(caller, changes, read, *clock);
                                        },
                                        caller.entrepriseId);
        co_await task;
        // The written documents as the commit left them, so that the device's cache holds the
        // server's values (its increments resolved against every other till's); a replayed
        // batch's as they now stand.
        QHash<QString, const docdb::CommittedChange*> lastChange;
        // The changes are walked in commit order and insert replaces, so a document written twice
        // in the batch ends with its last change. The pointers lead into done.changes, so done
        // must outlive their use in the loop below.
        if (done.changes)
            for (const auto& c : *done.changes) lastChange.insert(c.entry.path, &c);
        docdb::Array docs;
        for (const QString& path : written) {
            try {
                qint64 version = 0;
                std::optional<Map> data;
                // A document this commit changed is answered from the commit's own record, so a
                // later commit cannot slip into the answer. If its last change has sequence 57,
                // the version is 57; if that change deleted it, the version is 0.
                if (const docdb::CommittedChange* c = lastChange.value(path)) {
                    data = c->document;
                    version = data ? c->entry.sequence : 0;
                } else {
                    // No change recorded for this path, as with a replayed batch: the store's
                    // present state and version are answered instead.
                    data = r.db->readNow(path, &version);
                }
                r.policy->checkRead(caller, path, data, r.read);  // with his rights, for the collections a right reads
                Map one = docdb::wire::fromDocument(path, data ? std::optional<Map>(r.policy->visibleFields(path, *data)) : std::nullopt);
                one.insert(QStringLiteral("version"), version);
                docs.push_back(Value(std::move(one)));
            } catch (const docdb::Error&) {
                continue;  // no longer the caller's to read
            }
        }
        out.insert(QStringLiteral("docs"), Value(std::move(docs)));
        co_return out;
    }
    case Op::Commits: {
        auto task = commitBatches(std::move(r));
        co_return co_await task;
    }
    case Op::Get: {
        const QString path = docdb::wire::text(r.body, QStringLiteral("path"));
        auto callerTask = readingCaller(r, docdb::paths::parseDocument(path).collection);
        r.caller = co_await callerTask;
        qint64 version = 0;
        ChangeReads reads(*r.db);
        // The position is taken before the document is read, and the order matters. If commit 41
        // lands in between, the answer says 40 and may already show 41, which the feed merely
        // tells again. Read the other way round, it could say 41 over the older document, and a
        // device going on from 41 would miss that change.
        const qint64 asOf = reads.endFor(r.caller);  // an absent document is absent as of here
        const std::optional<Map> data = r.db->readNow(path, &version);
        r.policy->checkRead(r.caller, path, data, r.read);
        out = docdb::wire::fromDocument(path, data ? std::optional<Map>(r.policy->visibleFields(path, *data)) : std::nullopt);
        // What a transaction expects when it commits.
        out.insert(QStringLiteral("version"), version);
        out.insert(QStringLiteral("as_of"), asOf);
        co_return out;
    }
    case Op::Query: {
        docdb::QuerySpec asked = docdb::wire::toQuery(docdb::wire::map(r.body, QStringLiteral("query")));
        auto callerTask = readingCaller(r, asked.collectionPath);
        r.caller = co_await callerTask;
        // The rights must be on the caller before the query is scoped, and the scope set before
        // the query runs, as each step works from the one before it.
        auto scopeTask = scoped(r, std::move(asked));
        docdb::QuerySpec q = co_await scopeTask;
        // The answer holds every commit up to here, and maybe later ones.
        ChangeReads reads(*r.db);
        const qint64 asOf = reads.endFor(r.caller);
        auto task = r.db->getQuery(std::move(q), docdb::Source::Server);
        const docdb::QuerySnapshot snap = co_await task;
        // Documents are judged again one by one after the scoped query, so the answer can hold
        // fewer than the query matched.
        out.insert(QStringLiteral("docs"), Value(visibleDocs(r, snap.docs())));
        out.insert(QStringLiteral("as_of"), asOf);
        co_return out;
    }
    case Op::Aggregate: {
        docdb::QuerySpec asked = docdb::wire::toQuery(docdb::wire::map(r.body, QStringLiteral("query")));
        auto callerTask = readingCaller(r, asked.collectionPath);
        r.caller = co_await callerTask;
        // An aggregate gives back values and no documents, so there is nothing to filter
        // afterwards: the scope put on the query here is what limits the figures to the caller's
        // documents.
        auto scopeTask = scoped(r, std::move(asked));
        docdb::QuerySpec q = co_await scopeTask;
        std::vector<docdb::AggregateField> fields;
        for (const auto& f : docdb::wire::array(r.body, QStringLiteral("fields"))) {
            if (!f.isMap()) throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("Malformed request: a field must be a map"));
            fields.push_back(docdb::wire::toAggregateField(f.toMap()));
        }
        auto task = r.db->aggregate(std::move(q), std::move(fields));
        const docdb::AggregateSnapshot snap = co_await task;
        out.insert(QStringLiteral("values"), Value(snap.values()));
        co_return out;
    }
    case Op::Changes: {
        const Value* after = r.body.find(QStringLiteral("after"));
        // A missing, non-integer or negative position is refused rather than read as 0, so a
        // malformed request does not start the device over from the beginning of the log.
        if (!after || !after->isInt() || after->toInt() < 0)
            throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("Malformed request: \"after\" must be a sequence"));
        // Without deletions, deleted documents are passed over, a document changed twice in the
        // page appears twice in its present state, and the entries carry no "version".
        co_return changesPage(*r.db, *r.policy, r.caller, after->toInt(), kMaxChangesPage, false);
    }
    case Op::Feed: {
        // Port 0 means that no feed is listening, and it is answered as 501 by way of
        // Unimplemented.
        if (!feedPort) throw docdb::Error(docdb::Code::Unimplemented, QStringLiteral("This server has no device feed"));
        out.insert(QStringLiteral("port"), int(feedPort));
        co_return out;
    }
    }
    co_return out;
}

// Gives a refused account the same body shape as other failures. A 503 goes out without a message,
// 401 becomes "unauthenticated", and any other status is kept but told as "permission-denied" with
// the refusal's own text.
HttpResponse refused(const ApiAnswer& refusal) {
    if (refusal.status == 503) return failure(503, docdb::Code::Unavailable, QString());
    const bool noToken = refusal.status == 401;
    return failure(refusal.status, noToken ? QStringLiteral("unauthenticated") : QStringLiteral("permission-denied"),
                   refusal.body.value(QStringLiteral("error")).toString());
}

// The database part of a request, on a store worker with its store: every read and write of
// the request goes through that store, the access rules' reads included.
QCoro::Task<HttpResponse> answerOn(StoreWorkers::Store store, std::shared_ptr<const access::Policy> policy, DeviceCall call,
                                   QString uid, QByteArray body, QByteArray host, QDateTime at,
                                   const platform::Clock& clock, bool json) {
    HttpResponse answer;
    // No uid: a request without a token, which only the open collections answer.
    const bool signedIn = !uid.isEmpty();
    try {
        // Thrown inside the try so that a missing store is answered like any other failure: 501 to
        // a signed-in device, 401 to a request without a token.
        if (!store) throw docdb::Error(docdb::Code::Unimplemented, QStringLiteral("No document store behind this server"));
        CallerCheck check;
        if (signedIn) {
            auto checkTask = checkUserRecord(docdb::Database(store), std::move(uid));
            check = co_await checkTask;
        }
        if (signedIn && !check.caller) {
            answer = refused(check.refusal);
        } else {
            Request r;
            r.db = store;
            if (check.caller) {
                // The caller starts with his uid and enterprise alone. His rights are left unset,
                // and the operations that need them load them, using the record kept on the next
                // line.
                r.caller = access::Caller{check.caller->uid, check.caller->entrepriseId};
                r.record = check.caller->record;
            }
            r.policy = std::move(policy);
            // The body is decoded only after the user record has been accepted, so a refused user
            // gets his refusal even when his body is malformed.
            const Value decoded = json ? docdb::json::read(body) : docdb::codec::decodeWire(body);
            if (!decoded.isMap()) throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("Malformed request: not a map"));
            r.body = decoded.toMap();
            r.read = readerOf(store);
            r.host = std::move(host);
            r.at = at;
            r.clock = &clock;
            auto task = call(std::move(r));
            const Map result = co_await task;
            answer = json ? jsonAnswer(200, result) : binary(200, result);
        }
    } catch (const dorvik::Error& e) {
        // The detail of these two codes goes to the server's log alone. The client still gets the
        // code, with status 500 and no message.
        const bool hidden = e.code() == QLatin1String(docdb::Code::Internal) || e.code() == QLatin1String(docdb::Code::DataLoss);
        if (hidden) qWarning("backend: a document request failed: %s", qPrintable(e.detail()));
        if (!signedIn)  // anything but an open read asks a token, as without the open reads
            answer = failure(401, QStringLiteral("unauthenticated"), QStringLiteral("missing_id_token"), json);
        else
            answer = failure(statusOfCode(e.code()), e.code(), hidden ? QString() : e.detail(), json);
    } catch (const std::exception& e) {
        qWarning("backend: a document request failed: %s", e.what());
        answer = failure(500, QStringLiteral("internal"), QString(), json);
    }
    co_return answer;
}

// On the listener's thread: the token, which needs no database, then the rest on a worker,
// whose answer comes back here to be sent.
// openReads: a request without any token is served as nobody's (the outside storefront's
// reads), the rules answering only the collections open to every reader.
void serve(const BackendContext& ctx, StoreWorkers& workers, std::shared_ptr<const access::Policy> policy, DeviceCall call,
           HttpRequest req, HttpListener::Respond reply, bool openReads = false) {
    const QByteArray authorization = req.header(QByteArrayLiteral("authorization"));
    AccountCheck account;
    // Only a missing header makes a request nobody's. A header that is present is checked on the
    // open reads too, so a bad or expired token is refused there instead of being served as
    // unsigned.
    if (!(openReads && authorization.isEmpty())) {
        account = checkAccount(ctx, authorization);
        if (account.uid.isEmpty()) {
            reply(refused(account.refusal));
            return;
        }
    }
    // Only the open reads also take and answer JSON; the devices' API stays in the wire form.
    const bool json = openReads && req.header(QByteArrayLiteral("content-type")).startsWith("application/json");
    // Requests without a token all run under the one name "(unsigned)". The time is taken here, so
    // a request that waits for a worker is still judged at the time it came in. The clock is
    // captured as a pointer into the context, which must therefore outlive the job.
    workers.run<HttpResponse>(
        account.uid.isEmpty() ? QStringLiteral("(unsigned)") : account.uid,
        [policy = std::move(policy), call = std::move(call), uid = account.uid, body = std::move(req.body),
         host = req.header(QByteArrayLiteral("host")), at = ctx.clock().now(), clock = &ctx.clock(),
         json](StoreWorkers::Store store) {
            // The lambda is not mutable, so what it captured is copied into the coroutine, which
            // owns its arguments for as long as it runs. Only the clock is passed by reference.
            return answerOn(std::move(store), policy, call, uid, body, host, at, *clock, json);
        },
        [reply = std::move(reply)](HttpResponse answer) { reply(answer); });
}

}  // namespace

int statusOfCode(const QString& code) {
    using namespace docdb::Code;
    // Built once, at the first call. A code not listed here, Internal and DataLoss among them,
    // gives 500. AlreadyExists and Aborted share 409, so a client that must tell them apart reads
    // "error" in the body.
    static const QHash<QString, int> statuses{
        {InvalidArgument, 400}, {QStringLiteral("unauthenticated"), 401}, {PermissionDenied, 403}, {NotFound, 404},
        {AlreadyExists, 409},   {Aborted, 409},                           {FailedPrecondition, 412},
        {OutOfRange, 410},      {Unimplemented, 501},                     {Unavailable, 503},
        {DeadlineExceeded, 504}};
    return statuses.value(code, 500);
}

void registerDocumentApi(HttpListener& http, std::shared_ptr<BackendContext> ctx, StoreWorkers& workers,
                         std::shared_ptr<const access::Policy> policy, std::function<quint16()> feedPort) {
    // Made once here so that all the routes share one policy object; otherwise each call of
    // routeDeviceCall would make its own.
    if (!policy) policy = std::make_shared<const access::Policy>();
    const std::pair<const char*, Op> routes[] = {{"commit", Op::Commit},   {"commits", Op::Commits},     {"get", Op::Get},
                                                 {"query", Op::Query},     {"aggregate", Op::Aggregate}, {"changes", Op::Changes},
                                                 {"feed", Op::Feed}};
    for (const auto& [name, op] : routes) {
        // A plain copy, because before C++20 a lambda cannot capture a structured binding.
        const Op o = op;
        // feedPort is asked at each request, not at registration, so the feed may start listening
        // after the routes are set up. An empty function counts as port 0.
        DeviceCall call = [o, feedPort](DeviceRequest r) { return run(o, std::move(r), feedPort ? feedPort() : quint16(0)); };
        // Get and Query are kept out of routeDeviceCall because that function always requires a
        // token; they are routed below with openReads set.
        if (o != Op::Get && o != Op::Query) {
            routeDeviceCall(http, QStringLiteral("/db/") + QString::fromLatin1(name), kMaxDocumentRequestBytes, ctx, workers, policy,
                            std::move(call));
            continue;
        }
        // The outside storefront reads its documents and runs its queries without signing in.
        StoreWorkers* pool = &workers;
        http.route(
            "POST", QStringLiteral("/db/") + QString::fromLatin1(name),
            [ctx, pool, policy, call](HttpRequest r, HttpListener::Respond reply) {
                serve(*ctx, *pool, policy, call, std::move(r), std::move(reply), true);
            },
            kMaxDocumentRequestBytes);
    }
}

void routeDeviceCall(HttpListener& http, const QString& path, qsizetype maxBodyBytes, std::shared_ptr<BackendContext> ctx,
                     StoreWorkers& workers, std::shared_ptr<const access::Policy> policy, DeviceCall call) {
    if (!policy) policy = std::make_shared<const access::Policy>();
    // The route keeps a bare pointer to the workers, so they must outlive the listener's routes.
    StoreWorkers* pool = &workers;
    http.route(
        "POST", path,
        [ctx, pool, policy, call](HttpRequest r, HttpListener::Respond reply) {
            serve(*ctx, *pool, policy, call, std::move(r), std::move(reply));
        },
        maxBodyBytes);
}

access::Reader readerOf(const std::shared_ptr<docdb::LocalClient>& db) {
    // Held weakly so that a reader kept somewhere does not keep the store open. The lock holds the
    // store for the length of one read; once the store is gone the reader throws Unavailable,
    // which answers as 503, instead of reporting the document as absent.
    std::weak_ptr<docdb::LocalClient> weak = db;
    return [weak](const QString& path) -> std::optional<Map> {
        auto store = weak.lock();
        if (!store) throw docdb::Error(docdb::Code::Unavailable, QStringLiteral("The store was closed"));
        return store->readNow(path);
    };
}

void logByEnterprise(docdb::LocalClient& store, std::shared_ptr<const access::Policy> policy) {
    if (!policy) policy = std::make_shared<const access::Policy>();
    // The callback shares ownership of the policy, as the store may call it at any later commit,
    // long after this function has returned.
    store.setLogOf([policy](const QString& path, const std::optional<Map>& document, const docdb::LocalClient::Reader& read) {
        return policy->enterpriseOf(path, document, read);
    });
}

namespace {

// One entry of a page as the caller may hear of it: the document as it stands (data, at
// version), or with deletions its deletion, when the caller may read it; nothing otherwise.
// A device may hear of a deletion when it could read the document as it last stood, which
// the log keeps; one the log keeps no state of is told to none.
std::optional<Map> toldEntry(const access::Policy& policy, const access::Caller& caller, const docdb::ChangeLogEntry& e,
                             const std::optional<Map>& data, qint64 version, bool withDeletions, const access::Reader& read) {
    if (!data && (!withDeletions || !e.gone)) return std::nullopt;
    try {
        // A deleted document has no present state to judge, so the check is made on the state the
        // log kept of it. That state serves the check only and is not sent.
        policy.checkFeedRead(caller, e.path, data ? data : e.gone, read);
    } catch (const docdb::Error&) {
        return std::nullopt;
    }
    Map one = data ? docdb::wire::fromDocument(e.path, policy.visibleFields(e.path, *data))
                   : docdb::wire::fromDocument(e.path, std::nullopt);
    if (!data) one.insert(QStringLiteral("deleted"), true);
    // The entry's own place in the log, which can be lower than the document's version. If the
    // page ends at entry 12 and the document changed again at 15, the entry carries sequence 12
    // with the data and version of 15.
    one.insert(QStringLiteral("sequence"), e.sequence);
    // The document's own version: the sequence of its last change.
    if (withDeletions) one.insert(QStringLiteral("version"), data ? version : e.sequence);
    return one;
}

// The caller as each entry of a page asks him: with his rights as they stand for a collection
// whose reads ask one (payouts), read once for the page, and only for a page that holds one.
class PageCaller {
public:
    // Keeps references to all three arguments, so it must stay a local of the function that builds
    // the page.
    PageCaller(docdb::LocalClient& db, const access::Caller& caller, const access::Reader& read)
        : db_(db), caller_(caller), read_(read) {}

    const access::Caller& of(const QString& path) {
        // A caller who already carries rights is used as he is, and the store is not asked again.
        if (caller_.rights) return caller_;
        const access::CollectionRule* rule = access::ruleOf(docdb::paths::parseDocument(path).collection);
        if (!rule || rule->readRights.empty()) return caller_;
        // Loaded at the first entry that needs them and then kept, so one page's entries are all
        // judged by the same rights. The reads are the store's immediate ones, because the page
        // functions are not coroutines and cannot await rightsOf.
        if (!withRights_) {
            auto rights = std::make_shared<access::Rights>();
            rights->uid = caller_.uid;
            // A user without a record gets an empty one, so the policy still has a record to look
            // at.
            rights->record = read_(UtilisateurKeys::collection + QLatin1Char('/') + caller_.uid).value_or(Map());
            rights->roles = EnterpriseRoles(db_.queryNow(EnterpriseRoles::query(caller_.entrepriseId)));
            withRights_ = caller_;
            withRights_->rights = std::move(rights);
        }
        return *withRights_;
    }

private:
    docdb::LocalClient& db_;
    const access::Caller& caller_;
    const access::Reader& read_;
    std::optional<access::Caller> withRights_;
};

Map pageOf(docdb::Array entries, qint64 next, qint64 last) {
    // The callers gather entries from the newest to the oldest, so they are turned round here to
    // be told in log order.
    std::reverse(entries.begin(), entries.end());
    Map out;
    out.insert(QStringLiteral("entries"), Value(std::move(entries)));
    out.insert(QStringLiteral("next"), next);
    out.insert(QStringLiteral("last"), last);
    return out;
}

}  // namespace

const docdb::ChangeLogPage& ChangeReads::page(const QString& log, qint64 afterSequence, int limit) {
    // The limit is part of the key because a shorter page of the same log and position is a
    // different answer.
    const auto key = std::make_tuple(log, afterSequence, limit);
    auto it = pages_.find(key);
    if (it != pages_.end()) return it->second;
    docdb::ChangeLogQuery q;
    q.afterSequence = afterSequence;
    q.limit = limit;
    q.log = log;
    // If the read throws, nothing is stored. The returned reference stays valid while this object
    // lives, as a std::map does not move its elements when others are added.
    return pages_.emplace(key, db_.readChangesNow(q)).first->second;
}

std::optional<qint64> ChangeReads::baseOf(const QString& log) {
    auto it = bases_.find(log);
    // An empty log name, that of a caller without an enterprise, has no base and the store is not
    // asked. The absence of a base is remembered too, so a log that begins during this object's
    // life is not noticed by it.
    if (it == bases_.end()) it = bases_.emplace(log, log.isEmpty() ? std::optional<qint64>() : db_.logBase(log)).first;
    return it->second;
}

// Chooses the log for a position. Without a base it is the shared log, with no upper bound. With a
// base of 100, position 40 reads the shared log up to 100, and position 100 or above reads the
// enterprise's own log.
ChangeReads::Place ChangeReads::placeOf(const access::Caller& caller, qint64 afterSequence) {
    const std::optional<qint64> base = baseOf(caller.entrepriseId);
    if (!base) return Place{};
    if (afterSequence < *base) return Place{QString(), *base};
    return Place{caller.entrepriseId};
}

qint64 ChangeReads::endFor(const access::Caller& caller) {
    const std::optional<qint64> base = baseOf(caller.entrepriseId);
    if (!base) return db_.lastSequence();
    // A log that has just begun may hold nothing past its base, and the base is then the end.
    // Without the max the end could lie below a position the caller has already reached.
    return std::max(*base, db_.lastSequence(caller.entrepriseId));
}

std::optional<Map> ChangeReads::document(const QString& path, qint64* version) {
    auto it = documents_.constFind(path);
    if (it == documents_.constEnd()) {
        qint64 v = 0;
        // A read that throws leaves before the insert, so only successful reads are kept. An
        // absent document is a successful read and is kept as nullopt.
        std::optional<Map> data = db_.readNow(path, &v);
        it = documents_.insert(path, {std::move(data), v});
    }
    if (version) *version = it->second;
    return it->first;
}

Map changesPage(docdb::LocalClient& db, const access::Policy& policy, const access::Caller& caller, qint64 afterSequence,
                int limit, bool withDeletions, const access::Reader& reader) {
    // A cache for this one page, so each such call sees the store afresh.
    ChangeReads reads(db);
    return changesPage(reads, policy, caller, afterSequence, limit, withDeletions, reader);
}

Map changesPage(ChangeReads& reads, const access::Policy& policy, const access::Caller& caller, qint64 afterSequence,
                int limit, bool withDeletions, const access::Reader& reader) {
    docdb::LocalClient& db = reads.db();
    const ChangeReads::Place place = reads.placeOf(caller, afterSequence);
    const docdb::ChangeLogPage& page = reads.page(place.log, afterSequence, limit);
    // The default reader refers to the store without owning it, so it must not be kept beyond this
    // call.
    const access::Reader read = reader ? reader : access::Reader([&db](const QString& path) { return db.readNow(path); });
    PageCaller asked(db, caller, read);
    docdb::Array entries;
    QSet<QString> seen;  // the live feed tells a document changed twice in a page once
    // Starts at the caller's own position, so a page without entries answers that same position
    // and never moves him back.
    qint64 next = afterSequence;
    // Read up to the enterprise log's base, the shared log has nothing more for this caller.
    const bool toBase = place.sharedUpTo >= 0 &&
                        (int(page.entries.size()) < limit || page.entries.back().sequence >= place.sharedUpTo);
    // Walked from the newest entry, so that with deletions the entry kept for a path is its latest
    // one and the older ones are skipped.
    for (auto it = page.entries.rbegin(); it != page.entries.rend(); ++it) {
        const auto& e = *it;
        // Past the base, changes are told from the enterprise's own log, so they are left out here
        // and do not move "next". Otherwise the caller would hear of them twice.
        if (place.sharedUpTo >= 0 && e.sequence > place.sharedUpTo) continue;
        // Counted before the entry is judged, so the position also moves past entries that are not
        // told. A page full of them would otherwise be asked for again without end.
        next = std::max(next, e.sequence);
        if (withDeletions && seen.contains(e.path)) continue;
        seen.insert(e.path);
        // Documents the device may read as they stand now.
        std::optional<Map> data;
        qint64 version = 0;
        try {
            data = reads.document(e.path, &version);
        } catch (const docdb::Error&) {
            continue;
        }
        if (auto one = toldEntry(policy, asked.of(e.path), e, data, version, withDeletions, read))
            entries.push_back(Value(std::move(*one)));
    }
    // With a base of 100, position 90, limit 500 and shared entries 95, 98 and 103, the loop tells
    // of 95 and 98 and leaves "next" at 98. The short page shows that the shared log is read out,
    // so "next" becomes 100 and the next request moves to the enterprise's log.
    if (toBase) next = place.sharedUpTo;
    // While the shared log is being read, its own newest sequence would be the wrong goal for this
    // caller, so "last" is taken from the log he is moving to.
    return pageOf(std::move(entries), next, place.sharedUpTo >= 0 ? reads.endFor(caller) : page.lastSequence);
}

// Builds the page from the commit's own records instead of reading the log and the documents
// again, so it shows each document as that commit left it even if another commit has followed.
Map committedPage(docdb::LocalClient& db, const std::vector<docdb::CommittedChange>& changes, const access::Policy& policy,
                  const access::Caller& caller, const access::Reader& read) {
    PageCaller asked(db, caller, read);
    docdb::Array entries;
    QSet<QString> seen;
    qint64 next = 0;
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        const docdb::ChangeLogEntry& e = it->entry;
        // Raised for each entry, told or not, so the caller's position covers the whole commit.
        // Without changes it stays 0.
        next = std::max(next, e.sequence);
        if (seen.contains(e.path)) continue;
        seen.insert(e.path);
        // A document's last entry in the commit is its version.
        if (auto one = toldEntry(policy, asked.of(e.path), e, it->document, e.sequence, true, read))
            entries.push_back(Value(std::move(*one)));
    }
    // The commit is the whole of this page, so its highest sequence is given both as the position
    // reached and as the end.
    return pageOf(std::move(entries), next, next);
}

}  // namespace backend
