/*
 * Keeps the account page's data and carries out its changes, with no widgets involved. The user is
 * held in user_, which reload() fills; a change to it emits changed(), on which a page can draw
 * itself again. reload() has to succeed once before the name or the notification choices can be
 * saved, since both need user_. Saves answer with an Outcome, where an empty message means that
 * there is nothing to show.
 */
#include "profile/profil_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "platform/auth_service.h"
#include "platform/key_value_store.h"
#include "roles/permission_labels.h"
#include "session/session_user_source.h"
#include "session/utilisateur_keys.h"

#include <QPointer>

namespace UK = UtilisateurKeys;

namespace {

// The account service's refusal as the tables tell it.
QString authText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        if (dorvik::hasCode(e, platform::AuthCode::WrongPassword) || dorvik::hasCode(e, platform::AuthCode::InvalidCredential))
            return ::tr(QStringLiteral("incorrect_password"));
        if (dorvik::hasCode(e, platform::AuthCode::WeakPassword)) return ::tr(QStringLiteral("password_too_weak"));
        if (dorvik::hasCode(e, dorvik::Code::Unavailable) || dorvik::hasCode(e, dorvik::Code::DeadlineExceeded))
            return ::tr(QStringLiteral("network_error"));
        return AppTranslations::tr(e.translationKey());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}
// Made outside the coroutines: this compiler cannot build a string literal inside a braced
// co_return.
ProfilPageState::Outcome outcome(bool ok, const QString& message, const char* titleKey, bool clear = false) {
    return ProfilPageState::Outcome{ok, message, AppTranslations::tr(QString::fromLatin1(titleKey)), clear};
}
QString text(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }
}  // namespace

ProfilPageState::ProfilPageState(ProfilPageSources sources, QObject* parent) : QObject(parent), sources_(std::move(sources)) {}

QString ProfilPageState::initial(const QString& name) {
    // Two spaces and "ada" give "A"; a name of spaces alone gives "?".
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t.left(1).toUpper();
}

QString ProfilPageState::roleLine(const std::optional<QString>& role) {
    return role && !role->isEmpty() ? PermissionLabels::role(*role) : QString();
}

QString ProfilPageState::passwordFieldError(const QString& value) {
    // Blankness is judged on the trimmed text but length on the text as typed: six spaces count as
    // missing, while a space followed by five letters is six characters long and passes.
    if (value.trimmed().isEmpty()) return ::tr(QStringLiteral("field_required"));
    if (value.size() < platform::AuthService::passwordMinLength) return ::tr(QStringLiteral("error_password_min_length"));
    return {};
}

QString ProfilPageState::nameFieldError(const QString& value) {
    return value.trimmed().isEmpty() ? ::tr(QStringLiteral("field_required")) : QString();
}

void ProfilPageState::select(int entry) {
    // Choosing the current entry again emits nothing, so listeners do not redraw for it.
    if (entry == printReport || entry == sendSmsReport || entry == selected_) return;
    selected_ = entry;
    emit changed();
}

bool ProfilPageState::frenchSelected() const { return AppTranslations::locale().startsWith(QStringLiteral("fr")); }

QCoro::Task<void> ProfilPageState::reload() {
    QPointer<ProfilPageState> self(this);
    const std::optional<Utilisateur> signedIn = sources_.session.user();
    std::optional<Utilisateur> read;
    if (signedIn && !signedIn->id.isEmpty()) {
        try {
            const docdb::DocumentSnapshot doc = co_await getDocOfflineSafe(sources_.guard, Utilisateur::find(sources_.db, signedIn->id));
            if (doc.exists()) read = Utilisateur::fromJson(doc.id(), doc.data());
        } catch (const std::exception&) {
            // shown as the account not found, with its retry
        }
    }
    // The object may have been destroyed while the read was pending; no member may be touched
    // before this check.
    if (!self) co_return;
    // A failed read replaces nothing: a user already loaded stays, with the ready state, and
    // notFound is set only if none was ever read. So ready implies that user_ has a value.
    if (read) {
        user_ = std::move(read);
        load_ = Load::ready;
    } else if (!user_) {
        load_ = Load::notFound;
    }
    emit changed();
}

ProfilPageState::Outcome ProfilPageState::saveName(const QString& nom) {
    if (!user_ || !nameFieldError(nom).isEmpty()) return {};
    // Not awaited: the outcome below reports success as soon as the write is started, and a later
    // failure goes only to the logging handler.
    runInBackground(user_->update(sources_.db, sources_.guard, docdb::Map{{UK::nom, nom}}), logBackgroundFailure(QStringLiteral("profile name")));
    user_->nom = nom;
    runInBackground(reload());
    emit changed();
    return {true, T(QStringLiteral("user_info_updated")), T(QStringLiteral("operation_successful"))};
}

QCoro::Task<ProfilPageState::Outcome> ProfilPageState::changePassword(QString current, QString newPassword, QString confirmation) {
    if (current.trimmed().isEmpty() || !passwordFieldError(newPassword).isEmpty() || !passwordFieldError(confirmation).isEmpty())
        co_return Outcome{};
    // Only this refusal asks for the fields to be cleared; the other failures leave the typed text
    // standing.
    if (newPassword != confirmation) co_return outcome(false, text("passwords_do_not_match"), "invalid_password", true);
    try {
        const std::optional<platform::AuthUser> account = sources_.auth.currentUser();
        if (!account || account->email.isEmpty())
            throw platform::AuthError(QString::fromLatin1(platform::AuthCode::NoCurrentUser), QString::fromLatin1("no signed-in account with an e-mail"));
        // Has to come first: a wrong current password throws here, and the new one is then not
        // sent.
        co_await sources_.auth.reauthenticate(current);
        co_await sources_.auth.updatePassword(newPassword);
    } catch (...) {
        co_return outcome(false, authText(std::current_exception()), "error_exclamation");
    }
    co_return outcome(true, text("user_info_updated"), "operation_successful");
}

QCoro::Task<ProfilPageState::Outcome> ProfilPageState::savePrefs(OrderNotificationPrefs prefs) {
    if (!user_ || user_->id.isEmpty()) co_return Outcome{};
    QPointer<ProfilPageState> self(this);
    // The write runs on this copy, kept in the coroutine, since user_ can be replaced by a reload
    // while it waits.
    const Utilisateur before = *user_;
    user_->notificationPrefs = prefs;
    emit changed();
    QString error;
    // Built apart from the co_await: a braced list held across a suspension does not compile here.
    docdb::Map change;
    change.insert(UK::notificationPrefs, prefs.toJson());
    try {
        co_await before.update(sources_.db, sources_.guard, change);
        if (sources_.syncNotificationPrefs) co_await sources_.syncNotificationPrefs(prefs);
        if (sources_.refreshLocalUser) co_await sources_.refreshLocalUser();
    } catch (const dorvik::Error& e) {
        error = AppTranslations::tr(e.translationKey());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self) co_return Outcome{};
    // Runs after a failure too: the stored choices then replace the ones set early above, if the
    // document can be read.
    co_await reload();
    if (!error.isEmpty()) co_return outcome(false, error, "error");
    co_return outcome(true, text("account_notifications_saved"), "success");
}

ProfilPageState::Outcome ProfilPageState::changeLanguage(const QString& locale) {
    // The locale comes first, so that listeners of changed() and the two texts returned below use
    // the new language.
    AppTranslations::setLocale(locale);
    sources_.store.write(LocalKeys::locale, locale);
    emit changed();
    return {true, T(QStringLiteral("language_changed")), T(QStringLiteral("success"))};
}
