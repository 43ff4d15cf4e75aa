/*
 * Gives access to one settings document per shop, keyed by the shop id, with conversion left to
 * SocialCommerceSettings. get() reads it once, watch() follows it, and both turn a missing
 * document into the defaults. save() writes a merge, while clearing the Facebook connection goes
 * through a remote call instead of a document write. Every operation deals with an empty id before
 * it builds a document reference or makes a call.
 */
#include "social/social_commerce_settings_service.h"

#include "foundation/offline_safe.h"
#include "session/callable_functions.h"
#include "social/social_commerce_settings_keys.h"

SocialCommerceSettingsService::SocialCommerceSettingsService(docdb::Database db, WriteGuardService& guard,
                                                             CallableFunctions& callable)
    : db_(std::move(db)), guard_(guard), callable_(callable) {}

docdb::DocumentReference SocialCommerceSettingsService::document(const QString& boutiqueId) const {
    return db_.collection(SocialCommerceSettingsKeys::collection).doc(boutiqueId);
}

QCoro::Task<SocialCommerceSettings> SocialCommerceSettingsService::get(QString boutiqueId) const {
    if (boutiqueId.isEmpty()) co_return SocialCommerceSettings::defaults();
    auto reading = getDocOfflineSafe(guard_, document(boutiqueId));
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists()) co_return SocialCommerceSettings::defaults();
    co_return SocialCommerceSettings::fromFirestore(snap.data());
}

docdb::ListenerRegistration SocialCommerceSettingsService::watch(
    const QString& boutiqueId, std::function<void(const SocialCommerceSettings&)> onNext,
    std::function<void(const QString& error)> onError) const {
    if (boutiqueId.isEmpty()) {
        // Runs before watch() returns, so the caller must be ready for onNext before it has the
        // registration in hand; the one returned here is default-constructed.
        onNext(SocialCommerceSettings::defaults());
        return {};
    }
    // The callbacks are captured by copy and this is not captured, so the listener does not use
    // the service object; whatever the callbacks refer to must live as long as they can be called.
    return document(boutiqueId).addSnapshotListener(
        [onNext, onError](const docdb::DocumentSnapshot& snap) {
            // onNext runs inside the try block, so a std::exception thrown by the caller's own
            // handler also ends up in onError, not just a failed conversion.
            try {
                onNext(snap.exists() ? SocialCommerceSettings::fromFirestore(snap.data()) : SocialCommerceSettings::defaults());
            } catch (const std::exception& e) {
                if (onError) onError(QString::fromUtf8(e.what()));
            }
        },
        [onError](const docdb::Error& e) {
            if (onError) onError(e.message());
        });
}

void SocialCommerceSettingsService::save(const QString& boutiqueId, const SocialCommerceSettings& settings) const {
    if (boutiqueId.isEmpty()) return;
    // The true asks for a merge, which toFirestore() relies on: the keys it omits keep their
    // stored values.
    guardedSet(guard_, document(boutiqueId), settings.toFirestore(), docdb::SetOptions{true, std::nullopt});
}

QCoro::Task<void> SocialCommerceSettingsService::clearFacebookConnection(QString boutiqueId) const {
    if (boutiqueId.isEmpty()) co_return;
    auto calling = callable_.call(SocialCommerceSettingsKeys::clearConnectionCallable,
                                  docdb::Map{{QStringLiteral("boutiqueId"), boutiqueId}});
    co_await calling;
}
