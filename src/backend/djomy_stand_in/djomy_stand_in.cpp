/*
 * Plays the provider's three endpoints on a local HTTP server, answering from public fields that
 * the user sets. The login route issues a token that the payment and status routes then require,
 * so a client has to log in first. The handlers also share the call counters and the last values
 * received. Status answers are taken from steps one by one.
 */
#include "backend/djomy_stand_in/djomy_stand_in.h"

#include "backend/djomy_payment_service.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QHttpServerResponse json(const QJsonObject& body, int status) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QJsonDocument(body).toJson(QJsonDocument::Compact),
                               QHttpServerResponse::StatusCode(status));
}
// The code and message are repeated in an "error" object, so a client can read the reason from
// either place.
QHttpServerResponse refused(int status, const QString& message) {
    return json(QJsonObject{{"success", false}, {"message", message},
                            {"error", QJsonObject{{"code", status}, {"message", message}}}},
                status);
}
}  // namespace

DjomyStandIn::DjomyStandIn(QString clientId, QString clientSecret, QString partnerDomain)
    : clientId_(std::move(clientId)), clientSecret_(std::move(clientSecret)), partnerDomain_(std::move(partnerDomain)) {
    server_.route(QStringLiteral("/v1/auth"), QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& req) {
        // Counted before any check, so refused logins are included; the other two routes count the
        // same way.
        ++authCalls;
        lastPartnerDomain = QString::fromUtf8(req.value("X-PARTNER-DOMAIN"));
        // The expected value is computed with the client's own signature function, so a change
        // there moves both sides together and is not detected here.
        const QString expected = clientId_ + QLatin1Char(':') + backend::DjomyPaymentService::signature(clientId_, clientSecret_);
        if (refuseAuth || QString::fromUtf8(req.value("X-API-KEY")) != expected || lastPartnerDomain != partnerDomain_)
            return refused(401, QStringLiteral("Invalid credentials"));
        // One token is valid at a time: after "tok-2" is issued, "tok-1" is refused.
        token_ = QStringLiteral("tok-%1").arg(++issued_);
        return json(QJsonObject{{"success", true}, {"data", QJsonObject{{"accessToken", token_}}}}, 200);
    });
    server_.route(QStringLiteral("/v1/payments"), QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& req) {
        ++paymentCalls;
        // The emptiness test matters before the first login, when a bare "Bearer " header would
        // otherwise equal the expected text.
        if (token_.isEmpty() || req.value("Authorization") != "Bearer " + token_.toUtf8())
            return refused(401, QStringLiteral("Unauthorized"));
        // Stored before createStatus is consulted, so a scripted refusal still records its body,
        // while an unauthorised call does not.
        lastPaymentBody = req.body();
        const QJsonObject body = QJsonDocument::fromJson(req.body()).object();
        if (createStatus != 200 && createStatus != 201) return refused(createStatus, QStringLiteral("Paiement refusé"));
        const QString ref = body.value(QStringLiteral("merchantPaymentReference")).toString();
        return json(QJsonObject{{"success", true},
                                {"message", "Payment created"},
                                {"data", QJsonObject{{"transactionId", QStringLiteral("TX-%1").arg(paymentCalls)},
                                                     {"status", createdStatus},
                                                     {"merchantPaymentReference", ref},
                                                     {"paymentMethod", body.value(QStringLiteral("paymentMethod"))}}}},
                    createStatus);
    });
    server_.route(QStringLiteral("/v1/payments/<arg>/status"), QHttpServerRequest::Method::Get,
                  [this](const QString& reference, const QHttpServerRequest& req) {
                      ++statusCalls;
                      lastStatusReference = reference;
                      if (token_.isEmpty() || req.value("Authorization") != "Bearer " + token_.toUtf8())
                          return refused(401, QStringLiteral("Unauthorized"));
                      // Reached only with a valid token, so a 401 uses up no step. With PENDING
                      // then SUCCESS queued, the third call finds the queue empty and answers
                      // SUCCESS again from last_.
                      if (!steps.empty()) {
                          last_ = steps.front();
                          steps.pop_front();
                      }
                      // Sent with status 200 so that the client gets past its status test and
                      // fails on the body.
                      if (last_.garbage)
                          return QHttpServerResponse(QByteArrayLiteral("text/html"), QByteArrayLiteral("<html>oops</html>"),
                                                     QHttpServerResponse::StatusCode::Ok);
                      if (last_.httpStatus != 200) return refused(last_.httpStatus, QStringLiteral("Unavailable"));
                      // The reference asked for is echoed as the transaction id; it is not checked
                      // against the payments created.
                      QJsonObject answer{{"success", true},
                                         {"data", QJsonObject{{"transactionId", reference}, {"status", last_.status}}}};
                      if (last_.status == QLatin1String("FAILED")) answer.insert("message", failedMessage);
                      return json(answer, 200);
                  });
}

quint16 DjomyStandIn::listen(quint16 port) {
    // Before a successful listen() port_ is 0, and host() then gives an address with port 0.
    port_ = quint16(server_.listen(QHostAddress::LocalHost, port));
    return port_;
}

QString DjomyStandIn::host() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
