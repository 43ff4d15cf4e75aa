#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

// One request on a blocking loopback socket, until the server has answered and this side has
// closed (the server lingers until the client does), from a thread of the bench's own: the
// server's loop runs on the main thread. headers: whole lines, each ending in "\r\n". The
// answer's status, or 0 when none came.
inline int postBlocking(quint16 port, const QByteArray& path, const QByteArray& body, const QByteArray& headers) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000)) return 0;
    socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket.waitForBytesWritten(3000);
    QByteArray got;
    qsizetype wanted = -1;
    while (wanted < 0 || got.size() < wanted) {
        if (!socket.waitForReadyRead(30'000)) return 0;
        got += socket.readAll();
        const qsizetype headEnd = got.indexOf("\r\n\r\n");
        if (headEnd < 0) continue;
        const qsizetype at = got.toLower().indexOf("content-length:");
        const qsizetype lineEnd = got.indexOf("\r\n", at);
        if (at < 0 || lineEnd < 0) return 0;
        wanted = headEnd + 4 + got.mid(at + 15, lineEnd - at - 15).trimmed().toLongLong();
    }
    socket.disconnectFromHost();
    const qsizetype sp = got.indexOf(' ');
    return sp < 0 ? 0 : got.mid(sp + 1, 3).toInt();
}
