/*
 * Pushes committed changes to connected devices over WebSockets. accept() admits sockets within
 * the address limits and keeps a Device for each; hello() has the token checked asynchronously,
 * then sets the caller and the starting sequence. From then on a commit enters through heard(),
 * which either sends a page built from the commit itself or has pump() read the log. Both routes
 * share the cursor Device::after and move it as they send, so each starts where the last page
 * ended. While the feed lives, drop() is what removes a Device and frees its address slot.
 */
#include "backend/document_feed.h"

#include "backend/backend_handlers.h"
#include "backend/document_api.h"
#include "clock/clock.h"
#include "docdb/local_client.h"
#include "docdb/value_codec.h"

#include <QPointer>
#include <QWebSocket>
#include <QSslConfiguration>
#include <QWebSocketServer>

#include <algorithm>

namespace backend {

namespace {
using docdb::Map;
using docdb::Value;

// Also the measure of a full page: pump() takes an advance of 500 sequences or more as a sign that
// the log may hold further entries.
constexpr int kPageLimit = 500;
// Which socket gives way to a newcomer first: one that has not said hello.
constexpr AddressSlots::Rank kGreeted = 1, kSilent = 2;
// Bounds how long one device can hold the thread: 200 pages of 500 cover some 100,000 sequences,
// and what is left waits for the next pump().
constexpr int kMaxPagesPerWake = 200;

QByteArray encode(const Map& m) { return docdb::codec::encodeWire(Value(m)); }
}  // namespace

// Owned through devices_; callbacks that may run late hold a weak_ptr and find nothing after
// drop(). An empty caller means no pages: it is set once the token check passes and emptied again
// when the sessions end.
struct DocumentFeed::Device {
    QWebSocket* socket = nullptr;
    std::optional<access::Caller> caller;
    // Last sequence sent to or passed over for this device; its next page starts at after + 1.
    qint64 after = 0;
    // Set while the token check is awaited, so that a second message can't start another one.
    bool checking = false;
    bool ended = false;  // its sessions ended: closing, and no second hello
    std::unique_ptr<platform::Timer> helloDeadline;
    AddressSlots::Id slot = 0;
};

// db_ and server_ read from ctx_, declared before them, because the parameter has been moved from
// by then. db_ is null when the store isn't a LocalClient; listen() then returns 0, so the socket
// handlers can dereference it.
DocumentFeed::DocumentFeed(std::shared_ptr<BackendContext> ctx, std::shared_ptr<const access::Policy> policy, QObject* parent)
    : QObject(parent),
      ctx_(std::move(ctx)),
      policy_(policy ? std::move(policy) : std::make_shared<const access::Policy>()),
      db_(std::dynamic_pointer_cast<docdb::LocalClient>(ctx_->deps.db)),
      server_(new QWebSocketServer(QStringLiteral("dorvik-feed"),
                                   ctx_->deps.tls ? QWebSocketServer::SecureMode : QWebSocketServer::NonSecureMode, this)) {
    if (ctx_->deps.tls) server_->setSslConfiguration(*ctx_->deps.tls);
    server_->setMaxPendingConnections(64);
    // A socket has as long for its handshake as it then has for its hello.
    server_->setHandshakeTimeout(ctx_->deps.limits.feed.helloTimeoutMs);
    connect(server_, &QWebSocketServer::newConnection, this, [this] { accept(); });
    if (ctx_->auth) connect(ctx_->auth.get(), &platform::LocalAuthAdmin::sessionsEnded, this, &DocumentFeed::endSessionsOf);
    if (db_) {
        // The store keeps this callback and may call it after the feed is gone; the weak_ptr
        // expires with the feed's members.
        std::weak_ptr<bool> alive = alive_;
        db_->onCommitted([alive, this](const docdb::CommitNews& news) {
            if (alive.lock()) heard(news);
        });
    }
}

DocumentFeed::~DocumentFeed() {
    *alive_ = false;
    // Disconnecting comes first, or abort() could signal disconnected and have drop() erase from
    // devices_ during this loop.
    for (auto& d : devices_) {
        if (d->socket) {
            d->socket->disconnect(this);
            d->socket->abort();
            d->socket->deleteLater();
        }
    }
}

quint16 DocumentFeed::listen(const QHostAddress& address, quint16 port) {
    if (!db_ || !server_->listen(address, port)) return 0;
    // Read back from the server, since asking for port 0 lets the system choose one.
    port_ = server_->serverPort();
    return port_;
}

// Counts admitted sockets, including those still silent or closing.
int DocumentFeed::deviceCount() const { return int(devices_.size()); }

void DocumentFeed::accept() {
    const FeedLimits& limits = ctx_->deps.limits.feed;
    while (QWebSocket* socket = server_->nextPendingConnection()) {
        const QString peer = socket->peerAddress().toString();
        const AddressSlots::Admission admission = slots_.admit(peer, {limits.maxDevices, limits.maxDevicesPerAddress});
        if (!admission.admitted) {
            socket->close(QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("too many devices"));
            socket->deleteLater();
            continue;
        }
        // The victim has to release its slot through drop() before take() books the newcomer's, or
        // both would be counted at once.
        if (admission.evict) {
            const auto victim = std::find_if(devices_.begin(), devices_.end(),
                                             [&](const std::shared_ptr<Device>& d) { return d->slot == *admission.evict; });
            if (victim != devices_.end()) drop(victim->get());
        }
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(kMaxIncomingBytes);
        socket->setMaxAllowedIncomingFrameSize(kMaxIncomingBytes);
        auto d = std::make_shared<Device>();
        d->socket = socket;
        d->slot = slots_.take(peer, kSilent);
        devices_.push_back(d);
        Device* raw = d.get();
        std::weak_ptr<Device> weak = d;
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, weak](const QByteArray& m) {
            if (auto dev = weak.lock()) hello(dev, m);
        });
        connect(socket, &QWebSocket::textMessageReceived, this, [this, raw] { drop(raw); });
        connect(socket, &QWebSocket::disconnected, this, [this, raw] { drop(raw); });
        QPointer<DocumentFeed> self(this);
        // The deadline also covers the token check: a device without a caller when it fires is
        // dropped, whether it never spoke, is still being checked or was refused.
        d->helloDeadline = ctx_->clock().singleShot(limits.helloTimeoutMs, [self, weak] {
            auto dev = weak.lock();
            if (self && dev && !dev->caller) self->drop(dev.get());
        });
    }
}

