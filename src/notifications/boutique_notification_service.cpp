/*
 * Connects a shop's notifications with the database, the session and the window. watchForBoutique
 * turns each snapshot into a sorted list; the alerts are one such watch, held in alerts_, whose
 * lists pass through onAlertList to become toasts. alertedShop_, seen_, primed_ and restart_
 * describe that single watch, and stopRealtimeAlerts resets them together. Read marks need a
 * signed-in user, toasts and pages a window given to setUi. The alert callbacks hold this, so the
 * service has to outlive them.
 */
#include "notifications/boutique_notification_service.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "notifications/notification_keys.h"
#include "notifications/notification_ui.h"
#include "orders/commande.h"
#include "session/local_session.h"
#include "session/order_notification_prefs.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>

namespace K = NotificationKeys;

namespace {
QString notificationsTitle() { return AppTranslations::tr(QStringLiteral("notifications")); }
}  // namespace

BoutiqueNotificationService::BoutiqueNotificationService(docdb::Database db, WriteGuardService& guard, platform::Clock& clock,
                                                         const SessionUserSource& session, platform::KeyValueStore& store)
    : db_(std::move(db)), guard_(guard), clock_(clock), session_(session), store_(store) {}

docdb::CollectionReference BoutiqueNotificationService::notifications() const { return db_.collection(K::collection); }

QString BoutiqueNotificationService::signedInUserId() const {
    const auto user = session_.user();
    return user ? user->id : QString();
}

docdb::Query BoutiqueNotificationService::queryForBoutique(const QString& boutiqueId) const {
    return notifications().whereEqualTo(K::boutiqueId, boutiqueId).orderBy(K::createdAt, true).limit(K::kListLimit);
}

docdb::ListenerRegistration BoutiqueNotificationService::watchForBoutique(const QString& boutiqueId, ListHandler onList,
                                                                          std::function<void()> onError) const {
    return queryForBoutique(boutiqueId).addSnapshotListener(
        [onList = std::move(onList)](const docdb::QuerySnapshot& snap) {
            std::vector<BoutiqueNotification> list;
            list.reserve(snap.docs().size());
            for (const auto& doc : snap.docs()) list.push_back(BoutiqueNotification::fromDoc(doc));
            onList(sortNotifications(std::move(list)));
        },
        [onError = std::move(onError)](const docdb::Error& e) {
            qWarning() << "notifications: the list stream failed:" << e.what();
            if (onError) onError();
        });
}

void BoutiqueNotificationService::markAsRead(const BoutiqueNotification& notification) {
    const QString uid = signedInUserId();
    if (uid.isEmpty() || notification.isReadBy(uid)) return;
    // Adds to the stored readers instead of writing back this copy's list, which could be older
    // and drop another user's mark.
    guardedUpdate(guard_, notifications().doc(notification.id), docdb::Map{{K::readUserIds, docdb::FieldValue::arrayUnion({uid})}});
}

QCoro::Task<void> BoutiqueNotificationService::markAllAsRead(std::vector<BoutiqueNotification> list) {
    const QString uid = signedInUserId();
    if (uid.isEmpty()) co_return;
    docdb::WriteBatch batch = db_.batch();
    for (const auto& n : list) {
        // Only updates put in the batch count, not entries skipped as read: of 450 unread ones the
        // first 400 are marked and 50 are left for another call.
        if (batch.size() >= kMaxBatchUpdates) break;
        if (n.isReadBy(uid)) continue;
        batch.update(notifications().doc(n.id), docdb::Map{{K::readUserIds, docdb::FieldValue::arrayUnion({uid})}});
    }
    if (batch.size() == 0) co_return;
    auto commit = commitBatchOfflineSafe(guard_, std::move(batch), QStringLiteral("notifications: mark all read"));
    co_await commit;
}

void BoutiqueNotificationService::startRealtimeAlerts(const QString& boutiqueId) {
    if (boutiqueId.isEmpty()) return;
    // The same shop is left running, even while a restart is pending: starting afresh would empty
    // the seen ids, and whatever arrived in the gap would vanish into the new first list without a
    // toast.
    if (boutiqueId == alertedShop_ && (alerts_.isActive() || restart_)) return;
    // Has to come before the assignment, since stopping clears alertedShop_.
    stopRealtimeAlerts();
    alertedShop_ = boutiqueId;
    listenForAlerts();
}

