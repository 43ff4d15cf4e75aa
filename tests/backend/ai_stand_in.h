#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

// The AI service on loopback with a fixed answer; it notes what it was sent.
struct AiStandIn {
    AiStandIn() {
        server.route("/assist", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& req) {
            ++calls;
            auth = req.value("Authorization");
            body = req.body();
            return QHttpServerResponse("application/json", reply, QHttpServerResponse::StatusCode(status));
        });
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/assist").arg(port); }
    QHttpServer server;
    int port = 0, calls = 0, status = 200;
    QByteArray reply = R"({"analysis": {"nom": "Riz parfumé 5 kg", "prixVente": 85000}, "generatedImageUrl": "https://img.test/r.png",
                          "imageGenerationError": null, "extra": "dropped"})";
    QByteArray auth, body;
};
