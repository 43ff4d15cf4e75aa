#include "backend/http_listener.h"

#include "clock/clock.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

namespace backend {

using namespace http;

namespace {
// How readily a connection gives way to a newcomer: one at work never, one closing first, then
// one waiting for a request before one in the middle of sending it.
constexpr AddressSlots::Rank kAtWork = 0, kReading = 1, kIdle = 2, kClosing = 3;

const QString kArg = QStringLiteral("<arg>");
const QString kRest = QStringLiteral("<path>");

// The length of the pattern's fixed start, or -1 for an exact pattern.
qsizetype variableAt(const QString& pattern) {
    if (pattern.endsWith(kArg)) return pattern.size() - kArg.size();
    if (pattern.endsWith(kRest)) return pattern.size() - kRest.size();
    return -1;
}

bool routeMatches(const QString& pattern, const QString& path) {
    const qsizetype at = variableAt(pattern);
    if (at < 0) return pattern == path;
    if (!path.startsWith(QStringView(pattern).left(at))) return false;
    const QStringView rest = QStringView(path).mid(at);
    return !rest.isEmpty() && (pattern.endsWith(kRest) || !rest.contains(QLatin1Char('/')));
}
}  // namespace

// The body bytes one request counts against the listener, from its head until its handler
// lets go of the answer (the last copy of its responder), even after the client left.
struct HttpListener::BodyShare {
    QPointer<HttpListener> owner;
    qsizetype reserved = 0;  // of the budget of large bodies
    qsizetype held = 0;      // the body handed to the handler, as allocated
    explicit BodyShare(HttpListener* o) : owner(o) {}
    ~BodyShare() {
        if (!owner) return;
        owner->bodiesReserved_ -= reserved;
        owner->noteHeld(-held);
    }
};

// One client connection: reads a request up to the limits, hands it on, and reads the next one
// only after the answer went out.
class HttpListener::Connection : public QObject {
    static constexpr qint64 kMaxUnsentBytes = 64 * 1024;
    static constexpr int kLingerMs = 2000;
    // What Qt may take from the system ahead of us: the rest waits in the client's TCP window,
    // so memory grows only with what a request has shown it needs.
    static constexpr qint64 kReadAheadBytes = 256 * 1024;

public:
    Connection(HttpListener* owner, QTcpSocket* socket, AddressSlots::Id slot, QString peer)
        : QObject(owner), owner_(owner), socket_(socket), slot_(slot), peer_(std::move(peer)) {
        owner_->connections_.insert(slot_, this);
        socket_->setParent(this);
        socket_->setReadBufferSize(std::max<qint64>(kReadAheadBytes, owner_->limits_.maxHeadBytes + 4));
        connect(socket_, &QTcpSocket::readyRead, this, [this] { process(); });
        connect(socket_, &QTcpSocket::disconnected, this, [this] { finish(); });
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] { process(); });
        armDeadline();
        if (socket_->state() != QAbstractSocket::ConnectedState) finish();
    }

    // Pushed out for a newcomer: only ever while no handler is at work on it.
    void evict() {
        socket_->abort();
        finish();
    }

