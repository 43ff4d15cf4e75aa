/*
 * Registers the device for push messages under the signed-in user and a shop, and turns arriving
 * messages into alerts or an opened order. initForCurrentUser starts an attempt or joins the
 * running one; runAttempt fetches and saves a token, subscribes, and leaves a timer behind when it
 * fails. attempts_, inFlight_ and succeeded_ decide whether another attempt may start, and dispose
 * resets them once a running attempt has ended. Documents are keyed by a hash of the token, so
 * saving and clean-up find the same one.
 */
#include "notifications/boutique_fcm_service.h"

#include "clock/clock.h"
#include "docdb/database.h"
#include "errors/error.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "notifications/boutique_notification_service.h"
#include "notifications/fcm_token_keys.h"
#include "notifications/notification_keys.h"
#include "notifications/notification_l10n.h"
#include "notifications/notification_ui.h"
#include "platform/auth_service.h"
#include "platform/wait_latch.h"
#include "session/boutique_keys.h"
#include "session/local_session.h"
#include "session/session_user_source.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QSysInfo>

namespace FK = FcmTokenKeys;

namespace {
inline const QString kApnsTokenNotSet = QStringLiteral("apns-token-not-set");

// A missing key and a value without a text form both give an empty string, so callers test only
// for that.
QString dataText(const docdb::Map& data, const QString& key) {
    const docdb::Value* v = data.find(key);
    return v ? records::textForm(*v).value_or(QString()) : QString();
}
}  // namespace

// A one-at-a-time hash over the token's UTF-16 units, wrapping at 32 bits and cut to 30. The same
// token must keep giving the same id: changing a step would put stored registrations out of reach
// of their later removal. Zero is replaced by 1, so an empty token gives "tok_1".
QString fcmTokenDocumentId(const QString& token) {
    quint32 h = 0;
    for (const QChar c : token) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFFu;
    if (h == 0) h = 1;
    return QStringLiteral("tok_") + QString::number(h);
}

QString fcmPlatformName() {
#ifdef Q_OS_MACOS
    return QStringLiteral("macos");
#else
    // Gives "windows" on Windows but the distribution's id, such as "ubuntu", on Linux, so the
    // stored values are not one name per system family.
    return QSysInfo::productType();
#endif
}

BoutiqueFcmService::BoutiqueFcmService(docdb::Database db, WriteGuardService& guard, platform::Clock& clock,
                                       const SessionUserSource& session, platform::AuthService& auth,
                                       BoutiqueNotificationService& notifications, QObject* parent)
    : QObject(parent), db_(std::move(db)), guard_(guard), clock_(clock), session_(session), auth_(auth), notifications_(notifications) {}

docdb::CollectionReference BoutiqueFcmService::tokens() const { return db_.collection(FK::collection); }

QString BoutiqueFcmService::authUid() const {
    const auto user = auth_.currentUser();
    return user ? user->uid : QString();
}

OrderNotificationPrefs BoutiqueFcmService::sessionPrefs() const {
    const auto user = session_.user();
    return user ? user->notificationPrefs : OrderNotificationPrefs();
}

// Null is replaced by an object that does nothing, so the other methods use messaging_ without a
// test. Subscription ids belong to the object that issued them, so set it before the first
// attempt.
void BoutiqueFcmService::setMessaging(std::shared_ptr<PushMessaging> messaging) {
    messaging_ = messaging ? std::move(messaging) : std::make_shared<NoPushMessaging>();
}

// Looks in the session user's shop, then the favourite, then the first local shop. Empty means
// none is known yet, which runAttempt answers with a retry.
QString BoutiqueFcmService::currentShopId() const {
    if (const auto user = session_.user()) {
        const QString id = records::textForm(user->boutique.value(BoutiqueKeys::id)).value_or(QString());
        if (!id.isEmpty()) return id;
    }
    if (const auto favourite = LocalSession::getFavorisStore(notifications_.store()); favourite && !favourite->id.isEmpty()) return favourite->id;
    const auto local = LocalSession::getLocalBoutiques(notifications_.store());
    return local.empty() ? QString() : local.front().id;
}

// Callers arriving during an attempt wait for its end instead of starting a second one. Returning
// does not mean success: after a failure the retry timer carries on alone.
QCoro::Task<void> BoutiqueFcmService::initForCurrentUser() {
    if (succeeded_ || attempts_ >= kMaxAttempts) co_return;
    if (!inFlight_) {
        inFlight_ = true;
        runInBackground(runAttempt(), logBackgroundFailure(QStringLiteral("push registration")));
    }
    // The attempt may have ended without suspending.
    if (!inFlight_) co_return;
    auto finished = qCoro(this, &BoutiqueFcmService::attemptFinished);
    co_await finished;
}

