#pragma once

#include "backend/address_slots.h"
#include "backend/http_message.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSslConfiguration;
class QTcpServer;

namespace platform {
class Clock;
}

namespace backend {

// A small HTTP/1.1 server that bounds what any client can make it hold, whatever it sends:
// the head and the body are read only up to their limits (a declared length over the limit is
// refused before any of the body is read; a chunked body is cut off at the limit), a request
// must arrive whole within the time-out (and an idle connection is closed after it), and only
// so many connections are open at once, and so many per client address; a newcomer who finds
// them taken pushes out an idle connection of the address holding the most. Bodies past the
// ordinary limit share one budget while they are read and handled: one that would pass it is
// answered 503 with Retry-After before it is read. Requests on one connection are answered in
// order.
class HttpListener : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qsizetype maxHeadBytes = 8 * 1024;
        qsizetype maxBodyBytes = 16 * 1024;
        int requestTimeoutMs = 15'000;  // to send a whole request, or to stay idle between two
        int maxConnections = 64;
        int maxConnectionsPerAddress = 32;
        // Bodies larger than maxBodyBytes, together; a lone one is always let through.
        qsizetype maxBodyBytesInFlight = 64 * 1024 * 1024;
    };
    // Called once with the answer, at once or later; after the client went away it does nothing.
    using Respond = std::function<void(const HttpResponse&)>;
    using Handler = std::function<void(HttpRequest, Respond)>;

    // Deadlines run on clock, which outlives the listener.
    HttpListener(Limits limits, platform::Clock& clock, QObject* parent = nullptr);
    ~HttpListener() override;

    // pattern: an exact path, or one ending in "/<arg>", which matches one more path segment,
    // or in "/<path>", which matches one or more.
    // A known path asked with another method is answered 405; an unknown one 404. A route may
    // take larger bodies than the listener's limit (maxBodyBytes; 0 keeps the limit).
    void route(const QByteArray& method, const QString& pattern, Handler handler, qsizetype maxBodyBytes = 0);
    // The port listened on, 0 when it can't listen.
    quint16 listen(const QHostAddress& address, quint16 port);
    // Before listen: every connection takes TLS with this certificate and key, and a client
    // must finish its handshake within the request time-out.
    void useTls(const QSslConfiguration& configuration);

    const Limits& limits() const { return limits_; }
    int openConnections() const { return slots_.total(); }
    int openConnections(const QHostAddress& peer) const { return slots_.count(peer.toString()); }
    // The most bytes of unanswered requests any connection has held (the head, the body read so
    // far, and what came after it), for the checks of the bounds.
    qsizetype peakBufferedBytes() const { return peakBuffered_; }
    // The memory all connections hold for requests now, and at most so far: their buffers as
    // allocated and the bodies their handlers still hold.
    qsizetype heldBytes() const { return held_; }
    qsizetype peakHeldBytes() const { return peakHeld_; }

    // The segment(s) of a path that matched "<arg>" or "<path>" (still percent-encoded), or empty.
    static QString argumentOf(const QString& pattern, const QString& path);

private:
    class Connection;
    struct BodyShare;
    struct Route {
        QByteArray method;
        QString pattern;
        Handler handler;
        qsizetype maxBodyBytes;
    };
    qsizetype bodyLimitOf(const QByteArray& target) const;
    qsizetype largestBody() const;
    void accept();
    void dispatch(Connection* c, HttpRequest request);
    void noteBuffered(qsizetype bytes);
    void noteHeld(qsizetype change);

    Limits limits_;
    platform::Clock& clock_;
    QTcpServer* server_;
    QList<Route> routes_;
    AddressSlots slots_;
    QHash<AddressSlots::Id, Connection*> connections_;
    qsizetype peakBuffered_ = 0;
    qsizetype held_ = 0, peakHeld_ = 0;
    qsizetype bodiesReserved_ = 0;  // of maxBodyBytesInFlight
};

}  // namespace backend