private:
    void armDeadline() {
        QPointer<Connection> self(this);
        deadline_ = owner_->clock_.singleShot(owner_->limits_.requestTimeoutMs, [self] {
            if (!self || self->busy_) return;
            self->socket_->abort();
            self->finish();
        });
    }

    // Reads what has arrived, at most room bytes. The buffer grows with what arrives, never
    // past cap (the request as far as its head tells), and never from a declared length alone.
    bool fill(qsizetype room, qsizetype cap) {
        const qsizetype n = qsizetype(std::min<qint64>(room, socket_->bytesAvailable()));
        if (n <= 0) return false;
        const qsizetype old = buf_.size();
        if (old + n > buf_.capacity()) buf_.reserve(std::max(old + n, std::min(cap, 2 * buf_.capacity())));
        buf_.resize(old + n);
        const qint64 got = socket_->read(buf_.data() + old, n);
        buf_.resize(old + qsizetype(std::max<qint64>(got, 0)));
        if (old == 0 && !buf_.isEmpty()) owner_->slots_.setRank(slot_, kReading);
        owner_->noteBuffered(buf_.size());
        noteHeld();
        return got > 0;
    }

    void noteHeld() {
        const qsizetype now = buf_.capacity();
        owner_->noteHeld(now - held_);
        held_ = now;
    }

    // Room in the shared budget for a body this large (so far); one within the ordinary limit
    // needs none, the connections' cap bounds those.
    bool reserve(qsizetype bytes) {
        if (bytes <= owner_->limits_.maxBodyBytes) return true;
        if (!share_) share_ = std::make_shared<BodyShare>(owner_);
        if (bytes <= share_->reserved) return true;
        qsizetype& used = owner_->bodiesReserved_;
        const bool alone = used == share_->reserved;
        if (!alone && used - share_->reserved + bytes > owner_->limits_.maxBodyBytesInFlight) return false;
        used += bytes - share_->reserved;
        share_->reserved = bytes;
        return true;
    }

    void refuseBusy() {
        HttpResponse r = errorResponse(503, "server_busy");
        r.headers.append({QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1")});
        send(r, true);
    }

    void process() {
        if (closing_) return drain();
        const Limits& lim = owner_->limits_;
        while (!busy_ && !closing_ && !finished_) {
            // A client that sends requests without reading the answers waits for them to drain.
            if (socket_->bytesToWrite() > kMaxUnsentBytes) return;
            const qsizetype headEnd = buf_.indexOf("\r\n\r\n");
            if (headEnd < 0) {
                if (buf_.size() > lim.maxHeadBytes) return fail(431, "headers_too_large");
                if (!fill(lim.maxHeadBytes + 4 - buf_.size(), lim.maxHeadBytes + 4)) return;
                continue;
            }
            Head head;
            if (headEnd > lim.maxHeadBytes) return fail(431, "headers_too_large");
            if (!parseHead(buf_.left(headEnd), &head)) return fail(400, "bad_request");
            // The route's own cap, known from the head before any of the body is read.
            const qsizetype maxBody = owner_->bodyLimitOf(head.target);
            const QByteArray te = head.headers.value("transfer-encoding").toLower();
            const bool hasLength = head.headers.contains("content-length");
            if (!te.isEmpty() && (te != "chunked" || hasLength)) return fail(400, "bad_request");
            qint64 length = 0;
            if (hasLength) {
                const QByteArray text = head.headers.value("content-length");
                bool ok = !text.isEmpty() && text.size() <= 18;
                for (char c : text) ok = ok && c >= '0' && c <= '9';
                length = ok ? text.toLongLong(&ok) : -1;
                if (!ok) return fail(400, "bad_request");
                // Refused on its word, before a byte of the body is read.
                if (length > maxBody) return fail(413, "body_too_large");
                if (!reserve(length)) return refuseBusy();
            }
            if (!continued_ && head.headers.value("expect").toLower() == "100-continue" && (length > 0 || !te.isEmpty())) {
                socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
                continued_ = true;
            }
            const qsizetype bodyStart = headEnd + 4;
            HttpRequest request;
            qsizetype consumed = 0;
            if (te.isEmpty()) {
                if (buf_.size() < bodyStart + length) {
                    if (!fill(bodyStart + length - buf_.size(), bodyStart + length)) return;
                    continue;
                }
                consumed = bodyStart + length;
                // The buffer becomes the body: a large one is not copied.
                QByteArray rest = buf_.mid(consumed);
                request.body = std::move(buf_);
                request.body.truncate(consumed);
                request.body.remove(0, bodyStart);
                buf_ = std::move(rest);
            } else {
                qsizetype used = 0;
                const qsizetype rawCap = maxBody + lim.maxHeadBytes;  // the body and its framing
                switch (decodeChunked(buf_.mid(bodyStart), maxBody, &request.body, &used)) {
                case Chunks::TooLarge: return fail(413, "body_too_large");
                case Chunks::Bad: return fail(400, "bad_request");
                case Chunks::Incomplete: {
                    if (buf_.size() - bodyStart > rawCap) return fail(413, "body_too_large");
                    const qsizetype room = bodyStart + rawCap + 1 - buf_.size();
                    const qsizetype coming = qsizetype(std::min<qint64>(room, socket_->bytesAvailable()));
                    if (!reserve(buf_.size() - bodyStart + coming)) return refuseBusy();
                    if (!fill(room, bodyStart + rawCap + 1)) return;
                    continue;
                }
                case Chunks::Done: consumed = bodyStart + used; break;
                }
                buf_ = buf_.mid(consumed);
            }
            noteHeld();
            continued_ = false;
            closeAfter_ = head.version == "HTTP/1.0" || head.headers.value("connection").toLower().contains("close");
            request.method = head.method;
            const qsizetype cut = head.target.indexOf('?');
            request.path = QString::fromLatin1(cut < 0 ? head.target : head.target.left(cut));
            if (cut >= 0) request.query = QString::fromLatin1(head.target.mid(cut + 1));
            request.headers = std::move(head.headers);
            request.peer = peer_;
            if (!share_) share_ = std::make_shared<BodyShare>(owner_);
            share_->held = request.body.capacity();
            owner_->noteHeld(share_->held);
            busy_ = true;
            owner_->slots_.setRank(slot_, kAtWork);
            deadline_.reset();
            owner_->dispatch(this, std::move(request));
        }
    }

    void fail(int status, const char* code) { send(errorResponse(status, code), true); }

public:
    Respond responder() {
        QPointer<Connection> self(this);
        const quint64 generation = ++generation_;
        // The body's share goes with the answer's every copy: it counts until the handler is done.
        std::shared_ptr<BodyShare> share = std::move(share_);
        return [self, generation, share](const HttpResponse& r) {
            if (!self || self->finished_ || self->generation_ != generation || !self->busy_) return;
            self->send(r, self->closeAfter_);
        };
    }

private:
    void send(const HttpResponse& r, bool close) {
        socket_->write(serialize(r, close));
        busy_ = false;
        share_.reset();
        if (close) {
            // Closing while the client is still sending makes the system reset the connection,
            // which can destroy the answer before the client reads it. So: stop writing once the
            // answer is out, throw away what still arrives, and close when the client does or
            // after a short grace.
            closing_ = true;
            owner_->slots_.setRank(slot_, kClosing);
            buf_ = QByteArray();
            noteHeld();
            QPointer<Connection> self(this);
            deadline_ = owner_->clock_.singleShot(kLingerMs, [self] {
                if (!self) return;
                self->socket_->abort();
                self->finish();
            });
            drain();
            return;
        }
        owner_->slots_.setRank(slot_, buf_.isEmpty() ? kIdle : kReading);
        armDeadline();
        // The next request may be waiting already; it is read on a later turn of the loop.
        QMetaObject::invokeMethod(this, [this] { process(); }, Qt::QueuedConnection);
    }

    void drain() {
        if (finished_) return;
        socket_->skip(socket_->bytesAvailable());
        const auto* tls = qobject_cast<QSslSocket*>(socket_);
        if (!halfClosed_ && socket_->bytesToWrite() == 0 && (!tls || tls->encryptedBytesToWrite() == 0)) {
            halfClosed_ = true;
            ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
        }
    }

    void finish() {
        if (finished_) return;
        finished_ = true;
        deadline_.reset();
        share_.reset();
        buf_ = QByteArray();
        noteHeld();
        owner_->connections_.remove(slot_);
        owner_->slots_.release(slot_);
        deleteLater();
    }

    HttpListener* owner_;
    QTcpSocket* socket_;
    AddressSlots::Id slot_;
    QString peer_;
    QByteArray buf_;
    qsizetype held_ = 0;  // buf_ as counted in the owner's held bytes
    std::shared_ptr<BodyShare> share_;  // the request being read
    std::unique_ptr<platform::Timer> deadline_;
    quint64 generation_ = 0;
    bool busy_ = false, closing_ = false, finished_ = false, continued_ = false, closeAfter_ = false, halfClosed_ = false;
};

HttpListener::HttpListener(Limits limits, platform::Clock& clock, QObject* parent)
    : QObject(parent), limits_(limits), clock_(clock), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &HttpListener::accept);
}