QCoro::Task<void> BoutiqueFcmService::runAttempt() {
    ++attempts_;
    // Every exit must call this, or dispose and waiting callers would never resume. The flag is
    // cleared before the signal so that whoever resumes sees no attempt running.
    const auto end = [this] {
        inFlight_ = false;
        emit attemptFinished();
    };
    // Without a user no retry is scheduled; the next sign-in has to call initForCurrentUser. The
    // attempt has still been counted.
    if (authUid().isEmpty()) {
        end();
        co_return;
    }
    const QString shop = currentShopId();
    if (shop.isEmpty()) {
        // Scheduled before end(), here and below: a dispose waiting on the signal may resume
        // inside end() and cancel the timer, while one set afterwards would outlive it.
        scheduleRetry();
        end();
        co_return;
    }
    // Started before push is tried, so these alerts do not depend on permission or a token.
    notifications_.startRealtimeAlerts(shop);
    bool gotToken = false;
    try {
        auto permission = messaging_->requestPermission();
        co_await permission;
        auto fetch = fetchToken();
        const std::optional<QString> token = co_await fetch;
        if (token) {
            saveToken(*token, shop);
            gotToken = true;
        }
        // Runs even without a token, so that a later token refresh can still save the
        // registration.
        subscribe();
        auto launching = messaging_->initialMessage();
        const std::optional<PushMessage> message = co_await launching;
        if (message) onMessageOpened(*message);
    } catch (const std::exception& e) {
        qWarning() << "notifications: the push registration failed:" << e.what();
        scheduleRetry();
        end();
        co_return;
    }
    if (!gotToken) {
        scheduleRetry();
        end();
        co_return;
    }
    // Set before end(), since a dispose resumed by the signal clears it for the next user.
    succeeded_ = true;
    end();
}

// Waits for the system's push token before asking for the messaging one, each with its own number
// of tries and pause. An empty token counts as none. Running out of tries gives nullopt, which
// runAttempt turns into a later retry.
QCoro::Task<std::optional<QString>> BoutiqueFcmService::fetchToken() {
    std::optional<QString> system;
    for (int i = 0; i < kSystemTokenTries && !system; ++i) {
        auto ask = messaging_->systemPushToken();
        system = co_await ask;
        if (system && system->isEmpty()) system.reset();
        if (!system) {
            auto wait = platform::sleepFor(kSystemTokenWaitMs, clock_);
            co_await wait;
        }
    }
    if (!system) co_return std::nullopt;
    for (int i = 0; i < kMessagingTokenTries; ++i) {
        std::optional<QString> token;
        try {
            auto ask = messaging_->messagingToken();
            token = co_await ask;
        } catch (const dorvik::Error& e) {
            // Only this code means that trying again may help; other errors end the fetch at once.
            if (!dorvik::hasCode(e, kApnsTokenNotSet)) throw;
        }
        if (token && !token->isEmpty()) co_return token;
        auto wait = platform::sleepFor(kMessagingTokenWaitMs, clock_);
        co_await wait;
    }
    co_return std::nullopt;
}

// Writes the registration under the token's hashed id, so saving the same token again reuses its
// document. The user's notification preferences are copied in beside it, the same fields
// syncNotificationPrefs updates later. Does nothing without a user or a shop.
void BoutiqueFcmService::saveToken(const QString& token, const QString& boutiqueId) {
    const QString uid = authUid();
    if (uid.isEmpty() || boutiqueId.isEmpty()) return;
    docdb::Map doc{{FK::boutiqueId, boutiqueId},
                   {FK::userId, uid},
                   {FK::token, token},
                   {FK::platform, fcmPlatformName()},
                   {FK::updatedAt, docdb::FieldValue::serverTimestamp()}};
    const docdb::Map prefs = sessionPrefs().toFcmFields();
    for (const QString& key : prefs.keys()) doc.insert(key, prefs.value(key));
    guardedSet(guard_, tokens().doc(fcmTokenDocumentId(token)), doc, docdb::SetOptions{true, std::nullopt});
    // dispose derives the document to remove from this.
    savedToken_ = token;
}

// An id of 0 marks a free slot, so a repeated attempt does not subscribe twice.
void BoutiqueFcmService::subscribe() {
    if (!subscriptions_[0])
        subscriptions_[0] = messaging_->onTokenRefresh([this](const QString& token) {
            // Looked up at each refresh, because the user or shop may have changed since
            // subscribing.
            const QString shop = currentShopId();
            if (!authUid().isEmpty() && !shop.isEmpty()) saveToken(token, shop);
        });
    if (!subscriptions_[1])
        subscriptions_[1] = messaging_->onForegroundMessage([this](const PushMessage& m) { onForegroundMessage(m); });
    if (!subscriptions_[2])
        subscriptions_[2] = messaging_->onMessageOpened([this](const PushMessage& m) { onMessageOpened(m); });
}

void BoutiqueFcmService::scheduleRetry() {
    // The count rises when an attempt starts: with a limit of 3, the third failure finds attempts_
    // at 3 and sets no timer.
    if (succeeded_ || attempts_ >= kMaxAttempts) return;
    retry_ = clock_.singleShot(kRetryMs, [this] {
        // Cleared before the new attempt, which may fail at once and store its own timer here.
        retry_.reset();
        if (!succeeded_ && !inFlight_)
            runInBackground(initForCurrentUser(), logBackgroundFailure(QStringLiteral("push registration")));
    });
}

