#pragma once

#include "backend/backend_handlers.h"
#include "backend/http_listener.h"

#include <optional>

namespace backend {

// The Meta callables, each for a caller of the shop's enterprise who may manage its social
// networks (a user bound to a shop: that shop only), "permission-denied" otherwise.
// "startMetaFacebookOAuth" {"boutiqueId"}: a login session and its address ({} when this
// deployment has no Meta login); "finalizeMetaFacebookOAuth" {"state", "pageId"}: the chosen
// page and its tokens into the shop's social settings; "clearMetaFacebookConnection".
QCoro::Task<ApiAnswer> startMetaFacebookOAuth(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);
QCoro::Task<ApiAnswer> finalizeMetaFacebookOAuth(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);
QCoro::Task<ApiAnswer> clearMetaFacebookConnection(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);
// "metaTestPageAccess" {"boutiqueId", "pageId"} and "metaPublishCarousel" {"boutiqueId",
// "pageId", "message", "link", "slides"}: a carousel outcome record.
QCoro::Task<ApiAnswer> metaTestPageAccess(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);
QCoro::Task<ApiAnswer> metaPublishCarousel(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);
// "metaInstagramDiscover", "metaInstagramTest" {"boutiqueId"} and "metaInstagramPublish"
// {"boutiqueId", "caption", "imageUrl"}: Instagram outcome records.
QCoro::Task<ApiAnswer> metaInstagramDiscover(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);
QCoro::Task<ApiAnswer> metaInstagramTest(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);
QCoro::Task<ApiAnswer> metaInstagramPublish(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);
// "metaFetchPageInfo" {"boutiqueId", "pageId"}: {"status", "body"} of the Graph API's answer to
// the page's information (status 0 when Facebook did not answer), or an outcome record when no
// request could be made.
QCoro::Task<ApiAnswer> metaFetchPageInfo(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);
// The Meta callable of that name, none for another name.
std::optional<QCoro::Task<ApiAnswer>> metaCallable(const QString& name, std::shared_ptr<BackendContext> ctx, Caller caller,
                                                   docdb::Map request);

// GET "/api/meta/oauth/callback?code&state": where the Meta login returns in the browser. It
// trades the code, finds the pages and writes the session's outcome; the page the browser
// shows says only to go back to the application.
void registerMetaOAuthCallback(HttpListener& http, std::shared_ptr<BackendContext> ctx);

namespace MetaOAuth {
inline const QString callbackPath = QStringLiteral("/api/meta/oauth/callback");
inline constexpr qint64 kSessionLifeMs = 15 * 60 * 1000;
}  // namespace MetaOAuth

}  // namespace backend
