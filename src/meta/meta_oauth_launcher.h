#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace platform {
class BrowserLauncher;
}  // namespace platform

// Opens the Meta login address in the system browser, never inside the application.
class MetaOAuthLauncher {
public:
    explicit MetaOAuthLauncher(platform::BrowserLauncher& browser) : browser_(browser) {}
    // Throws MetaClientError when the address is not an http(s) one or the desktop does not open it.
    QCoro::Task<void> openInBrowser(QString url) const;

private:
    platform::BrowserLauncher& browser_;
};
