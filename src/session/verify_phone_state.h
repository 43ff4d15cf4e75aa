#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace platform {
class HttpClient;
}

class ApiFeedback;
class Navigator;

// The number page of both SMS flows: registration (VerifyPhonePage) and password recovery
// (ForgotPasswordPage, recovery on). It has the back end send a code, then opens the code page.
class VerifyPhoneState : public QObject {
    Q_OBJECT
public:
    VerifyPhoneState(bool recovery, Navigator& navigator, ApiFeedback& feedback, platform::HttpClient& http, QObject* parent = nullptr);

    bool recovery() const { return recovery_; }
    QString phone() const { return phone_; }
    void setPhone(const QString& dialCode, const QString& national);

    static QString phoneError(const QString& national);
    docdb::Map requestBody() const;

    // True when the code was sent and the code page opened.
    QCoro::Task<bool> sendCode();
    void openLogin();
    void back();

signals:
    // The form is to be emptied (after a successful sending).
    void cleared();

private:
    bool recovery_;
    Navigator& nav_;
    ApiFeedback& feedback_;
    platform::HttpClient& http_;
    QString phone_;
    QString national_;
    bool busy_ = false;
};

// Paths and keys of the verification exchanges with the back end.
namespace VerifyApi {
inline const QString sendCode = QStringLiteral("send-code");
inline const QString verifyCode = QStringLiteral("verify-code");
inline const QString phoneNumber = QStringLiteral("phone_number");
inline const QString forgotPassword = QStringLiteral("forgot-password");
inline const QString verificationCode = QStringLiteral("verification_code");
inline const QString verificationToken = QStringLiteral("verification_token");
inline const QString user = QStringLiteral("user");
inline const QString delivery = QStringLiteral("delivery");
inline const QString consoleDelivery = QStringLiteral("console");
inline const QString sendFailedKey = QStringLiteral("error_send_code_failed");
inline const QString verifyFailedKey = QStringLiteral("error_verify_code_failed");
// The number the server answered in a "send-code" reply ("user" → "phone_number"), or empty.
QString replyPhone(const docdb::Value& reply);
}  // namespace VerifyApi
