#pragma once

#include <QString>

// The back end's Meta callables, their request fields and the fields of their outcome records.
namespace MetaCallableKeys {
inline const QString startOAuth = QStringLiteral("startMetaFacebookOAuth");
inline const QString finalizeOAuth = QStringLiteral("finalizeMetaFacebookOAuth");
inline const QString testPageAccess = QStringLiteral("metaTestPageAccess");
inline const QString publishCarousel = QStringLiteral("metaPublishCarousel");
inline const QString instagramDiscover = QStringLiteral("metaInstagramDiscover");
inline const QString instagramTest = QStringLiteral("metaInstagramTest");
inline const QString instagramPublish = QStringLiteral("metaInstagramPublish");
// {"boutiqueId", "pageId"}: the page's Graph status and body, or an outcome record when no
// request could be made.
inline const QString fetchPageInfo = QStringLiteral("metaFetchPageInfo");

// Requests.
inline const QString boutiqueId = QStringLiteral("boutiqueId");
inline const QString state = QStringLiteral("state");
inline const QString authUrl = QStringLiteral("authUrl");
inline const QString pageId = QStringLiteral("pageId");
inline const QString message = QStringLiteral("message");
inline const QString link = QStringLiteral("link");
inline const QString slides = QStringLiteral("slides");
inline const QString caption = QStringLiteral("caption");
inline const QString imageUrl = QStringLiteral("imageUrl");
// A slide's fields.
inline const QString slideLink = QStringLiteral("link");
inline const QString slidePicture = QStringLiteral("picture");
inline const QString slideName = QStringLiteral("name");
inline const QString slideDescription = QStringLiteral("description");

// A refusal's details: {"reason": "meta_not_configured"} when the installation has no Meta app
// or Graph host of its own.
inline const QString reason = QStringLiteral("reason");
inline const QString notConfigured = QStringLiteral("meta_not_configured");

// Outcome records.
inline const QString ok = QStringLiteral("ok");
inline const QString messageKey = QStringLiteral("messageKey");
inline const QString postId = QStringLiteral("postId");
inline const QString mediaId = QStringLiteral("mediaId");
inline const QString username = QStringLiteral("username");
inline const QString accountId = QStringLiteral("accountId");
inline const QString rawError = QStringLiteral("rawError");
inline const QString params = QStringLiteral("params");
// The Graph API's answer relayed (0: Facebook did not answer).
inline const QString status = QStringLiteral("status");
inline const QString body = QStringLiteral("body");
}  // namespace MetaCallableKeys
