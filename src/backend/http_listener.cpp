#include "backend/http_listener.h"

#include "clock/clock.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <cstring>

namespace backend {

namespace {
QByteArray reasonOf(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray serialize(const HttpResponse& r, bool close) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonOf(r.status) + "\r\n";
    if (!r.contentType.isEmpty()) out += "Content-Type: " + r.contentType + "\r\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    return out + r.body;
}

HttpResponse errorResponse(int status, const char* code) {
    HttpResponse r;
    r.status = status;
    r.body = QByteArray("{\"error\":\"") + code + "\"}";
    return r;
}

enum class Chunks { Incomplete, Done, TooLarge, Bad };

// A whole chunked body at the start of raw, decoded; consumed counts the bytes it took,
// trailer included. Sizes over the limit are refused as soon as they are announced.
Chunks decodeChunked(const QByteArray& raw, qsizetype maxBody, QByteArray* body, qsizetype* consumed) {
    constexpr qsizetype kMaxSizeLine = 64;
    qsizetype pos = 0;
    body->clear();
    for (;;) {
        const qsizetype eol = raw.indexOf("\r\n", pos);
        if (eol < 0) return raw.size() - pos > kMaxSizeLine ? Chunks::Bad : Chunks::Incomplete;
        if (eol - pos > kMaxSizeLine) return Chunks::Bad;
        QByteArray sizeText = raw.mid(pos, eol - pos);
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
        sizeText = sizeText.trimmed();
        if (sizeText.isEmpty()) return Chunks::Bad;
        if (sizeText.size() > 8) return Chunks::TooLarge;
        bool ok = false;
        const qint64 size = sizeText.toLongLong(&ok, 16);
        if (!ok || size < 0) return Chunks::Bad;
        pos = eol + 2;
        if (size == 0) {
            for (;;) {  // trailer fields, ignored, up to an empty line
                const qsizetype end = raw.indexOf("\r\n", pos);
                if (end < 0) return Chunks::Incomplete;
                if (end == pos) {
                    *consumed = end + 2;
                    return Chunks::Done;
                }
                pos = end + 2;
            }
        }
        if (body->size() + size > maxBody) return Chunks::TooLarge;
        if (raw.size() < pos + size + 2) return Chunks::Incomplete;
        if (raw.mid(pos + size, 2) != "\r\n") return Chunks::Bad;
        body->append(raw.constData() + pos, size);
        pos += size + 2;
    }
}

bool isToken(const QByteArray& s) {
    if (s.isEmpty()) return false;
    for (char c : s)
        if (c <= ' ' || c >= 127 || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
    return true;
}

struct Head {
    QByteArray method, target, version;
    QHash<QByteArray, QByteArray> headers;
};

// The request line and the header fields; false when they are not well formed.
bool parseHead(const QByteArray& text, Head* head) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty()) return false;
    auto stripCr = [](QByteArray l) {
        if (l.endsWith('\r')) l.chop(1);
        return l;
    };
    const QList<QByteArray> start = stripCr(lines[0]).split(' ');
    if (start.size() != 3 || !isToken(start[0]) || !start[1].startsWith('/')) return false;
    if (start[2] != "HTTP/1.1" && start[2] != "HTTP/1.0") return false;
    head->method = start[0];
    head->target = start[1];
    head->version = start[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = stripCr(lines[i]);
        if (line.isEmpty()) continue;
        if (line.startsWith(' ') || line.startsWith('\t')) return false;  // folded lines are obsolete
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return false;
        const QByteArray name = line.left(colon).toLower();
        if (!isToken(name)) return false;
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (head->headers.contains(name)) {
            if (name == "content-length" && head->headers.value(name) != value) return false;
            if (name != "content-length") head->headers[name] += ", " + value;
        } else {
            head->headers.insert(name, value);
        }
    }
    return true;
}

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

// One client connection: reads a request up to the limits, hands it on, and reads the next one
// only after the answer went out.
class HttpListener::Connection : public QObject {
    static constexpr qint64 kMaxUnsentBytes = 64 * 1024;
    static constexpr int kLingerMs = 2000;

public:
    Connection(HttpListener* owner, QTcpSocket* socket) : QObject(owner), owner_(owner), socket_(socket) {
        socket_->setParent(this);
        // Qt stops reading from the system once this much waits unread: the client is held
        // back by TCP instead of filling our memory.
        socket_->setReadBufferSize(owner_->limits_.maxHeadBytes + owner_->largestBody());
        peer_ = socket_->peerAddress().toString();
        connect(socket_, &QTcpSocket::readyRead, this, [this] { process(); });
        connect(socket_, &QTcpSocket::disconnected, this, [this] { finish(); });
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] { process(); });
        armDeadline();
        if (socket_->state() != QAbstractSocket::ConnectedState) finish();
    }

