/*
 * Connects a shop's Facebook page through a login in the browser. The back end hands out a state
 * and a login address; the state is also the id of the session document that a listener follows
 * until the login reaches a final status or the time runs out. The pages found in that session go
 * to the caller's chooser, and the back end is called once more with the chosen page and the same
 * state. connectWithFacebook runs these steps in order and turns the failures it catches into a
 * message and false, while the smaller methods let exceptions through.
 */
#include "meta/meta_facebook_oauth_service.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "meta/app_foreground.h"
#include "meta/meta_callable_keys.h"
#include "meta/meta_client_error.h"
#include "meta/meta_functions_caller.h"
#include "meta/meta_oauth_feedback.h"
#include "meta/meta_oauth_launcher.h"
#include "meta/meta_oauth_session_keys.h"
#include "meta/wait_until_app_resumed.h"
#include "platform/wait_latch.h"
#include "session/callable_functions.h"

#include <QCoro/QCoroSignal>
#include <QSet>

namespace {
namespace MoK = MetaOAuthSessionKeys;

// A value without a text form becomes an empty string, so callers need only test isEmpty().
QString metaOAuthText(const docdb::Map& m, const QString& key) { return records::textForm(m.value(key)).value_or(QString()); }

bool metaOAuthTerminal(const QString& status) {
    return status == MoK::success || status == MoK::selectPage || status == MoK::selectBusiness || status == MoK::errorStatus;
}
}  // namespace

MetaFacebookOAuthPageOption MetaFacebookOAuthPageOption::fromMap(const docdb::Map& page) {
    MetaFacebookOAuthPageOption o;
    o.id = metaOAuthText(page, MoK::pageId);
    const std::optional<QString> name = records::textForm(page.value(MoK::pageName));
    o.name = name ? *name : o.id;
    return o;
}

MetaFacebookOAuthStartResult MetaFacebookOAuthStartResult::fromMap(const docdb::Map& result) {
    return {metaOAuthText(result, MetaCallableKeys::state), metaOAuthText(result, MetaCallableKeys::authUrl)};
}

MetaFacebookOAuthService::MetaFacebookOAuthService(MetaFunctionsCaller& caller, docdb::Database db, MetaOAuthLauncher& launcher,
                                                   AppForeground& foreground, platform::Clock& clock)
    : caller_(caller), db_(std::move(db)), launcher_(launcher), foreground_(foreground), clock_(clock) {}

QCoro::Task<MetaFacebookOAuthStartResult> MetaFacebookOAuthService::startOAuth(QString boutiqueId) {
    auto calling = caller_.call(MetaCallableKeys::startOAuth, docdb::Map{{MetaCallableKeys::boutiqueId, boutiqueId}});
    const docdb::Map result = co_await calling;
    co_return MetaFacebookOAuthStartResult::fromMap(result);
}

QCoro::Task<void> MetaFacebookOAuthService::finalizeSelection(QString pageId, QString state) {
    docdb::Map request;
    request.insert(MetaCallableKeys::state, state);
    request.insert(MetaCallableKeys::pageId, pageId);
    auto calling = caller_.call(MetaCallableKeys::finalizeOAuth, request);
    co_await calling;
}

bool MetaFacebookOAuthService::isPageSelectionStatus(const QString& status) {
    return status == MoK::selectPage || status == MoK::selectBusiness;
}

