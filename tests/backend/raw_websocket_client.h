#pragma once

#include "raw_http_client.h"

#include <QList>

// A WebSocket client on a raw socket, so that a test can choose the loopback address it comes
// from: the upgrade, binary messages out (masked, as a client must) and the binary messages in.
struct RawWebSocket {
    RawWebSocket(quint16 port, const QHostAddress& from) : http(port, from) {
        http.send("GET /db/feed HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                  "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    }
    // Whether the server took the upgrade (false when it closed or did not answer).
    bool upgraded() {
        spinUntil([&] { return http.received.contains("\r\n\r\n") || http.closed; });
        return http.received.startsWith("HTTP/1.1 101");
    }
    void sendBinary(const QByteArray& payload) {
        QByteArray frame(1, char(0x82));
        const char mask[4] = {0x11, 0x22, 0x33, 0x44};
        if (payload.size() < 126) {
            frame += char(0x80 | payload.size());
        } else {
            frame += char(0x80 | 126);
            frame += char(payload.size() >> 8);
            frame += char(payload.size() & 0xff);
        }
        frame.append(mask, 4);
        for (qsizetype i = 0; i < payload.size(); ++i) frame += char(payload[i] ^ mask[i % 4]);
        http.send(frame);
    }
    // The binary messages received so far (unfragmented, as the feed sends them).
    QList<QByteArray> messages() const {
        QList<QByteArray> out;
        const qsizetype at = http.received.indexOf("\r\n\r\n");
        if (at < 0) return out;
        const QByteArray& in = http.received;
        qsizetype pos = at + 4;
        while (pos + 2 <= in.size()) {
            const int opcode = in[pos] & 0x0f;
            qint64 length = in[pos + 1] & 0x7f;
            qsizetype head = 2;
            if (length == 126) {
                if (pos + 4 > in.size()) break;
                length = (quint8(in[pos + 2]) << 8) | quint8(in[pos + 3]);
                head = 4;
            } else if (length == 127) {
                break;  // the feed's answers here are small
            }
            if (pos + head + length > in.size()) break;
            if (opcode == 0x2) out << in.mid(pos + head, length);
            pos += head + length;
        }
        return out;
    }
    ::RawHttpClient http;
};
