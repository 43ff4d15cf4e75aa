/*
 * Registers four device calls that put, remove, describe or give an address for a stored file,
 * plus a GET route that sends its bytes. The four share one coroutine: it reads the path, looks up
 * the enterprise recorded on the object, loads the caller's rights when the folder's rule depends
 * on them, and passes the storage check before it touches the file. The GET route makes no such
 * check and relies on the token in the query, which the storage verifies. Owner metadata is
 * written on put and left out of metadata answers.
 */
#include "backend/file_api.h"

#include "backend/access_rights.h"
#include "backend/document_api.h"
#include "backend/storage_rules.h"
#include "docdb/wire.h"
#include "platform/file_storage.h"

#include <QRegularExpression>

namespace backend {

namespace {

using docdb::Map;
using docdb::Value;

// Kept with each object, never shown to devices: the enterprise that first put it.
const QString kOwnerKey = QStringLiteral("dorvik_owner");
// Counts only the device's own entries; the owner key is added afterwards, so an object can be
// stored with up to 33.
constexpr int kMaxCustomEntries = 32;

[[noreturn]] void malformed(const QString& what) {
    throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("Malformed request: %1").arg(what));
}

// The content type goes back out in a header of every download: one line of plain ASCII.
QString contentTypeOf(const Map& body) {
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+( *;[ -~]*)?$"));
    const QString type = docdb::wire::optionalText(body, QStringLiteral("content_type")).value_or(QString());
    // Absent and empty both take the generic binary type here, since the pattern below would
    // refuse an empty text.
    if (type.isEmpty()) return QStringLiteral("application/octet-stream");
    if (type.size() > 200 || !form.match(type).hasMatch()) malformed(QStringLiteral("\"content_type\""));
    return type;
}

platform::StorageCustomMetadata customOf(const Map& body) {
    platform::StorageCustomMetadata out;
    const Value* custom = body.find(QStringLiteral("custom"));
    if (!custom || custom->isNull()) return out;
    if (!custom->isMap() || custom->toMap().size() > size_t(kMaxCustomEntries)) malformed(QStringLiteral("\"custom\""));
    for (const auto& [k, v] : custom->toMap()) {
        // One bad entry refuses the whole request. The owner key is refused too, so a device
        // learns that it is reserved instead of having its value silently replaced on put.
        if (!v.isString() || k.isEmpty() || k == kOwnerKey) malformed(QStringLiteral("\"custom\""));
        out[k] = v.toString();
    }
    return out;
}

// The enterprise recorded with an existing object.
QCoro::Task<std::optional<QString>> ownerOf(std::shared_ptr<platform::FileStorage> files, QString path) {
    // The result has three states: nullopt when there is no object, an empty string when the
    // object carries no owner entry, otherwise the recorded enterprise.
    if (!platform::isValidStoragePath(path)) co_return std::nullopt;  // refused by the check
    try {
        auto task = files->metadata(path);
        const platform::StorageMetadata meta = co_await task;
        const auto it = meta.custom.find(kOwnerKey);
        co_return it == meta.custom.end() ? QString() : it->second;
    } catch (const platform::StorageError& e) {
        // Only a missing object counts as "no owner". Any other storage failure goes on to the
        // caller, or an outage would make an existing object look free to the check.
        if (e.code() != QLatin1String(docdb::Code::NotFound)) throw;
    }
    co_return std::nullopt;
}

// The address devices reach this server at, ending in "/".
QString publicRoot(const FileApiDeps& deps, const QByteArray& host) {
    QString root = deps.publicUrl;
    if (root.isEmpty()) {
        static const QRegularExpression hostForm(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
        if (!hostForm.match(QString::fromLatin1(host)).hasMatch())
            throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("No public address for download addresses"));
        root = (deps.tls ? QStringLiteral("https://") : QStringLiteral("http://")) + QString::fromLatin1(host);
    }
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    return root;
}

enum class FileOp { Put, Remove, Metadata, Url };

// The parameters are taken by value because the coroutine outlives the call that starts it: its
// frame must own the request and the storage pointer across each co_await.
QCoro::Task<Map> runFileOp(FileOp op, FileApiDeps deps, DeviceRequest r) {
    const QString path = docdb::wire::text(r.body, QStringLiteral("path"));
    auto ownerTask = ownerOf(deps.files, path);
    const std::optional<QString> owner = co_await ownerTask;
    const bool changing = op == FileOp::Put || op == FileOp::Remove;
    access::Caller caller = r.caller;
    // Only a folder that names writers, or whose documents a right reads, needs the caller's
    // rights, read as the request begins.
    const access::StorageRule* rule = access::storageRuleOf(path);
    const access::CollectionRule* documents = rule ? access::ruleOf(rule->collection) : nullptr;
    // Rights the caller already carries are kept. Writers matter only when the operation changes
    // the file, whereas the read right of the linked collection matters for all four operations.
    if (rule && !caller.rights &&
        ((changing && !rule->writers.actions.empty()) || (documents && !documents->readRights.empty()))) {
        auto rightsTask = access::rightsOf(r.db, caller.uid, caller.entrepriseId, r.at, recordOf(r));
        caller.rights = co_await rightsTask;
    }
    // The check refuses by throwing, so nothing below runs for a refused caller. It must stay
    // ahead of the switch and after the owner and rights lookups, whose results it takes.
    access::checkStorage(caller, path, owner, r.read, *r.policy, changing);
    Map out;
    switch (op) {
    case FileOp::Put: {
        const Value* bytes = r.body.find(QStringLiteral("bytes"));
        if (!bytes || !bytes->isBytes()) malformed(QStringLiteral("\"bytes\" must be bytes"));
        // The request's cap leaves room for the rest of the body: the file has its own.
        if (bytes->toBytes().size() > kMaxFileBytes)
            throw docdb::Error(docdb::Code::InvalidArgument,
                               QStringLiteral("The file is larger than the server takes (%1 MiB)").arg(kMaxFileBytes >> 20));
        platform::StorageCustomMetadata custom = customOf(r.body);
        // Held to the enterprise that puts it from the start, whether its document exists or not.
        custom[kOwnerKey] = r.caller.entrepriseId;
        // The bytes pointer refers into r.body, which lives in this coroutine's frame and so stays
        // valid while the put is awaited.
        auto task = deps.files->putBytes(path, bytes->toBytes(), contentTypeOf(r.body), std::move(custom));
        co_await task;
        co_return out;
    }
    case FileOp::Remove: {
        auto task = deps.files->remove(path);
        co_await task;
        co_return out;
    }
    case FileOp::Metadata: {
        auto task = deps.files->metadata(path);
        const platform::StorageMetadata meta = co_await task;
        Map custom;
        for (const auto& [k, v] : meta.custom)
            if (k != kOwnerKey) custom.insert(k, v);
        out.insert(QStringLiteral("path"), meta.path);
        out.insert(QStringLiteral("content_type"), meta.contentType);
        out.insert(QStringLiteral("size"), meta.size);
        out.insert(QStringLiteral("updated"), Value(meta.updated));
        out.insert(QStringLiteral("custom"), Value(std::move(custom)));
        co_return out;
    }
    case FileOp::Url: {
        auto task = deps.files->downloadUrl(path);
        const QString internal = co_await task;
        const QString root = publicRoot(deps, r.host);
        // The internal base and its slash are cut off and the public root put in front:
        // "dorvik-server:/files/a/b.png?token=t" becomes the root followed by
        // "files/a/b.png?token=t", which the GET route below answers.
        out.insert(QStringLiteral("url"), root + QStringLiteral("files/") + internal.mid(kServerFilesBase.size() + 1));
        co_return out;
    }
    }
    co_return out;
}

HttpResponse notFound() {
    HttpResponse r;
    r.status = 404;
    r.body = QByteArrayLiteral("{\"error\":\"not-found\"}");
    return r;
}

QCoro::Task<void> download(std::shared_ptr<platform::FileStorage> files, HttpRequest req, HttpListener::Respond reply) {
    const QString path = HttpListener::argumentOf(QStringLiteral("/files/<path>"), req.path);
    HttpResponse out;
    try {
        // A wrong token, a former one, an object under "digital/" and an absent one all look alike.
        auto bytesTask = files->readDownloadUrl(kServerFilesBase + QLatin1Char('/') + path + QLatin1Char('?') + req.query);
        out.body = co_await bytesTask;
        auto metaTask = files->metadata(path);
        const platform::StorageMetadata meta = co_await metaTask;
        out.contentType = meta.contentType.toLatin1();
        // Whoever put the object chose its type: a browser must neither guess another nor run it.
        out.headers.append({QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")});
        out.headers.append({QByteArrayLiteral("Content-Security-Policy"), QByteArrayLiteral("sandbox; default-src 'none'")});
    } catch (const platform::StorageError& e) {
        // These two codes are ordinary outcomes of a stale or mistyped address and stay out of the
        // log. Other storage errors are logged, yet the client gets the same 404.
        if (e.code() != QLatin1String(docdb::Code::NotFound) && e.code() != QLatin1String(docdb::Code::InvalidArgument))
            qWarning("backend: a download failed: %s", e.what());
        // Replaces the whole answer, because the body may already be filled when the metadata read
        // fails.
        out = notFound();
    }
    reply(out);
}

}  // namespace

void registerFileApi(HttpListener& http, std::shared_ptr<BackendContext> ctx, StoreWorkers& workers,
                     std::shared_ptr<const access::Policy> policy, FileApiDeps deps) {
    const std::pair<const char*, FileOp> routes[] = {
        {"put", FileOp::Put}, {"remove", FileOp::Remove}, {"metadata", FileOp::Metadata}, {"url", FileOp::Url}};
    for (const auto& [name, op] : routes) {
        const FileOp o = op;
        // A put may carry 20 MiB of file plus 64 KiB for path, type and custom entries, 21,037,056
        // bytes in all; the other calls carry little more than a path.
        const qsizetype cap = o == FileOp::Put ? kMaxFileBytes + 64 * 1024 : 64 * 1024;
        routeDeviceCall(http, QStringLiteral("/db/files/") + QString::fromLatin1(name), cap, ctx, workers, policy,
                        [o, deps](DeviceRequest r) { return runFileOp(o, deps, std::move(r)); });
    }
    auto files = deps.files;
    http.route("GET", QStringLiteral("/files/<path>"),
               [files](HttpRequest r, HttpListener::Respond reply) { download(files, std::move(r), std::move(reply)); });
}

}  // namespace backend
