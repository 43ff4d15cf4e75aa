#pragma once

#include <QHttpServer>
#include <QString>
#include <QStringList>

#include <deque>

// The mobile-money provider's API played on loopback, for tests and for trying a payment by
// hand: "/v1/auth" checks the signature and partner header, "/v1/payments" the Bearer token,
// and "/v1/payments/<reference>/status" answers the scripted steps in turn.
class DjomyStandIn {
public:
    // One status answer: a status word; or an HTTP error status; or a body that is not JSON.
    struct Step {
        QString status;
        int httpStatus = 200;
        bool garbage = false;
        static Step word(const QString& w) { return Step{w, 200, false}; }
        static Step error(int code) { return Step{QString(), code, false}; }
        static Step notJson() { return Step{QString(), 200, true}; }
    };

    DjomyStandIn(QString clientId, QString clientSecret, QString partnerDomain);
    // Loopback only; 0 when it cannot listen.
    quint16 listen(quint16 port = 0);
    // "http://127.0.0.1:<port>": the API host setting (the client adds "/v1").
    QString host() const;

    // Statuses answered in turn; the last one is repeated once they run out ("PENDING" when none).
    std::deque<Step> steps;
    bool refuseAuth = false;        // "/v1/auth" answers 401 even to a right signature
    int createStatus = 201;         // a refused creation answers this with an error body
    QString createdStatus = QStringLiteral("PENDING");
    QString failedMessage = QStringLiteral("Solde insuffisant");  // with a FAILED status

    // What came in (no secret is kept: the signature is checked, not stored).
    int authCalls = 0, paymentCalls = 0, statusCalls = 0;
    QByteArray lastPaymentBody;
    QString lastPartnerDomain, lastStatusReference;

private:
    QHttpServer server_;
    QString clientId_, clientSecret_, partnerDomain_;
    QString token_;
    quint16 port_ = 0;
    int issued_ = 0;
    Step last_ = Step::word(QStringLiteral("PENDING"));
};
