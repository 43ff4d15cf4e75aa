#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

struct SessionServices;

class ApiFeedback;
class Navigator;

// The new-password page of the recovery: the two password fields behind one hidden flag, and
// the reset request carrying the proof that the number was verified.
class ResetPasswordState : public QObject {
    Q_OBJECT
public:
    // session: the back end's requests and the local store the sign-in domain is kept in.
    ResetPasswordState(QString phoneNumber, QString verificationToken, const SessionServices& session, Navigator& navigator,
                       ApiFeedback& feedback, QObject* parent = nullptr);

    QString phoneNumber() const { return phoneNumber_; }
    QString password() const { return password_; }
    void setPassword(const QString& p) { password_ = p; }
    QString confirmation() const { return confirmation_; }
    void setConfirmation(const QString& c) { confirmation_ = c; }

    bool obscured() const { return obscured_; }
    void toggleObscured();  // either eye button: both fields

    static QString passwordError(const QString& password);
    static QString confirmationError(const QString& password, const QString& confirmation);
    docdb::Map requestBody() const;

    QCoro::Task<bool> reset();
    // "OK" of the success dialog.
    void openLogin();
    void back();

signals:
    void obscuredChanged(bool obscured);
    void cleared();
    // Show the success dialog (the form is already empty).
    void passwordChanged();

private:
    QString phoneNumber_;
    QString token_;
    Navigator& nav_;
    ApiFeedback& feedback_;
    const SessionServices& session_;
    QString password_;
    QString confirmation_;
    bool obscured_ = true;
    bool busy_ = false;
};

namespace ResetApi {
inline const QString path = QStringLiteral("user/reset-password");
inline const QString password = QStringLiteral("password");
inline const QString passwordConfirmation = QStringLiteral("password_confirmation");
inline const QString email = QStringLiteral("email");
inline const QString email2 = QStringLiteral("email_2");
inline const QString failedKey = QStringLiteral("error_password_reset_failed");
}  // namespace ResetApi
