#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class ApiFeedback;
class Navigator;
struct SessionServices;

// The sign-in page without its widgets: the phone text and password, the hidden-password flag
// and the sign-in itself.
class LoginPageState : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Invalid, NetworkOff, Failed, Refused, SessionEnded, SignedIn };

    // session: what the sign-in opens the local session through.
    LoginPageState(const SessionServices& session, Navigator& navigator, ApiFeedback& feedback, QObject* parent = nullptr);

    QString phone() const { return phone_; }
    void setPhone(const QString& dialCode, const QString& national);
    void setPhoneText(const QString& phone) { phone_ = national_ = phone; }
    QString password() const { return password_; }
    void setPassword(const QString& p) { password_ = p; }

    bool obscured() const { return obscured_; }
    void toggleObscured();

    // Field rules (translation keys; empty: valid).
    static QString phoneError(const QString& national);
    static QString passwordError(const QString& password);
    QString email() const;

    QCoro::Task<Outcome> signIn();
    void openForgotPassword();
    void openRegistration();

signals:
    void obscuredChanged(bool obscured);

private:
    const SessionServices& session_;
    Navigator& nav_;
    ApiFeedback& feedback_;
    QString phone_;
    QString national_;
    QString password_;
    bool obscured_ = true;
    bool busy_ = false;
};

// The message and title of a sign-in failure of the authentication service.
struct AuthFailureText {
    QString messageKey;
    QString titleKey;
};
AuthFailureText signInFailureText(const QString& authCode);
