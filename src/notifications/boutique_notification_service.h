#pragma once

#include "docdb/database.h"
#include "notifications/boutique_notification.h"
#include "session/boutique.h"

#include "clock/clock.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NotificationUi;
class SessionUserSource;
class WriteGuardService;

// The in-app side of a shop's notifications: its live list, the signed-in user's read marks,
// a toast for each new one while the application runs, and the way to its order. One is made
// in the application's wiring and handed to whoever shows or opens notifications.
class BoutiqueNotificationService {
public:
    static constexpr int kAlertRestartMs = 5000;
    static constexpr int kMaxBatchUpdates = 400;

    // store: the device's, where the session keeps its shops and the favourite.
    BoutiqueNotificationService(docdb::Database db, WriteGuardService& guard, platform::Clock& clock, const SessionUserSource& session,
                                platform::KeyValueStore& store);
    BoutiqueNotificationService(const BoutiqueNotificationService&) = delete;
    BoutiqueNotificationService& operator=(const BoutiqueNotificationService&) = delete;

    // Who reads and marks the notifications.
    const SessionUserSource& session() const { return session_; }
    platform::KeyValueStore& store() const { return store_; }
    // The application's window (null: no toasts, no pages).
    void setUi(NotificationUi* ui) { ui_ = ui; }
    NotificationUi* ui() const { return ui_; }

    // Newest first, at most 100 (an unordered read would return the 100 first ids, so past
    // 100 a shop would never see its new orders).
    docdb::Query queryForBoutique(const QString& boutiqueId) const;
    using ListHandler = std::function<void(std::vector<BoutiqueNotification>)>;
    // Each list sorted; the registration is the caller's to remove.
    docdb::ListenerRegistration watchForBoutique(const QString& boutiqueId, ListHandler onList,
                                                 std::function<void()> onError = {}) const;

    void markAsRead(const BoutiqueNotification& notification);
    QCoro::Task<void> markAllAsRead(std::vector<BoutiqueNotification> list);

    void startRealtimeAlerts(const QString& boutiqueId);
    void stopRealtimeAlerts();

    // Marks it read (without waiting for the server), then opens the order's screen and waits
    // until it closes; an order that is gone or unreadable ends in an error toast.
    QCoro::Task<void> openOrderNotification(QString boutiqueId, QString commandeId,
                                            std::optional<BoutiqueNotification> notification = std::nullopt);
    void openNotificationsPage(const std::optional<Boutique>& boutique = std::nullopt);

    // For tests.
    QString alertedShop() const { return alertedShop_; }
    bool alertsListening() const { return alerts_.isActive(); }
    bool primed() const { return primed_; }
    int seenCount() const { return int(seen_.size()); }

private:
    void listenForAlerts();
    void onAlertList(const std::vector<BoutiqueNotification>& list);
    QString signedInUserId() const;
    docdb::CollectionReference notifications() const;

    docdb::Database db_;
    WriteGuardService& guard_;
    platform::Clock& clock_;
    const SessionUserSource& session_;
    platform::KeyValueStore& store_;
    NotificationUi* ui_ = nullptr;
    docdb::ListenerRegistration alerts_;
    QString alertedShop_;
    QSet<QString> seen_;
    bool primed_ = false;
    std::unique_ptr<platform::Timer> restart_;
};

// The route of the notifications page; its argument is the shop's embedded map.
namespace NotificationRoutes {
inline const QString page = QStringLiteral("boutique_notifications");
}
