/*
 * Answers DNS lookups from a table that the test fills, so that code using a resolver can run
 * without the network. A test sets records, hands url() to the code under test and afterwards
 * reads lookups to see what was asked, in order. The server starts in the constructor, and its
 * handler reads the table at each request, so records may change between lookups.
 */
#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <map>

// A DNS-over-HTTPS resolver on loopback: GET /resolve?name=&type= answers the records set for
// "<type> <name>" in the JSON form public resolvers use; it notes the lookups.
struct DnsStandIn {
    DnsStandIn() {
        server.route("/resolve", QHttpServerRequest::Method::Get, [this](const QHttpServerRequest& req) {
            const QUrlQuery q = req.query();
            const QString key = q.queryItemValue("type") + ' ' + q.queryItemValue("name");
            lookups << key;
            QJsonArray answer;
            const auto found = records.find(key);
            if (found != records.end())
                for (const QString& data : found->second) answer.append(QJsonObject{{"name", q.queryItemValue("name")}, {"data", data}});
            QJsonObject body{{"Status", 0}};
            // A name with no records gets status 0, which means no error, and no Answer key at
            // all, not an empty list.
            if (!answer.isEmpty()) body.insert("Answer", answer);
            return QHttpServerResponse("application/dns-json", QJsonDocument(body).toJson(QJsonDocument::Compact));
        });
        // Port 0 lets the system pick a free one; the number returned is what url() puts in the
        // address.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/resolve").arg(port); }
    QHttpServer server;
    int port = 0;
    // Keyed by type, a space and the name, as in "TXT example.test". The match is exact, so case
    // and a trailing dot count.
    std::map<QString, QStringList> records;
    QStringList lookups;
};
