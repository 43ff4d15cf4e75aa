/*
 * Lets a test speak to the document API as a device would and inspect the database behind it. The
 * call helpers build a request map and pass through call() to raw(), which writes the HTTP text
 * itself, so a test can also send malformed bodies, false lengths or no token. seed() and stored()
 * go straight to the database without a token, to prepare data and check what a request really
 * changed.
 */
#pragma once

// The document API's fixture: a back end on loopback (both engines) with enterprises A and B,
// a signed-in user of each, and the device's calls as raw HTTP.
#include "backend/document_api.h"
#include "backend_fixture.h"
#include "docdb/value_codec.h"
#include "docdb/wire.h"
#include "raw_http_client.h"
#include "support/pg_test_cluster.h"

namespace docapi {

using namespace docdb;

// The body stays empty when the reply is not a binary-encoded map, so the status is what tells
// such replies apart.
struct Answer {
    int status = 0;
    Map body;
    QString error() const { return body.value("error").toString(); }
};

inline Map entrepriseOf(const QString& id) { return Map{{"id", id}}; }
inline Map shopOf(const QString& id) { return Map{{"id", id}}; }

// A role's stored permissions.
inline Array names(std::initializer_list<const char*> actions) {
    Array out;
    for (const char* a : actions) out.push_back(Value(QString::fromLatin1(a)));
    return out;
}

// The map with a dotted field set, making the maps on the way.
inline Map withPath(Map m, const QString& dotted, const Value& v) {
    const QStringList parts = dotted.split('.');
    if (parts.size() == 1) {
        m.insert(dotted, v);
        return m;
    }
    const Value* inner = m.find(parts.first());
    const Map below = inner && inner->isMap() ? inner->toMap() : Map();
    m.insert(parts.first(), Value(withPath(below, parts.mid(1).join('.'), v)));
    return m;
}

class DocumentApiTest : public BackendTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        // The engine is chosen before the base setup, so that setup and the seeds below all work
        // on the same database.
        if (GetParam() == Engine::Postgres) db = openTestEngine(Engine::Postgres, world.clock);
        BackendTest::SetUp();
        ua = makeUser("a@dorvik.test", "secret-a", "A");
        ub = makeUser("b@dorvik.test", "secret-b", "B");
        seed("entreprises/A", Map{{"nom", "A"}});
        seed("entreprises/B", Map{{"nom", "B"}});
        seed("boutiques/sa", Map{{"nom", "Boutique A"}, {"entreprise", entrepriseOf("A")}, {"token", "sms-token-a"}});
        seed("boutiques/sb", Map{{"nom", "Boutique B"}, {"entreprise", entrepriseOf("B")}, {"token", "sms-token-b"}});
        tokenA = tokenFor(ua);
        tokenB = tokenFor(ub);
    }

    void seed(const QString& path, const Map& data) { await(Database(db).doc(path).set(data)); }
    Map stored(const QString& path) { return await(Database(db).doc(path).get()).data(); }

    // By default the body is sent with its true length. With declaredLength at zero or more, that
    // number goes into the header and no body follows: 1000 announces a thousand bytes and sends
    // none, which shows how the server answers the header alone.
    Answer raw(const QByteArray& route, const QByteArray& body, const QString& token, qint64 declaredLength = -1) {
        ::RawHttpClient c(serverPort());
        // Asking the server to close after its reply is what lets waitClosed() below mark the end
        // of the answer.
        QByteArray head = "POST /db/" + route + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (!token.isEmpty()) head += "Authorization: Bearer " + token.toLatin1() + "\r\n";
        head += "Content-Type: application/octet-stream\r\nContent-Length: " +
                QByteArray::number(declaredLength >= 0 ? declaredLength : body.size()) + "\r\n\r\n";
        c.send(head + (declaredLength >= 0 ? QByteArray() : body));
        Answer a;
        a.status = c.status();
        // The status line can be read early, but the body must not be decoded until the connection
        // closes, or it could be cut short.
        c.waitClosed();
        // The blank line ends the headers; the body starts four bytes after its position.
        const qsizetype at = c.received.indexOf("\r\n\r\n");
        if (at >= 0 && c.received.contains("application/octet-stream")) {
            const Value v = codec::decodeWire(c.received.mid(at + 4));
            if (v.isMap()) a.body = v.toMap();
        }
        return a;
    }
    Answer call(const QByteArray& route, const Map& body, const QString& token) {
        return raw(route, codec::encodeWire(Value(body)), token);
    }
    Answer get(const QString& path, const QString& token) { return call("get", Map{{"path", path}}, token); }
    // The default id is made anew at each call, so two plain commits are separate operations.
    // Passing the same id twice sends a repeat of one operation.
    Answer commit(const std::vector<Write>& writes, const QString& token, const QString& opId = newOperationId()) {
        Array list;
        for (const auto& w : writes) list.push_back(Value(wire::fromWrite(w)));
        return call("commit", Map{{"operation_id", opId}, {"writes", Value(list)}}, token);
    }
    Answer merge(const QString& path, const Map& fields, const QString& token) {
        Write w{Write::Kind::Set, path, fields, {}};
        w.options.merge = true;
        return commit({w}, token);
    }
    Answer query(const QuerySpec& q, const QString& token) { return call("query", Map{{"query", Value(wire::fromQuery(q))}}, token); }
    // Query answers list their documents under "docs" and change answers under "entries", hence
    // the key.
    static QStringList paths(const Answer& a, const QString& key = "docs") {
        QStringList out;
        for (const auto& d : a.body.value(key).toArray()) out << d.toMap().value("path").toString();
        return out;
    }
    // Asking for what comes after sequence 0 starts at the beginning of the log, so the paths
    // cover what this user's feed returns from its start.
    QStringList feed(const QString& token) { return paths(call("changes", Map{{"after", qint64(0)}}, token), "entries"); }

    // Every change log's newest sequence: unchanged, nothing was written in any.
    std::map<QString, qint64> logEnds() {
        std::map<QString, qint64> out;
        for (const QString& log : db->changeLogsNow()) out[log] = db->lastSequence(log);
        return out;
    }

    // The port is taken from the running server's own address, so this works once SetUp has
    // finished.
    quint16 serverPort() const { return quint16(QUrl(server->apiBaseUrl()).port()); }

    platform::AuthUser ua, ub;
    QString tokenA, tokenB;
};

}  // namespace docapi