// Shows a new order while the application is in front, if the user's preferences allow its source.
// Other types are ignored, and without a screen the message is dropped.
void BoutiqueFcmService::onForegroundMessage(const PushMessage& message) {
    const QString type = dataText(message.data, NotificationKeys::type);
    if (type != NotificationKeys::typeNewOrder) return;
    // Normalised before the comparison: " POS " becomes "pos". Without a source, the body's "(Site
    // web)" marker decides, and a body lacking it counts as "pos".
    QString source = dataText(message.data, NotificationKeys::source).trimmed().toLower();
    if (source.isEmpty())
        source = message.body.contains(QStringLiteral("(Site web)")) ? NotificationKeys::sourceStorefront : QStringLiteral("pos");
    if (!sessionPrefs().allowsSource(source)) return;
    const QString title =
        NotificationL10n::localizedNewOrderTitle(dataText(message.data, NotificationKeys::numeroCommande), message.title, type);
    const QString body = NotificationL10n::localizedNewOrderBody(source, message.body);
    NotificationUi* ui = notifications_.ui();
    if (ui && ui->hasScreen()) ui->success(body, title);
}

// Serves both the message that launched the application and those opened later. Both the order and
// the shop id are needed to open anything.
void BoutiqueFcmService::onMessageOpened(const PushMessage& message) {
    if (dataText(message.data, NotificationKeys::type) != NotificationKeys::typeNewOrder) return;
    const QString order = dataText(message.data, NotificationKeys::commandeId);
    const QString shop = dataText(message.data, NotificationKeys::boutiqueId);
    if (order.isEmpty() || shop.isEmpty()) return;
    runInBackground(notifications_.openOrderNotification(shop, order),
                    logBackgroundFailure(QStringLiteral("notifications: open order")));
}

QCoro::Task<void> BoutiqueFcmService::dispose() {
    // An attempt left running could save a token or subscribe after the reset below.
    if (inFlight_) {
        auto finished = qCoro(this, &BoutiqueFcmService::attemptFinished);
        co_await finished;
    }
    for (int& id : subscriptions_) {
        if (id) messaging_->unsubscribe(id);
        id = 0;
    }
    notifications_.stopRealtimeAlerts();
    succeeded_ = false;
    attempts_ = 0;
    retry_.reset();
    // Taken before savedToken_ is cleared, and passed by value because the clean-up may outlast
    // this call.
    const QString own = savedToken_.isEmpty() ? QString() : fcmTokenDocumentId(savedToken_);
    savedToken_.clear();
    runInBackground(cleanUp(own), logBackgroundFailure(QStringLiteral("push clean-up")));
}

// Removes the registration document, then the device's token, each wait bounded by kCleanUpWaitMs.
// The document goes only while a user is still signed in, so dispose has to come before the
// sign-out. An exception in the first step skips the second and is only logged.
QCoro::Task<void> BoutiqueFcmService::cleanUp(QString ownDocumentId) {
    try {
        if (!ownDocumentId.isEmpty() && !authUid().isEmpty()) {
            auto removal = tokens().doc(ownDocumentId).remove();
            auto bounded = platform::finishesWithin(std::move(removal), kCleanUpWaitMs, clock_);
            co_await bounded;
        }
        auto deletion = messaging_->deleteToken();
        auto bounded = platform::finishesWithin(std::move(deletion), kCleanUpWaitMs, clock_);
        co_await bounded;
    } catch (const std::exception& e) {
        qWarning() << "notifications: the push clean-up failed:" << e.what();
    }
}

// Copies the preferences to every registration found for the user, other devices' included, in one
// batch. A failure is logged rather than thrown, so the caller cannot tell whether the
// registrations were updated.
QCoro::Task<void> BoutiqueFcmService::syncNotificationPrefs(OrderNotificationPrefs prefs) {
    try {
        const QString uid = authUid();
        if (uid.isEmpty()) co_return;
        auto read = getQueryOfflineSafe(guard_, tokens().whereEqualTo(FK::userId, uid));
        const docdb::QuerySnapshot snap = co_await read;
        if (snap.empty()) co_return;
        docdb::WriteBatch batch = db_.batch();
        docdb::Map fields = prefs.toFcmFields();
        fields.insert(FK::updatedAt, docdb::FieldValue::serverTimestamp());
        for (const auto& doc : snap.docs()) batch.set(tokens().doc(doc.id()), fields, docdb::SetOptions{true, std::nullopt});
        auto commit = commitBatchOfflineSafe(guard_, std::move(batch), QStringLiteral("notifications: preferences"));
        co_await commit;
    } catch (const std::exception& e) {
        qWarning() << "notifications: the preferences could not reach the push registrations:" << e.what();
    }
}
