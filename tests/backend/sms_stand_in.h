/*
 * Answers POST /v1/messages on a loopback port, keeping the latest request's Authorization header
 * and body and counting calls; a test changes status or reply before the call to get another
 * answer.
 */
#pragma once

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QString>

// A loopback stand-in of the SMS API recording what it was sent.
struct SmsStandIn {
    SmsStandIn() {
        server.route("/v1/messages", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& req) {
            ++calls;
            auth = req.value("Authorization");
            body = req.body();
            return QHttpServerResponse("application/json", reply, QHttpServerResponse::StatusCode(status));
        });
        // Port 0 lets the system pick a free port, which base() then uses.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    QHttpServer server;
    int port = 0, calls = 0, status = 201;
    QByteArray reply = R"({"messageid":"m1"})";
    QByteArray auth, body;
};
