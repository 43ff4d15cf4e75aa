/*
 * Runs a small HTTP server inside the test whose two routes answer from public fields, so a test
 * can change reply, status or picture beforehand and read the counters, auth and body afterwards.
 * The handlers capture this, so the object must outlive the requests it serves.
 */
#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

// The AI service on loopback with a fixed answer; it notes what it was sent.
struct AiStandIn {
    AiStandIn() {
        server.route("/assist", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& req) {
            // The counter adds up, but auth and body hold the latest request only.
            ++calls;
            auth = req.value("Authorization");
            body = req.body();
            return QHttpServerResponse("application/json", reply, QHttpServerResponse::StatusCode(status));
        });
        server.route("/picture.png", QHttpServerRequest::Method::Get, [this](const QHttpServerRequest&) {
            ++pictureCalls;
            return QHttpServerResponse("image/png", picture);
        });
        // Port 0 lets the system pick a free one, which url then uses.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path = "/assist") const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }
    QHttpServer server;
    int port = 0, calls = 0, status = 200, pictureCalls = 0;
    QByteArray picture = "downloaded-picture";
    QByteArray reply = R"({"analysis": {"nom": "Riz parfumé 5 kg", "prixVente": 85000}, "generatedImageUrl": "https://img.test/r.png",
                          "imageGenerationError": null, "extra": "dropped"})";
    QByteArray auth, body;
};