HttpListener::~HttpListener() = default;

void HttpListener::route(const QByteArray& method, const QString& pattern, Handler handler, qsizetype maxBodyBytes) {
    routes_.append(Route{method, pattern, std::move(handler), maxBodyBytes > 0 ? maxBodyBytes : limits_.maxBodyBytes});
}

qsizetype HttpListener::bodyLimitOf(const QByteArray& target) const {
    const qsizetype cut = target.indexOf('?');
    const QString path = QString::fromLatin1(cut < 0 ? target : target.left(cut));
    for (const Route& r : routes_)
        if (routeMatches(r.pattern, path)) return r.maxBodyBytes;
    return limits_.maxBodyBytes;
}

qsizetype HttpListener::largestBody() const {
    qsizetype most = limits_.maxBodyBytes;
    for (const Route& r : routes_) most = std::max(most, r.maxBodyBytes);
    return most;
}

void HttpListener::useTls(const QSslConfiguration& configuration) {
    auto* tls = new QSslServer(this);
    tls->setSslConfiguration(configuration);
    tls->setHandshakeTimeout(limits_.requestTimeoutMs);
    // A connection is handed over once its handshake is done.
    connect(tls, &QTcpServer::pendingConnectionAvailable, this, &HttpListener::accept);
    delete server_;
    server_ = tls;
}

