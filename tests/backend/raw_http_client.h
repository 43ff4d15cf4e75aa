#pragma once

#include "support/wait_until.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

#include <functional>

// 127.0.0.n: another loopback address, to play another client.
inline QHostAddress loopback(int n) { return QHostAddress(QStringLiteral("127.0.0.%1").arg(n)); }

// Loopback traffic arrives on later turns of the loop.
inline ::testing::AssertionResult spinUntil(const std::function<bool()>& pred) { return waitUntil(pred, "the loopback traffic"); }

// A raw HTTP client on loopback: what it writes goes out as is, what comes back is collected.
// from: the loopback address it connects from (all of 127.0.0.0/8 reaches the loopback), so
// that a test can play several clients.
struct RawHttpClient {
    explicit RawHttpClient(quint16 port, const QHostAddress& from = {}) {
        if (!from.isNull()) socket.bind(from, 0);
        socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        connected = socket.waitForConnected(3000);
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    // The status of the first answer not yet taken, or 0.
    int status() {
        if (!spinUntil([&] { return received.contains("\r\n\r\n") || closed; })) return 0;
        const qsizetype sp = received.indexOf(' ');
        return sp < 0 ? 0 : received.mid(sp + 1, 3).toInt();
    }
    ::testing::AssertionResult waitClosed() { return waitUntil([&] { return closed; }, "the connection closed"); }
    QTcpSocket socket;
    QByteArray received;
    bool connected = false;
    bool closed = false;
};
