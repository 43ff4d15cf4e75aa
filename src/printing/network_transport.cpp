/*
 * Sends ticket bytes to printers over raw TCP, with one socket per address held open for the
 * length of a ticket. printData opens the socket for the first chunk and finds it again in open_
 * for the following ones; finishTicket takes it out and closes it, so the next ticket connects
 * anew. Calls for one address have to follow one another: the socket enters open_ before its
 * connection is up.
 */
#include "printing/network_transport.h"

#include "printing/printer_errors.h"
#include "printing/signal_gate.h"

#include <QCoro/QCoroAbstractSocket>
#include <QTcpSocket>

NetworkTransport::NetworkTransport() = default;

NetworkTransport::~NetworkTransport() {
    for (QTcpSocket* s : std::as_const(open_)) s->deleteLater();
}

// With "[::1]:9101" the bracket closes at index 4, so the host is the 3 characters "::1" and the
// rest ":9101" gives the port. Without brackets just one colon marks a port; two or more are read
// as a bare IPv6 address.
std::optional<NetworkTransport::Endpoint> NetworkTransport::parseAddress(const QString& address) {
    const QString a = address.trimmed();
    Endpoint e;
    QString portText;
    if (a.startsWith(QLatin1Char('['))) {
        const qsizetype close = a.indexOf(QLatin1Char(']'));
        if (close < 0) return std::nullopt;
        e.host = a.mid(1, close - 1);
        const QString rest = a.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) return std::nullopt;
            portText = rest.mid(1);
        }
    } else if (a.count(QLatin1Char(':')) == 1) {
        e.host = a.section(QLatin1Char(':'), 0, 0);
        portText = a.section(QLatin1Char(':'), 1);
    } else {
        e.host = a;  // a name, an IPv4 address or a bare IPv6 address
    }
    if (e.host.isEmpty()) return std::nullopt;
    // Null means that no port was given and the default stays; an empty text, as after "[::1]:",
    // is no number and is refused.
    if (!portText.isNull()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535) return std::nullopt;
        e.port = quint16(port);
    }
    return e;
}

QCoro::Task<void> NetworkTransport::discover(ConnectionType kind) {
    // Typed by hand: nothing to find.
    emit devicesFound(kind, {});
    co_return;
}

QCoro::Task<bool> NetworkTransport::connectDevice(PrinterDevice) { co_return true; }

QCoro::Task<void> NetworkTransport::printData(PrinterDevice device, QByteArray data) {
    QTcpSocket* socket = open_.value(device.address);
    if (!socket) {
        const std::optional<Endpoint> endpoint = parseAddress(device.address);
        if (!endpoint) throw PrinterErrors::unreachable(QStringLiteral("bad network address: ") + device.address);
        socket = new QTcpSocket();
        open_.insert(device.address, socket);
        bool connected = false;
        {
            // The gate is the context object of both connections, so they end with this block and
            // a later socket error cannot reach a dead gate. They are made before connectToHost so
            // that an early failure is not missed.
            SignalGate gate;
            QObject::connect(socket, &QTcpSocket::connected, &gate, [&gate] { emit gate.done(true); });
            QObject::connect(socket, &QTcpSocket::errorOccurred, &gate, [&gate] { emit gate.done(false); });
            socket->connectToHost(endpoint->host, endpoint->port);
            auto connecting = passGate(gate, connectTimeoutMs);
            connected = co_await connecting;
        }
        if (!connected) {
            const QString why = socket->errorString();
            // Without this the next call would find the failed socket and write to it instead of
            // connecting again.
            open_.remove(device.address);
            socket->abort();
            socket->deleteLater();
            throw PrinterErrors::unreachable(device.address + QStringLiteral(": ") + why);
        }
    }
    socket->write(data);
    // One wait may cover only part of the data, so it repeats until the buffer is empty; the time
    // limit holds for each wait, not for the chunk. After a timeout the socket stays in open_
    // until finishTicket.
    while (socket->bytesToWrite() > 0) {
        auto writing = qCoro(socket).waitForBytesWritten(std::chrono::milliseconds(writeTimeoutMs));
        const std::optional<qint64> written = co_await writing;
        if (!written) throw PrinterErrors::timeout(device.address + QStringLiteral(": ") + socket->errorString());
    }
}

QCoro::Task<void> NetworkTransport::finishTicket(PrinterDevice device) {
    QTcpSocket* socket = open_.take(device.address);
    if (!socket) co_return;
    socket->disconnectFromHost();
    // The disconnect may already be complete here, and then there is nothing to wait for.
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        auto closing = qCoro(socket).waitForDisconnected(std::chrono::milliseconds(writeTimeoutMs));
        co_await closing;
    }
    socket->deleteLater();
}

QCoro::Task<void> NetworkTransport::disconnectDevice(PrinterDevice device) {
    auto task = finishTicket(device);
    co_await task;
}
