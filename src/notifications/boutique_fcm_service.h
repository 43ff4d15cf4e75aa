#pragma once

#include "docdb/database.h"
#include "notifications/push_messaging.h"
#include "session/order_notification_prefs.h"

#include "clock/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class BoutiqueNotificationService;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class AuthService;
}


// "tok_" and a 30-bit hash of the token: one document per token, the same on every device.
QString fcmTokenDocumentId(const QString& token);
// "macos" on macOS, the running system's name elsewhere.
QString fcmPlatformName();

// Registers this device's push token for the signed-in user and the current shop, starts the
// in-app alerts of that shop, shows new-order messages received in front and opens the order
// of a tapped one; removes this device's registration at sign-out.
class BoutiqueFcmService : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 6;
    static constexpr int kRetryMs = 4000;
    static constexpr int kSystemTokenTries = 12;
    static constexpr int kSystemTokenWaitMs = 500;
    static constexpr int kMessagingTokenTries = 5;
    static constexpr int kMessagingTokenWaitMs = 1000;
    static constexpr int kCleanUpWaitMs = 2000;

    // One for the application, made in its wiring: the shop's alerts go to notifications, the
    // registration is the signed-in account's (auth) and user's (session).
    BoutiqueFcmService(docdb::Database db, WriteGuardService& guard, platform::Clock& clock, const SessionUserSource& session,
                       platform::AuthService& auth, BoutiqueNotificationService& notifications, QObject* parent = nullptr);

    // The platform's push service; the desktop's gives no token.
    void setMessaging(std::shared_ptr<PushMessaging> messaging);

    // Never raises; several callers share the attempt under way.
    QCoro::Task<void> initForCurrentUser();
    QCoro::Task<void> syncNotificationPrefs(OrderNotificationPrefs prefs);
    // Sign-out: stops everything and deletes this device's token document (only its own: the
    // user's other devices keep theirs).
    QCoro::Task<void> dispose();

    // For tests.
    int attempts() const { return attempts_; }
    bool succeeded() const { return succeeded_; }
    bool subscribed() const { return subscriptions_[0] != 0; }

signals:
    void attemptFinished();

private:
    QCoro::Task<void> runAttempt();
    QCoro::Task<std::optional<QString>> fetchToken();
    void saveToken(const QString& token, const QString& boutiqueId);
    void subscribe();
    void scheduleRetry();
    void onForegroundMessage(const PushMessage& message);
    void onMessageOpened(const PushMessage& message);
    QCoro::Task<void> cleanUp(QString ownDocumentId);
    QString currentShopId() const;
    QString authUid() const;
    OrderNotificationPrefs sessionPrefs() const;
    docdb::CollectionReference tokens() const;

    docdb::Database db_;
    WriteGuardService& guard_;
    platform::Clock& clock_;
    const SessionUserSource& session_;
    platform::AuthService& auth_;
    BoutiqueNotificationService& notifications_;

    std::shared_ptr<PushMessaging> messaging_ = std::make_shared<NoPushMessaging>();
    bool inFlight_ = false;
    bool succeeded_ = false;
    int attempts_ = 0;
    int subscriptions_[3] = {0, 0, 0};
    QString savedToken_;
    std::unique_ptr<platform::Timer> retry_;
};
