#pragma once

#include "docdb/database.h"
#include "meta/meta_facebook_oauth_page_option.h"
#include "meta/meta_facebook_oauth_start_result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AppForeground;
class MetaFunctionsCaller;
class MetaOAuthFeedback;
class MetaOAuthLauncher;
namespace platform {
class Clock;
}  // namespace platform

// The Facebook connection of a shop through the back end: the login starts there, opens in
// the system browser, and is followed on its session document until the back end offers the
// pages; the chosen page is finished there too. No token passes through the device.
class MetaFacebookOAuthService {
public:
    // The caller's page chooser: the chosen page's id, or none when the user chose none.
    using Chooser = std::function<QCoro::Task<std::optional<QString>>(QList<MetaFacebookOAuthPageOption>)>;

    MetaFacebookOAuthService(MetaFunctionsCaller& caller, docdb::Database db, MetaOAuthLauncher& launcher,
                             AppForeground& foreground, platform::Clock& clock);

    // True only when the connection was finished; every outcome is shown through feedback and
    // nothing escapes.
    QCoro::Task<bool> connectWithFacebook(QString boutiqueId, Chooser chooser, MetaOAuthFeedback& feedback);
    // The callable's errors propagate.
    QCoro::Task<MetaFacebookOAuthStartResult> startOAuth(QString boutiqueId);
    // The first snapshot with a terminal status ("success", "select_page", "select_business",
    // "error"), or none when 480 s pass first.
    QCoro::Task<std::optional<docdb::Map>> waitForSessionResult(QString state);
    static QList<MetaFacebookOAuthPageOption> pagesFromSession(const docdb::Map& session);
    static QCoro::Task<std::optional<QString>> resolvePageSelection(Chooser chooser, docdb::Map session);
    // The callable's errors propagate.
    QCoro::Task<void> finalizeSelection(QString pageId, QString state);
    // Nothing to sign out of on the device: the login lived in the browser.
    QCoro::Task<void> logoutNativeSession() { co_return; }

private:
    QCoro::Task<std::optional<docdb::Map>> connectViaBrowser(MetaFacebookOAuthStartResult start);
    static bool isPageSelectionStatus(const QString& status);

    MetaFunctionsCaller& caller_;
    docdb::Database db_;
    MetaOAuthLauncher& launcher_;
    AppForeground& foreground_;
    platform::Clock& clock_;
};