QCoro::Task<std::optional<docdb::Map>> MetaFacebookOAuthService::waitForSessionResult(QString state) {
    auto latch = std::make_shared<platform::WaitLatch>();
    auto result = std::make_shared<std::optional<docdb::Map>>();
    auto registration = std::make_shared<docdb::ListenerRegistration>();
    // One finishing step for the snapshot and the timer: whichever comes first wins.
    auto finish = [latch, result, registration](std::optional<docdb::Map> value) {
        // A late call returns before it can overwrite the result: a snapshot that comes after the
        // timeout changes nothing.
        if (latch->done) return;
        *result = std::move(value);
        registration->remove();
        // This comes last because it may resume the waiting coroutine, which then reads *result.
        latch->finish(result->has_value());
    };
    std::unique_ptr<platform::Timer> timer = clock_.singleShot(MetaOAuthWaits::kLimitMs, [finish] { finish(std::nullopt); });
    // A state that is no document id (a faulty answer) is never followed: the wait ends by its timer.
    if (!state.isEmpty() && !state.contains(QLatin1Char('/'))) {
        *registration = db_.collection(MoK::collection).doc(state).addSnapshotListener([finish](const docdb::DocumentSnapshot& snap) {
            if (!snap.exists()) return;
            const docdb::Map data = snap.data();
            if (metaOAuthTerminal(metaOAuthText(data, MoK::status))) finish(data);
        });
        // The listener may have run before addSnapshotListener returned; finish then removed a
        // still empty registration, so the real one is removed here.
        if (latch->done) registration->remove();
    }
    // Awaiting a latch that is already done would miss its signal and never resume.
    if (!latch->done) co_await qCoro(latch.get(), &platform::WaitLatch::fired);
    timer->cancel();
    co_return *result;
}

QList<MetaFacebookOAuthPageOption> MetaFacebookOAuthService::pagesFromSession(const docdb::Map& session) {
    QList<MetaFacebookOAuthPageOption> out;
    const docdb::Value pages = session.value(MoK::pages);
    if (pages.isArray()) {
        for (const docdb::Value& p : pages.toArray()) {
            if (!p.isMap()) continue;
            MetaFacebookOAuthPageOption o = MetaFacebookOAuthPageOption::fromMap(p.toMap());
            if (!o.id.isEmpty()) out.push_back(std::move(o));
        }
        // Usable pages at the top level win; the businesses are searched only when there are none.
        if (!out.isEmpty()) return out;
    }
    const docdb::Value businesses = session.value(MoK::businesses);
    if (!businesses.isArray()) return out;
    QSet<QString> seen;
    for (const docdb::Value& b : businesses.toArray()) {
        if (!b.isMap()) continue;
        const docdb::Value inner = b.toMap().value(MoK::pages);
        if (!inner.isArray()) continue;
        for (const docdb::Value& p : inner.toArray()) {
            if (!p.isMap()) continue;
            MetaFacebookOAuthPageOption o = MetaFacebookOAuthPageOption::fromMap(p.toMap());
            // A page may be listed under several businesses: pages 1 and 2 in the first and 2 and
            // 3 in the second give 1, 2, 3, and page 2 keeps the name from the first.
            if (o.id.isEmpty() || seen.contains(o.id)) continue;
            seen.insert(o.id);
            out.push_back(std::move(o));
        }
    }
    return out;
}

QCoro::Task<std::optional<QString>> MetaFacebookOAuthService::resolvePageSelection(Chooser chooser, docdb::Map session) {
    if (!isPageSelectionStatus(metaOAuthText(session, MoK::status))) co_return std::nullopt;
    const QList<MetaFacebookOAuthPageOption> pages = pagesFromSession(session);
    if (pages.isEmpty()) co_return std::nullopt;
    auto choosing = chooser(pages);
    std::optional<QString> chosen = co_await choosing;
    co_return chosen;
}

// A QCoro task runs at once up to its first suspension, so calling waitForSessionResult sets the
// timer and the listener before the browser opens. The time limit therefore includes the time the
// user spends in the browser.
QCoro::Task<std::optional<docdb::Map>> MetaFacebookOAuthService::connectViaBrowser(MetaFacebookOAuthStartResult start) {
    // The listener first: the user may finish the login before the browser call returns.
    QCoro::Task<std::optional<docdb::Map>> session = waitForSessionResult(start.state);
    try {
        auto opening = launcher_.openInBrowser(start.authUrl);
        co_await opening;
    } catch (...) {
        throw MetaClientError(T("meta_facebook_oauth_launch_failed"));
    }
    auto resuming = waitUntilAppResumed(foreground_, clock_);
    co_await resuming;
    // A result that arrived before the app resumed is kept in the task, so waiting in this order
    // does not lose it.
    std::optional<docdb::Map> result = co_await session;
    co_return result;
}

