#pragma once

#include "session/order_notification_prefs.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>

#include <functional>
#include <optional>

class SessionUserSource;

class WriteGuardService;
namespace platform {
class AuthService;
class KeyValueStore;
}  // namespace platform

// What the profile page works with: the session's user, the account service, the local store
// (the language) and the copy of the notification choices onto the user's push tokens.
struct ProfilPageSources {
    docdb::Database db;  // where the user's document is
    const SessionUserSource& session;
    platform::AuthService& auth;
    platform::KeyValueStore& store;
    WriteGuardService& guard;  // the user's document is read through it
    std::function<QCoro::Task<void>(OrderNotificationPrefs)> syncNotificationPrefs;
    // The local copy of the user read again after a change (LocalSession::updateUserLocalData).
    std::function<QCoro::Task<void>()> refreshLocalUser;
};

// The signed-in user's account page without its widgets: the user read from his document, the
// selected panel, and the name, password, notification and language changes.
class ProfilPageState : public QObject {
    Q_OBJECT
public:
    // The menu's entries; the numbers are the panels (and actions) they select.
    enum Entry { personalInformation = 0, password = 1, printReport = 2, sendSmsReport = 4, language = 5, notifications = 6 };
    enum class Load { loading, ready, notFound };

    struct Outcome {
        bool ok = false;
        QString message;
        QString title;
        bool clearPasswords = false;
    };

    ProfilPageState(ProfilPageSources sources, QObject* parent = nullptr);
    const ProfilPageSources& sources() const { return sources_; }

    // The header's initial: the first character of the trimmed name, upper-cased; "?" for none.
    static QString initial(const QString& name);
    // The role's label, empty without a role.
    static QString roleLine(const std::optional<QString>& role);
    // The message of a password field, empty when it passes (required, 6 characters at least).
    static QString passwordFieldError(const QString& value);
    static QString nameFieldError(const QString& value);

    Load load() const { return load_; }
    const std::optional<Utilisateur>& user() const { return user_; }
    OrderNotificationPrefs prefs() const { return user_ ? user_->notificationPrefs : OrderNotificationPrefs(); }
    int selected() const { return selected_; }
    // Selects a panel; the two actions leave the selection as it is.
    void select(int entry);
    bool frenchSelected() const;

    // Reads the user's document; a missing or unreadable one shows "user_not_found".
    QCoro::Task<void> reload();

    Outcome saveName(const QString& nom);
    QCoro::Task<Outcome> changePassword(QString current, QString newPassword, QString confirmation);
    QCoro::Task<Outcome> setOrdersSite(bool on) { return savePrefs(prefs().copyWith(on, std::nullopt)); }
    QCoro::Task<Outcome> setOrdersCaisse(bool on) { return savePrefs(prefs().copyWith(std::nullopt, on)); }
    // The whole application in that locale at once, kept for the next start.
    Outcome changeLanguage(const QString& locale);

signals:
    void changed();

private:
    QCoro::Task<Outcome> savePrefs(OrderNotificationPrefs prefs);

    ProfilPageSources sources_;
    Load load_ = Load::loading;
    std::optional<Utilisateur> user_;
    int selected_ = personalInformation;
};
