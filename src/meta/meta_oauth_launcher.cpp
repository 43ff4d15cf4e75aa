#include "meta/meta_oauth_launcher.h"

#include "foundation/app_translations.h"
#include "meta/meta_client_error.h"
#include "platform/browser_launcher.h"

#include <QUrl>

QCoro::Task<void> MetaOAuthLauncher::openInBrowser(QString url) const {
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    // Only a web address goes to the browser: a file or program link from a faulty answer does not.
    const QString scheme = address.scheme().toLower();
    const bool web = address.isValid() && !address.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    if (!web || !browser_.open(address)) throw MetaClientError(T("meta_facebook_oauth_launch_failed"));
    co_return;
}