private:
    void armDeadline() {
        QPointer<Connection> self(this);
        deadline_ = platform::clock().singleShot(owner_->limits_.requestTimeoutMs, [self] {
            if (!self || self->busy_) return;
            self->socket_->abort();
            self->finish();
        });
    }

    bool fill(qsizetype room) {
        if (room <= 0) return false;
        const QByteArray more = socket_->read(room);
        if (more.isEmpty()) return false;
        buf_ += more;
        owner_->noteBuffered(buf_.size());
        return true;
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
                if (!fill(lim.maxHeadBytes + 4 - buf_.size())) return;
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
                    if (!fill(bodyStart + length - buf_.size())) return;
                    continue;
                }
                request.body = buf_.mid(bodyStart, length);
                consumed = bodyStart + length;
            } else {
                qsizetype used = 0;
                const qsizetype rawCap = maxBody + lim.maxHeadBytes;  // the body and its framing
                switch (decodeChunked(buf_.mid(bodyStart), maxBody, &request.body, &used)) {
                case Chunks::TooLarge: return fail(413, "body_too_large");
                case Chunks::Bad: return fail(400, "bad_request");
                case Chunks::Incomplete:
                    if (buf_.size() - bodyStart > rawCap) return fail(413, "body_too_large");
                    if (!fill(bodyStart + rawCap + 1 - buf_.size())) return;
                    continue;
                case Chunks::Done: consumed = bodyStart + used; break;
                }
            }
            buf_.remove(0, consumed);
            continued_ = false;
            closeAfter_ = head.version == "HTTP/1.0" || head.headers.value("connection").toLower().contains("close");
            request.method = head.method;
            const qsizetype cut = head.target.indexOf('?');
            request.path = QString::fromLatin1(cut < 0 ? head.target : head.target.left(cut));
            if (cut >= 0) request.query = QString::fromLatin1(head.target.mid(cut + 1));
            request.headers = std::move(head.headers);
            request.peer = peer_;
            busy_ = true;
            deadline_.reset();
            owner_->dispatch(this, std::move(request));
        }
    }

    void fail(int status, const char* code) { send(errorResponse(status, code), true); }

public:
    Respond responder() {
        QPointer<Connection> self(this);
        const quint64 generation = ++generation_;
        return [self, generation](const HttpResponse& r) {
            if (!self || self->finished_ || self->generation_ != generation || !self->busy_) return;
            self->send(r, self->closeAfter_);
        };
    }

private:
    void send(const HttpResponse& r, bool close) {
        socket_->write(serialize(r, close));
        busy_ = false;
        if (close) {
            // Closing while the client is still sending makes the system reset the connection,
            // which can destroy the answer before the client reads it. So: stop writing once the
            // answer is out, throw away what still arrives, and close when the client does or
            // after a short grace.
            closing_ = true;
            QPointer<Connection> self(this);
            deadline_ = platform::clock().singleShot(kLingerMs, [self] {
                if (!self) return;
                self->socket_->abort();
                self->finish();
            });
            drain();
            return;
        }
        armDeadline();
        // The next request may be waiting already; it is read on a later turn of the loop.
        QMetaObject::invokeMethod(this, [this] { process(); }, Qt::QueuedConnection);
    }

    void drain() {
        if (finished_) return;
        socket_->readAll();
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
        --owner_->open_;
        deleteLater();
    }

    HttpListener* owner_;
    QTcpSocket* socket_;
    QString peer_;
    QByteArray buf_;
    std::unique_ptr<platform::Timer> deadline_;
    quint64 generation_ = 0;
    bool busy_ = false, closing_ = false, finished_ = false, continued_ = false, closeAfter_ = false, halfClosed_ = false;
};

HttpListener::HttpListener(Limits limits, QObject* parent) : QObject(parent), limits_(limits), server_(new QTcpServer(this)) {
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
        if (open_ >= limits_.maxConnections) {
            socket->write(serialize(errorResponse(503, "too_many_connections"), true));
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
            continue;
        }
        ++open_;
        new Connection(this, socket);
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

}  // namespace backend