// A device already removed is simply not found, so a second call does nothing.
void DocumentFeed::drop(Device* d) {
    for (auto it = devices_.begin(); it != devices_.end(); ++it) {
        if (it->get() != d) continue;
        // Holds the Device past the erase, which may release the last other reference.
        std::shared_ptr<Device> keep = *it;
        devices_.erase(it);
        slots_.release(keep->slot);
        if (keep->socket) {
            keep->socket->disconnect(this);
            keep->socket->abort();
            keep->socket->deleteLater();
            // heard() and pump() may still hold this Device in a loop; the null socket tells them
            // to stop.
            keep->socket = nullptr;
        }
        return;
    }
}

// A device whose token is still being checked has no caller yet and is passed over here; hello()
// catches it by comparing session generations.
void DocumentFeed::endSessionsOf(const QString& uid) {
    for (const auto& d : devices_) {
        if (!d->caller || d->caller->uid != uid || !d->socket) continue;
        // No more pages; the socket goes once the close is done, as after a refused hello.
        d->caller.reset();
        d->ended = true;
        slots_.setRank(d->slot, kSilent);  // the first to give way while it closes
        Map refusal;
        refusal.insert(QStringLiteral("error"), QStringLiteral("unauthenticated"));
        d->socket->sendBinaryMessage(encode(refusal));
        d->socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    }
}

namespace {
// Parameters are taken by value so that the coroutine's frame owns them while checkCaller is
// awaited. done may therefore run after the feed is gone and has to test for that itself.
QCoro::Task<void> checkHello(std::shared_ptr<BackendContext> ctx, QString token, std::function<void(const CallerCheck&)> done) {
    auto task = checkCaller(ctx, QByteArrayLiteral("Bearer ") + token.toUtf8());
    const CallerCheck check = co_await task;
    done(check);
}
}  // namespace