void BoutiqueNotificationService::listenForAlerts() {
    alerts_ = watchForBoutique(
        alertedShop_, [this](std::vector<BoutiqueNotification> list) { onAlertList(list); },
        [this] {
            // The database sends nothing more on a failed listener: listen again a little
            // later, keeping the seen ids so that nothing old is toasted again.
            alerts_.remove();
            alerts_ = {};
            // restart_ is set only during the wait, which is how startRealtimeAlerts recognises
            // it; the callback empties it before listening again.
            restart_ = clock_.singleShot(kAlertRestartMs, [this] {
                restart_.reset();
                if (!alertedShop_.isEmpty()) listenForAlerts();
            });
        });
}

// The first list only fills seen_, so the backlog is not toasted: with A and B in the first list
// and C, A, B in the next, only C is shown. primed_ stays true over a restart, so the list that
// follows one still brings up what came in meanwhile.
void BoutiqueNotificationService::onAlertList(const std::vector<BoutiqueNotification>& list) {
    if (!primed_) {
        for (const auto& n : list) seen_.insert(n.id);
        primed_ = true;
        return;
    }
    for (const auto& n : list) {
        if (seen_.contains(n.id)) continue;
        // Noted before the checks below: a notification that arrives without a screen, or from a
        // source the user's preferences refuse, is dropped rather than toasted with a later list.
        seen_.insert(n.id);
        if (!ui_ || !ui_->hasScreen()) continue;
        const auto user = session_.user();
        const OrderNotificationPrefs prefs = user ? user->notificationPrefs : OrderNotificationPrefs();
        if (!prefs.allowsSource(n.source)) continue;
        ui_->success(n.localizedBody(), n.localizedTitle());
    }
}

// seen_ and primed_ have to be reset together: an empty seen_ with primed_ still true would toast
// the next shop's whole first list.
void BoutiqueNotificationService::stopRealtimeAlerts() {
    alerts_.remove();
    alerts_ = {};
    restart_.reset();
    alertedShop_.clear();
    seen_.clear();
    primed_ = false;
}

QCoro::Task<void> BoutiqueNotificationService::openOrderNotification(QString boutiqueId, QString commandeId,
                                                                     std::optional<BoutiqueNotification> notification) {
    if (notification) markAsRead(*notification);
    std::optional<Boutique> shop = LocalSession::getLocalBoutiqueById(store_, boutiqueId);
    // Falls back to the favourite shop; without that either, the order is not looked up and the
    // not-found message follows.
    if (!shop) shop = LocalSession::getFavorisStore(store_);
    std::optional<Commande> order;
    if (shop) {
        try {
            auto find = Commande::find(db_, clock_, commandeId);
            order = co_await find;
        } catch (const std::exception& e) {
            // Offline and not in the local copy: say so rather than open nothing.
            qWarning() << "notifications: the order" << commandeId << "could not be read:" << e.what();
            const auto* known = dynamic_cast<const dorvik::Error*>(&e);
            if (ui_) ui_->error(AppTranslations::tr(known ? known->translationKey() : dorvik::kUnknownErrorKey), notificationsTitle());
            co_return;
        }
    }
    // Taken after the read, since setUi may have changed the window during the wait.
    Navigator* nav = ui_ ? ui_->navigator() : nullptr;
    if (!shop || !order) {
        if (ui_) ui_->error(AppTranslations::tr(QStringLiteral("notifications_order_not_found")), notificationsTitle());
        co_return;
    }
    if (!nav) co_return;
    docdb::Map args = ModuleArgs::forShop(*shop, false);
    args.insert(ModuleArgs::proFormat, order->proFormat);
    args.insert(ModuleArgs::commandeId, order->id);
    nav->push(ModuleRoutes::commandes, args);
    // The page on top after the push is taken as the order's screen, and its destroyed signal ends
    // the wait below. Without a page there is nothing to wait for.
    QPointer<QObject> page = nav->topPage();
    if (!page) co_return;
    auto closed = qCoro(page.data(), &QObject::destroyed);
    co_await closed;
}

// The given shop comes first, then the favourite, then the first of the device's shops; only when
// all three are lacking does the error appear.
void BoutiqueNotificationService::openNotificationsPage(const std::optional<Boutique>& boutique) {
    std::optional<Boutique> shop = boutique;
    if (!shop) shop = LocalSession::getFavorisStore(store_);
    if (!shop) {
        const auto local = LocalSession::getLocalBoutiques(store_);
        if (!local.empty()) shop = local.front();
    }
    if (!shop) {
        if (ui_) ui_->error(AppTranslations::tr(QStringLiteral("notifications_no_store")), notificationsTitle());
        return;
    }
    if (Navigator* nav = ui_ ? ui_->navigator() : nullptr)
        nav->push(NotificationRoutes::page, docdb::Map{{ModuleArgs::boutique, shop->toJson()}});
}