// True only after finalizeSelection has completed. The feedback is used until the end of the flow,
// so the caller must keep it alive; the sheet state holds a shared pointer for that.
QCoro::Task<bool> MetaFacebookOAuthService::connectWithFacebook(QString boutiqueId, Chooser chooser, MetaOAuthFeedback& feedback) {
    const QString title = T("error");
    bool waitShown = false;
    auto closeWait = [&] {
        // Does nothing unless the wait is shown, so a catch block can call this without knowing
        // how far the flow got.
        if (waitShown) feedback.closeWait();
        waitShown = false;
    };
    try {
        auto starting = startOAuth(boutiqueId);
        const MetaFacebookOAuthStartResult start = co_await starting;
        // An installation without a Meta app of its own answers nothing at all.
        if (start.state.isEmpty() && start.authUrl.isEmpty()) throw MetaClientError(T("meta_facebook_oauth_not_configured"), true);
        // Just one of the two is missing here: a state "s1" without an address gives nothing to
        // open, and an address without a state gives no session to follow.
        if (start.state.isEmpty() || start.authUrl.isEmpty()) throw MetaClientError(T("meta_facebook_oauth_start_failed"));
        auto following = connectViaBrowser(start);
        const std::optional<docdb::Map> session = co_await following;
        if (!session) {
            feedback.showError(T("meta_facebook_oauth_timeout"), title);
            co_return false;
        }
        const QString status = metaOAuthText(*session, MoK::status);
        if (status == MoK::errorStatus) {
            const QString error = metaOAuthText(*session, MoK::error);
            // The known code gets its own text, an empty error the general one, and anything else
            // is shown as received.
            const QString message = error == MoK::noPagesFound ? T("meta_facebook_oauth_no_pages")
                                    : error.isEmpty()          ? T("meta_facebook_oauth_failed")
                                                               : error;
            feedback.showError(message, title);
            co_return false;
        }
        // Only the finalize call connects a page; a session's own "success" does not.
        if (!isPageSelectionStatus(status)) {
            feedback.showError(T("meta_facebook_oauth_failed"), title);
            co_return false;
        }
        // Asked before the chooser, so that an empty list is reported and not taken for a choice
        // the user declined.
        if (pagesFromSession(*session).isEmpty()) {
            feedback.showError(T("meta_facebook_oauth_no_pages"), title);
            co_return false;
        }
        auto choosing = resolvePageSelection(chooser, *session);
        const std::optional<QString> pageId = co_await choosing;
        // Closing the chooser is the user's own decision, so it ends the flow without a message.
        if (!pageId || pageId->isEmpty()) co_return false;
        // The wait covers the finalize call alone; raised earlier, it would still be up while the
        // user chooses a page.
        feedback.showWait();
        waitShown = true;
        auto finishing = finalizeSelection(*pageId, start.state);
        co_await finishing;
        closeWait();
        feedback.showSuccess(T("meta_facebook_oauth_success"), T("success"));
        co_return true;
    } catch (const CallableError& e) {
        closeWait();
        const bool unset = metaNotConfigured(std::current_exception());
        // A missing configuration takes precedence even when the back end sent a message; the
        // general text is used only when that message is empty.
        feedback.showError(unset ? T("meta_facebook_oauth_not_configured") : e.message().isEmpty() ? T("meta_facebook_oauth_failed") : e.message(),
                           title);
    } catch (const CallableTransportError& e) {
        closeWait();
        feedback.showError(e.message().isEmpty() ? T("meta_facebook_oauth_failed") : e.message(), title);
    } catch (const MetaClientError& e) {
        closeWait();
        feedback.showError(e.message(), title);
    } catch (const std::exception& e) {
        closeWait();
        feedback.showError(QString::fromUtf8(e.what()), title);
    }
    // Reached only after a caught failure, whose message has already been shown.
    co_return false;
}