void DocumentFeed::hello(const std::shared_ptr<Device>& d, const QByteArray& message) {
    // Only the first message means anything; later ones are heartbeats' company and ignored.
    if (d->caller || d->checking || d->ended) return;
    Value v;
    try {
        v = docdb::codec::decodeWire(message);
    } catch (const std::exception&) {
        return drop(d.get());
    }
    const Value* token = v.isMap() ? v.toMap().find(QStringLiteral("token")) : nullptr;
    const Value* after = v.isMap() ? v.toMap().find(QStringLiteral("after")) : nullptr;
    if (!token || !token->isString() || !after || !after->isInt() || after->toInt() < -1) return drop(d.get());
    d->checking = true;
    const qint64 from = after->toInt();
    std::weak_ptr<Device> weak = d;
    std::weak_ptr<bool> alive = alive_;
    checkHello(ctx_, token->toString(), [this, weak, alive, from](const CallerCheck& check) {
        auto dev = weak.lock();
        if (!alive.lock() || !dev || !dev->socket) return;
        dev->checking = false;
        // Sessions ended while the caller was being checked count too.
        bool ended = false;
        try {
            if (check.refusal.status == 503) return drop(dev.get());  // the accounts out of reach: it comes back
            // A generation of 3 in the check against 4 now means the sessions ended while the
            // check was running.
            ended = check.caller && ctx_->auth->sessionGeneration(check.caller->uid) != check.caller->generation;
        } catch (const std::exception& e) {
            qWarning("backend: a device's session could not be checked: %s", e.what());
            return drop(dev.get());
        }
        if (!check.caller || ended) {
            Map refusal;
            refusal.insert(QStringLiteral("error"), ended || check.refusal.status == 401 ? QStringLiteral("unauthenticated")
                                                                                           : QStringLiteral("permission-denied"));
            dev->socket->sendBinaryMessage(encode(refusal));
            dev->socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            return;
        }
        dev->caller = access::Caller{check.caller->uid, check.caller->entrepriseId};
        dev->helloDeadline.reset();
        slots_.setRank(dev->slot, kGreeted);
        ChangeReads reads(*db_);
        const qint64 last = reads.endFor(*dev->caller);
        // A cursor past the log's end would hear nothing until the log overtook it, so it is
        // pulled back. With last at 900, both -1 and 950 become 900, while 870 stays and pump()
        // goes on from 871.
        dev->after = from < 0 || from > last ? last : from;
        Map hi;
        hi.insert(QStringLiteral("hello"), true);
        hi.insert(QStringLiteral("last"), dev->after);
        dev->socket->sendBinaryMessage(encode(hi));
        pump(dev, access::readingOnce(readerOf(db_)));
    });
}

void DocumentFeed::heard(const docdb::CommitNews& news) {
    // Every device's checks read the same documents at the same moment: once each.
    const access::Reader read = access::readingOnce(readerOf(db_));
    // Devices standing at one sequence (most, once caught up) read the log's page once.
    ChangeReads reads(*db_);
    const bool told = news.changes && !news.changes->empty();
    // A copy, so that a drop() during the loop can't invalidate the iteration.
    const auto devices = devices_;
    for (const auto& d : devices) {
        if (!d->caller || !d->socket) continue;
        // A device hears of the log it reads, and of its enterprise's while it still reads
        // the shared log up to where its enterprise's began.
        const ChangeReads::Place place = reads.placeOf(*d->caller, d->after);
        const bool inLog = news.log == place.log;
        if (!inLog && news.log != d->caller->entrepriseId) continue;
        if (inLog && d->after >= news.through) continue;
        // The commit's own changes are sent only where they join on directly: with after at 41, a
        // first entry of 42 fits, while 44 leaves 42 and 43 to be read from the log.
        if (!inLog || !told || news.changes->front().entry.sequence != d->after + 1 || place.sharedUpTo >= 0) {
            pump(d, read, reads);
            continue;
        }
        Map answer;
        try {
            answer = committedPage(*db_, *news.changes, *policy_, *d->caller, read);
        } catch (const docdb::Error& e) {
            qWarning("backend: the device feed could not check a commit: %s", qPrintable(e.message()));
            // The cursor has not moved yet, so the log is read from the same place.
            pump(d, read, reads);
            continue;
        }
        d->after = news.through;
        d->socket->sendBinaryMessage(encode(answer));
    }
}

void DocumentFeed::pump(const std::shared_ptr<Device>& d, const access::Reader& read) {
    ChangeReads reads(*db_);
    pump(d, read, reads);
}

// The caller must be set, as it is dereferenced for each page.
void DocumentFeed::pump(const std::shared_ptr<Device>& d, const access::Reader& read, ChangeReads& reads) {
    for (int page = 0; page < kMaxPagesPerWake && d->socket; ++page) {
        Map answer;
        try {
            answer = changesPage(reads, *policy_, *d->caller, d->after, kPageLimit, true, read);
        } catch (const docdb::Error& e) {
            if (e.code() == QLatin1String(docdb::Code::OutOfRange)) {
                Map gone;
                gone.insert(QStringLiteral("error"), QString::fromLatin1(docdb::Code::OutOfRange));
                // Without moving the cursor, the next turn of the loop would ask for the same lost
                // sequence again.
                d->after = reads.endFor(*d->caller);
                gone.insert(QStringLiteral("last"), d->after);
                d->socket->sendBinaryMessage(encode(gone));
                continue;
            }
            qWarning("backend: the device feed could not read the change log: %s", qPrintable(e.message()));
            return;
        }
        const qint64 next = answer.value(QStringLiteral("next")).toInt();
        if (next <= d->after) return;
        // Going from 1200 to 1700 is a full page and reads on; from 1700 to 1730 ends the loop.
        const bool full = next - d->after >= kPageLimit;
        d->after = next;
        d->socket->sendBinaryMessage(encode(answer));
        if (!full) return;
    }
}

}  // namespace backend