quint16 HttpListener::listen(const QHostAddress& address, quint16 port) {
    return server_->listen(address, port) ? server_->serverPort() : 0;
}

QString HttpListener::argumentOf(const QString& pattern, const QString& path) {
    const qsizetype at = variableAt(pattern);
    if (at < 0 || !routeMatches(pattern, path)) return {};
    return path.mid(at);
}

void HttpListener::accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        const QString peer = socket->peerAddress().toString();
        const AddressSlots::Admission admission = slots_.admit(peer, {limits_.maxConnections, limits_.maxConnectionsPerAddress});
        if (!admission.admitted) {
            socket->write(serialize(errorResponse(503, "too_many_connections"), true));
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
            continue;
        }
        if (admission.evict)
            if (Connection* idle = connections_.value(*admission.evict)) idle->evict();
        // An answer goes out when written, not held back for the client's acknowledgement.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        new Connection(this, socket, slots_.take(peer, kIdle), peer);
    }
}

void HttpListener::dispatch(Connection* c, HttpRequest request) {
    const Route* hit = nullptr;
    QByteArrayList allowed;
    for (const Route& r : routes_) {
        if (!routeMatches(r.pattern, request.path)) continue;
        if (!allowed.contains(r.method)) allowed << r.method;
        if (!hit && r.method == request.method) hit = &r;
    }
    Respond respond = c->responder();
    if (hit) {
        hit->handler(std::move(request), std::move(respond));
        return;
    }
    if (allowed.isEmpty()) {
        respond(errorResponse(404, "not_found"));
        return;
    }
    HttpResponse r = errorResponse(405, "method_not_allowed");
    r.headers.append({QByteArrayLiteral("Allow"), allowed.join(", ")});
    respond(r);
}

void HttpListener::noteBuffered(qsizetype bytes) { peakBuffered_ = std::max(peakBuffered_, bytes); }

void HttpListener::noteHeld(qsizetype change) {
    held_ += change;
    peakHeld_ = std::max(peakHeld_, held_);
}

}  // namespace backend
