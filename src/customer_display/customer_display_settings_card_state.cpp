/*
 * Holds what the card shows and carries out its changes. Each attempted write is followed by a
 * fresh load() and changed(), so the members mirror the stored files and not what was asked for.
 * The pairing actions are coroutines that may outlive the card; they share busy_, which refuses a
 * second one while the first still waits on the service. The code itself is empty until
 * refreshCode() has run.
 */
#include "customer_display/customer_display_settings_card_state.h"

#include "customer_display/customer_display_screen_files.h"
#include "customer_display/customer_display_session_service.h"
#include "customer_display/customer_display_settings.h"
#include "customer_display/customer_display_settings_keys.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcCard, "dorvik.customer_display.card")
namespace DSK = CustomerDisplaySettingsKeys;
}  // namespace

CustomerDisplaySettingsCardState::CustomerDisplaySettingsCardState(platform::DorvikSharedStorage storage,
                                                                   std::shared_ptr<CustomerDisplaySessionService> pairing,
                                                                   std::optional<Boutique> shop, QObject* parent)
    : QObject(parent), storage_(std::move(storage)), pairing_(std::move(pairing)), shop_(std::move(shop)) {
    load();
}

void CustomerDisplaySettingsCardState::load() {
    const CustomerDisplaySettings settings = CustomerDisplaySettings::load(storage_);
    welcome_ = settings.welcomeMessage;
    showPrices_ = settings.showPrices;
    // Comes from the launch preference's own file, the one setAutoOpen() writes; autoOpenOnStartup
    // of the loaded settings is not used here.
    autoOpen_ = CustomerDisplayScreenFiles::launchOnStartup(storage_);
}

bool CustomerDisplaySettingsCardState::writeSetting(const QString& key, const docdb::Value& value) {
    try {
        // The keys this card does not own (the thank-you's duration, a companion's) stay as read.
        docdb::Map settings;
        const platform::SharedJsonRead read = storage_.readJson(DSK::file);
        // In any other state the map stays empty, and the write then makes a file with this one
        // option.
        if (read.state == platform::SharedJsonRead::State::object) settings = read.object;
        settings.remove(platform::DorvikSharedStorage::schemaVersionKey);
        settings.insert(key, value);
        storage_.writeJson(DSK::file, settings);
    } catch (const std::exception& e) {
        qCWarning(lcCard) << "display settings not written:" << e.what();
        // Puts the members back to what is stored, and the signal lets a switch already moved by
        // the user return to its place.
        load();
        emit changed();
        return false;
    }
    load();
    emit changed();
    return true;
}

bool CustomerDisplaySettingsCardState::setWelcome(const QString& text) {
    const QString trimmed = text.trimmed();
    // Text that differs from the shown one by outer spaces only counts as unchanged: success, with
    // no write and no signal.
    if (trimmed == welcome_) return true;
    return writeSetting(DSK::welcomeMessage, trimmed);
}

bool CustomerDisplaySettingsCardState::setShowPrices(bool on) { return writeSetting(DSK::showPrices, on); }

bool CustomerDisplaySettingsCardState::setAutoOpen(bool on) {
    try {
        CustomerDisplayScreenFiles::setLaunchOnStartup(storage_, on);
    } catch (const std::exception& e) {
        qCWarning(lcCard) << "launch preference not written:" << e.what();
        load();
        emit changed();
        return false;
    }
    load();
    emit changed();
    return true;
}

QCoro::Task<void> CustomerDisplaySettingsCardState::refreshCode() {
    if (!pairing_ || !shop_) co_return;
    // The card may be destroyed while the call below waits. The guarded pointer then turns null,
    // and the local copy of the shared pointer keeps the service alive until the call is over.
    QPointer<CustomerDisplaySettingsCardState> self(this);
    const auto pairing = pairing_;
    const QString shopId = shop_->id;
    std::optional<QString> code;
    try {
        auto reading = pairing->currentPairingCode(shopId);
        code = co_await reading;
    } catch (const std::exception& e) {
        qCWarning(lcCard) << "pairing code not read:" << e.what();
    }
    // From here on members are touched, so a destroyed card must leave first. After a failed read
    // the code is none, which clears the one shown before instead of leaving a doubtful one.
    if (!self) co_return;
    code_ = code;
    emit changed();
}

QCoro::Task<bool> CustomerDisplaySettingsCardState::disconnectRemote() {
    if (!pairing_ || !shop_ || busy_) co_return false;
    QPointer<CustomerDisplaySettingsCardState> self(this);
    const auto pairing = pairing_;
    // Set before the first wait, so that a second click finds it and gets false at once, without a
    // toast.
    busy_ = true;
    emit changed();
    bool ok = true;
    try {
        auto revoking = pairing->disconnectRemoteDisplays(*shop_);
        co_await revoking;
    } catch (const std::exception& e) {
        qCWarning(lcCard) << "remote displays not disconnected:" << e.what();
        ok = false;
    }
    // The back end's outcome still goes to the caller when the card is gone, but without signals.
    if (!self) co_return ok;
    busy_ = false;
    emit changed();
    emit toast(ok, ok ? QStringLiteral("customer_display_disconnected_done") : QStringLiteral("error_occurred"));
    co_return ok;
}

QCoro::Task<bool> CustomerDisplaySettingsCardState::newCode() {
    if (!pairing_ || !shop_ || busy_) co_return false;
    QPointer<CustomerDisplaySettingsCardState> self(this);
    const auto pairing = pairing_;
    // Copied because the shop is needed again after the first wait, when the card and its shop_
    // may no longer exist.
    const Boutique shop = *shop_;
    busy_ = true;
    emit changed();
    bool ok = true;
    try {
        auto renewing = pairing->renewPairingCode(shop);
        co_await renewing;
        // The shop is drawn its new code now rather than at its next sale, so it can be given.
        auto session = pairing->ensureSession(shop);
        co_await session;
    } catch (const std::exception& e) {
        qCWarning(lcCard) << "pairing code not renewed:" << e.what();
        ok = false;
    }
    if (!self) co_return ok;
    // No changed() here: refreshCode() emits it once the code is read, so the end of the busy
    // state and the code appear together.
    busy_ = false;
    if (!ok) emit toast(false, QStringLiteral("error_occurred"));
    // Also done after a failure, as the old code may be ended already when drawing the new one
    // fails. refreshCode() checks for itself that the card still exists, and no member is used
    // after it.
    auto refreshing = refreshCode();
    co_await refreshing;
    co_return ok;
}
