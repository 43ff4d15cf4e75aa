/*
 * Turns the service's live notification lists into what the page and the bell show. The page state
 * puts two listeners on the same shop: one fills the row model, the other keeps the unread count
 * and the list that marking all read works on. The callbacks store their result before they emit
 * changed(), so a view that reads the state in its slot gets the new values. They capture this,
 * which is why the destructors remove the listeners.
 */
#include "notifications/notifications_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "notifications/boutique_notification_service.h"
#include "session/boutique_keys.h"
#include "session/session_user_source.h"

#include <QLocale>

namespace {
// Empty without a signed-in user; a notification then counts as unread unless its readers hold an
// empty id.
QString userIdOf(const SessionUserSource& session) {
    const auto user = session.user();
    return user ? user->id : QString();
}
}  // namespace

// Rows and user change inside one model reset, so no view computes UnreadRole for new rows with
// the former user's id.
void NotificationListModel::reset(std::vector<BoutiqueNotification> list, QString userId) {
    beginResetModel();
    items_ = std::move(list);
    userId_ = std::move(userId);
    endResetModel();
}

int NotificationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

QString NotificationListModel::dateLine(const BoutiqueNotification& n) {
    if (!n.createdAt) return {};
    const QLocale locale(AppTranslations::locale());
    // The date follows the screen language but the time does not: five past nine in the evening
    // reads 21:05 in each of them.
    return locale.toString(n.createdAt->date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           n.createdAt->time().toString(QStringLiteral("HH:mm"));
}

QVariant NotificationListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const BoutiqueNotification& n = items_[size_t(index.row())];
    switch (role) {
    case TitleRole: return n.localizedTitle();
    case BodyRole: return n.localizedBody();
    case DateRole: return dateLine(n);
    case UnreadRole: return !n.isReadBy(userId_);
    default: return {};
    }
}

NotificationsPageState::NotificationsPageState(BoutiqueNotificationService& service, Boutique boutique, QObject* parent)
    : QObject(parent), service_(service), boutique_(std::move(boutique)) {}

QString NotificationsPageState::signedInUserId() const { return userIdOf(service_.session()); }

NotificationsPageState::~NotificationsPageState() { stop(); }

void NotificationsPageState::start() {
    if (!hasShop() || list_.isActive()) return;
    auto& service = service_;
    list_ = service.watchForBoutique(
        boutique_.id,
        [this](std::vector<BoutiqueNotification> list) {
            // Set on failure as well, since the page shows its spinner until this is true.
            loaded_ = true;
            model_.reset(std::move(list), signedInUserId());
            emit changed();
        },
        // A failed stream reads as an empty list until a new one comes.
        [this] {
            loaded_ = true;
            model_.reset({}, signedInUserId());
            emit changed();
        });
    action_ = service.watchForBoutique(
        boutique_.id,
        [this](std::vector<BoutiqueNotification> list) {
            // Counted before the move below, which leaves nothing dependable in the list.
            unreadForAction_ = unreadCountForUser(list, signedInUserId());
            actionList_ = std::move(list);
            emit changed();
        },
        [this] {
            unreadForAction_ = 0;
            actionList_.clear();
            emit changed();
        });
}

// The rows, the unread count and loaded_ stay, so after a new start() the old list is shown until
// the next one comes.
void NotificationsPageState::stop() {
    list_.remove();
    list_ = {};
    action_.remove();
    action_ = {};
}

void NotificationsPageState::markAllRead() {
    // The task takes the list by value, so a listener that replaces actionList_ meanwhile does not
    // disturb it.
    runInBackground(service_.markAllAsRead(actionList_),
                    logBackgroundFailure(QStringLiteral("notifications: mark all read")));
}

void NotificationsPageState::open(int row) {
    // Checked here because at() indexes the rows without a check of its own.
    if (row < 0 || row >= model_.rowCount()) return;
    const BoutiqueNotification n = model_.at(row);
    runInBackground(service_.openOrderNotification(n.boutiqueId, n.commandeId, n),
                    logBackgroundFailure(QStringLiteral("notifications: open order")));
}

NotificationBellState::NotificationBellState(BoutiqueNotificationService& service, std::optional<Boutique> shop, QObject* parent)
    : QObject(parent), service_(service), shop_(std::move(shop)), userId_(userIdOf(service.session())) {
    if (shop_) {
        shopId_ = shop_->id;
    } else if (const auto user = service_.session().user()) {
        shopId_ = records::textForm(user->boutique.value(BoutiqueKeys::id)).value_or(QString());
    }
    // With no shop id there is no listener: the count stays 0 and the badge empty.
    if (shopId_.isEmpty()) return;
    listener_ = service_.watchForBoutique(
        shopId_,
        [this](std::vector<BoutiqueNotification> list) {
            count_ = unreadCountForUser(list, userId_);
            emit changed();
        },
        [this] {
            count_ = 0;
            emit changed();
        });
}

NotificationBellState::~NotificationBellState() { listener_.remove(); }

void NotificationBellState::tap() { service_.openNotificationsPage(shop_); }
