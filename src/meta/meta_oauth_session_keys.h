#pragma once

#include "foundation/collections.h"

#include <QString>

// A Facebook login session: "meta_facebook_oauth_sessions/<state>", written by the back end,
// read by the user who started it. It never holds a token.
namespace MetaOAuthSessionKeys {
inline const QString& collection = Collections::metaFacebookOauthSessions;
inline const QString uid = QStringLiteral("uid");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString status = QStringLiteral("status");
inline const QString error = QStringLiteral("error");
inline const QString pages = QStringLiteral("pages");
inline const QString businesses = QStringLiteral("businesses");
inline const QString createdAt = QStringLiteral("created_at");
// A page map, in "pages" and in each business's "pages".
inline const QString pageId = QStringLiteral("id");
inline const QString pageName = QStringLiteral("name");

inline const QString pending = QStringLiteral("pending");
inline const QString success = QStringLiteral("success");
inline const QString selectPage = QStringLiteral("select_page");
inline const QString selectBusiness = QStringLiteral("select_business");
inline const QString errorStatus = QStringLiteral("error");
inline const QString noPagesFound = QStringLiteral("no_pages_found");
}  // namespace MetaOAuthSessionKeys

// The login's user token and the page tokens it found, waiting for the page choice:
// "meta_facebook_user_tokens/<state>", the server's alone.
namespace MetaUserTokenKeys {
inline const QString& collection = Collections::metaFacebookUserTokens;
inline const QString uid = QStringLiteral("uid");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString userToken = QStringLiteral("user_token");
inline const QString pageTokens = QStringLiteral("page_tokens");  // page id → its token
inline const QString createdAt = QStringLiteral("created_at");
}  // namespace MetaUserTokenKeys
