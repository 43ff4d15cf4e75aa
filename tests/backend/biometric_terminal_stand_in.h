#pragma once

#include "raw_http_client.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// A biometric terminal in ADMS push mode on loopback: it is given its server address's path
// (".../biometricClock/<secret>") and its serial number, and speaks as such a terminal does:
// the handshake, its attendance log one punch a line, and its poll for commands.
struct BiometricTerminalStandIn {
    struct Reply {
        int status = 0;
        QByteArray body;
    };

    quint16 port;
    QString serverPath;  // "/biometricClock/<secret>"
    QString serial;

    Reply handshake() const { return send("GET", "cdata", "&options=all&pushver=2.4.1&language=69", {}); }
    Reply pollCommands() const { return send("GET", "getrequest", {}, {}); }
    // Each punch "user number<TAB>yyyy-MM-dd HH:mm:ss<TAB>status<TAB>verify", as the log has them.
    Reply pushLog(const QStringList& lines) const {
        QByteArray body;
        for (const QString& l : lines) body += l.toUtf8() + "\n";
        return send("POST", "cdata", "&table=ATTLOG&Stamp=9999", body);
    }
    static QString punch(const QString& user, const QString& at) { return user + QStringLiteral("\t") + at + QStringLiteral("\t0\t1\t0\t0\t0"); }

private:
    Reply send(const QByteArray& method, const QByteArray& action, const QByteArray& more, const QByteArray& body) const {
        RawHttpClient c(port);
        const QByteArray target = serverPath.toUtf8() + "/iclock/" + action + "?SN=" + QUrl::toPercentEncoding(serial) + more;
        QByteArray head = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nUser-Agent: iClock Proxy/1.09\r\n";
        if (method == "POST") head += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        c.send(head + "\r\n" + body);
        Reply r;
        r.status = c.status();
        c.waitClosed();
        const qsizetype at = c.received.indexOf("\r\n\r\n");
        if (at >= 0) r.body = c.received.mid(at + 4);
        return r;
    }
};
