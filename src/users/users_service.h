#pragma once

#include "ledger/ledger_batch.h"
#include "orders/commande.h"
#include "session/boutique.h"
#include "session/utilisateur.h"
#include "users/user_form.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class HttpClient;
}

class RolePermissionService;
class WriteGuardService;

// How an action of the users page ended: the toast to show (translation keys, or a server's
// own text), and a warning to show after a success.
struct UserOutcome {
    bool ok = false;
    QString messageKey;
    QString titleKey;
    QString text;        // the back end's message, shown instead of messageKey when set
    QString warningKey;  // e.g. the welcome SMS was not accepted

    static UserOutcome success(QString key, QString title = QStringLiteral("operation_success"));
    static UserOutcome failure(QString key, QString title = QStringLiteral("error"));
};

// The fixed French texts of the page's password reset and credit payment.
namespace UsersText {
inline const QString resetDone = QStringLiteral("Mot de passe réinitialisé avec succès");
inline const QString resetFailed = QStringLiteral("Erreur lors de la réinitialisation du mot de passe");
inline const QString success = QStringLiteral("Succès");
inline const QString error = QStringLiteral("Erreur");
inline const QString creditTooHigh = QStringLiteral("Le montant à payer ne doit pas dépasser le montant restant à payer");
inline const QString creditTooHighTitle = QStringLiteral("Montant supérieur au montant restant à payer");
inline const QString creditZero = QStringLiteral("Le montant à payer doit être supérieur à zéro");
inline const QString creditGone = QStringLiteral("Cette commande n'existe plus");
inline const QString badCommission = QStringLiteral("La commission doit être un nombre de 0 à 100");
}  // namespace UsersText

// The back end's users endpoints.
namespace UsersApi {
inline const QString create = QStringLiteral("user/create");
inline const QString userPrefix = QStringLiteral("user/");  // DELETE user/<uid>
}  // namespace UsersApi

// What the users page and the roles editor act through: the database, the enterprise's roles
// and the manager's id token for the back end's users endpoints; the clock dates an order read
// without its date.
struct UsersSources {
    docdb::Database db;
    RolePermissionService& roles;
    std::function<QCoro::Task<QString>()> idToken;
    const platform::Clock& clock;
    platform::HttpClient& http;  // the back end's account requests
    WriteGuardService& guard;    // the users' documents are written through it
};

// What the users page does for the signed-in manager on one shop. The page only shows; every
// rule (rights, root, self-edit) is decided here.
class UsersService {
public:
    static constexpr int kPageSize = 15;

    struct CreditWrite {
        docdb::Database db;
        LedgerCommitter committer;
    };
    struct Deps {
        // Sends a text from the system's account; default: sendSystemMessage.
        std::function<QCoro::Task<bool>(QString phone, QString message)> sendSms;
        // Where a credit payment reads the order afresh and how its ledger batch is committed (the
        // application's write guard); none refuses the payment.
        std::optional<CreditWrite> credit;
    };

    UsersService(Boutique shop, Utilisateur manager, UsersSources sources, Deps deps = {});

    const Boutique& shop() const { return shop_; }
    const Utilisateur& manager() const { return manager_; }
    const UsersSources& sources() const { return sources_; }
    bool canManage() const;
    // Root, or no personal code: may make administrators and change a root user's role.
    bool isRootManager() const;
    // The roles the add and edit sheet offers for target (none: a new user).
    QStringList roleChoices(const QStringList& assignable, const Utilisateur* target = nullptr) const;
    // Whether the sheet may change target's role at all.
    bool mayChangeRole(const Utilisateur& target) const;

    docdb::Query usersQuery(const QString& term) const;

    // Has the back end create the account and the record; sends the generated password by SMS.
    QCoro::Task<UserOutcome> createUser(UserForm form);
    // The edit sheet's save; editing oneself changes one's name only (and, for a manager, the
    // commission and shop), never one's role or "is_root".
    QCoro::Task<UserOutcome> editUser(Utilisateur target, UserForm form);
    // Writes the status and has the back end end (or restore) the user's sessions.
    QCoro::Task<UserOutcome> setStatus(Utilisateur target, bool active);
    // Has the back end set the user's password, his account named by the e-mails below.
    QCoro::Task<UserOutcome> resetPassword(Utilisateur target, QString password, QString confirmation);
    // The e-mails the reset names the account by: "email" from the user's personal code,
    // "email_2" from his telephone, each without its "+" at the sign-in domain (a blank one
    // left out).
    static docdb::Map resetEmails(const Utilisateur& target);
    // Has the back end delete the record and the account together.
    QCoro::Task<UserOutcome> deleteUser(Utilisateur target);

    // Records a payment of the typed amount on the order's credit, checked against the order
    // read again just before the write, in one ledger batch with the order's fresh profit
    // figures. No payment entry, no cash movement.
    QCoro::Task<UserOutcome> payCredit(Commande order, QString typed);

private:
    QCoro::Task<UserOutcome> createOnServer(UserForm form);
    QCoro::Task<QString> bearer() const;

    Boutique shop_;
    Utilisateur manager_;
    UsersSources sources_;
    Deps deps_;
};
