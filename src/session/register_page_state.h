#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class ApiFeedback;
class ScopedWait;
class Navigator;
struct SessionServices;
namespace platform {
class HttpClient;
class AuthService;
}

// The registration without its widgets: a new business from a verified number. The back end
// creates the account (it holds the proof that the number was verified) with the enterprise,
// its default shop and the root user's document, all or none; the page then signs in. An
// older back end makes the account alone, and the page has it write the records after.
class RegisterPageState : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Invalid, Failed, Registered };

    // session: what the registration opens the local session through, and its back end's requests.
    RegisterPageState(QString phoneNumber, QString verificationToken, const SessionServices& session, Navigator& navigator,
                      ApiFeedback& feedback, QObject* parent = nullptr);

    QString phoneNumber() const { return phone_; }
    QString email() const;

    QString nom() const { return nom_; }
    void setNom(const QString& v) { nom_ = v; }
    QString entreprise() const { return entreprise_; }
    void setEntreprise(const QString& v) { entreprise_ = v; }
    QString password() const { return password_; }
    void setPassword(const QString& v) { password_ = v; }
    QString confirmation() const { return confirmation_; }
    void setConfirmation(const QString& v) { confirmation_ = v; }

    bool obscured() const { return obscured_; }
    void toggleObscured();

    static QString requiredError(const QString& text);
    static QString passwordError(const QString& password);
    static QString confirmationError(const QString& password, const QString& confirmation);
    bool isValid() const;

    QCoro::Task<Outcome> submit();
    void openLogin();

signals:
    void obscuredChanged(bool obscured);

private:
    enum class AccountStep { Created, Failed };
    QCoro::Task<AccountStep> ensureAccount(ScopedWait& wait);
    struct RecordsStep {
        bool written = false;
        std::optional<Boutique> shop;
    };
    QCoro::Task<RecordsStep> writeRecords(ScopedWait& wait, platform::AuthService& auth);
    docdb::Map recordFields() const;

    QString phone_;
    QString token_;
    const SessionServices& session_;
    Navigator& nav_;
    ApiFeedback& feedback_;
    QString nom_, entreprise_, password_, confirmation_;
    // The password the account was made (or resumed) with: a second try on this page signs in
    // with it again instead of spending the used token.
    QString accountPassword_;
    // The account's e-mail as the back end answered it, and its records once written.
    QString accountEmail_;
    RecordsStep records_;
    bool obscured_ = true;
    bool busy_ = false;
};

namespace RegisterApi {
inline const QString path = QStringLiteral("user/register");
inline const QString recordsPath = QStringLiteral("user/register/records");
inline const QString resumable = QStringLiteral("resumable");
inline constexpr int conflictStatus = 409;
}  // namespace RegisterApi
