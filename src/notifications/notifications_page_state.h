#pragma once

#include "docdb/database.h"
#include "notifications/boutique_notification.h"
#include "session/boutique.h"

#include <QAbstractListModel>
#include <QObject>

#include <vector>

class BoutiqueNotificationService;

// The rows of the notifications page: newest first, each with its localised texts, its date
// line and whether the signed-in user has read it.
class NotificationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::DisplayRole, BodyRole = Qt::UserRole + 1, DateRole, UnreadRole };
    using QAbstractListModel::QAbstractListModel;

    void reset(std::vector<BoutiqueNotification> list, QString userId);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const BoutiqueNotification& at(int row) const { return items_[size_t(row)]; }

    // The short numeric date of the screen language and the time on 24 hours; empty undated.
    static QString dateLine(const BoutiqueNotification& n);

private:
    std::vector<BoutiqueNotification> items_;
    QString userId_;
};

// One shop's notifications page: the list's listener and the app bar action's, which shows
// "mark all read" while the signed-in user has something unread.
class NotificationsPageState : public QObject {
    Q_OBJECT
public:
    NotificationsPageState(BoutiqueNotificationService& service, Boutique boutique, QObject* parent = nullptr);
    ~NotificationsPageState() override;

    void start();
    void stop();

    const Boutique& boutique() const { return boutique_; }
    const QString& boutiqueId() const { return boutique_.id; }
    bool hasShop() const { return !boutique_.id.isEmpty(); }
    bool loaded() const { return loaded_; }
    bool isEmpty() const { return model_.rowCount() == 0; }
    bool showMarkAll() const { return unreadForAction_ > 0; }
    NotificationListModel* model() { return &model_; }

    void markAllRead();
    // Marks the row read and opens its order.
    void open(int row);

signals:
    void changed();

private:
    QString signedInUserId() const;

    BoutiqueNotificationService& service_;
    Boutique boutique_;
    NotificationListModel model_;
    docdb::ListenerRegistration list_;
    docdb::ListenerRegistration action_;
    std::vector<BoutiqueNotification> actionList_;
    int unreadForAction_ = 0;
    bool loaded_ = false;
};

// The bell of the app bars: the signed-in user's unread count of a shop's notifications.
class NotificationBellState : public QObject {
    Q_OBJECT
public:
    // shop: the given shop; none: the signed-in user's own shop (and, on a tap, the page
    // chooses the favourite or first local shop).
    NotificationBellState(BoutiqueNotificationService& service, std::optional<Boutique> shop, QObject* parent = nullptr);
    ~NotificationBellState() override;

    const QString& shopId() const { return shopId_; }
    int count() const { return count_; }
    QString badge() const { return badgeText(count_); }
    void tap();

signals:
    void changed();

private:
    BoutiqueNotificationService& service_;
    std::optional<Boutique> shop_;
    QString shopId_;
    QString userId_;
    int count_ = 0;
    docdb::ListenerRegistration listener_;
};
