#pragma once

#include <QString>

namespace platform::Setting {
// The Meta Graph API's host ("https://…"), whose versioned address a shop's WhatsApp settings keep.
inline const QString metaGraphApiHost = QStringLiteral("meta/graph_api_host");
// The Facebook login, read by the back end only: the login dialog's host ("https://…"), the
// Meta app's id and secret (never logged), and the back end's public address ("https://…")
// to which the login returns, "/api/meta/oauth/callback" under it. Empty: no login is offered.
inline const QString metaLoginDialogHost = QStringLiteral("meta/login_dialog_host");
inline const QString metaAppId = QStringLiteral("meta/app_id");
inline const QString metaAppSecret = QStringLiteral("meta/app_secret");
inline const QString metaOAuthRedirectBase = QStringLiteral("meta/oauth_redirect_base");
}  // namespace platform::Setting
