#pragma once

#include "docdb/value.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace backend {

// The Meta Graph API (v18.0), from the back end only: every token travels in the
// "Authorization: Bearer" header, never in an address, a body, a log line or an error text.
class MetaGraphService {
public:
    using Query = QList<std::pair<QString, QString>>;
    struct Reply {
        int status = 0;  // 0: no reply
        QByteArray body;
        docdb::Map json;  // the body when it is a JSON object
        bool ok() const { return status == 200; }
    };

    // base: the API's versioned root ("<host>/v18.0").
    MetaGraphService(QString base, platform::HttpClient& http) : base_(std::move(base)), http_(http) {}
    // None when the host is unset, or neither HTTPS nor on this machine.
    static std::optional<QString> baseFromSettings(const platform::DeploymentSettings& settings);

    QCoro::Task<Reply> get(QString path, Query query, QString token);
    QCoro::Task<Reply> postJson(QString path, docdb::Map body, QString token);
    // A form body without a token (the login's code exchange).
    QCoro::Task<Reply> postForm(QString path, Query form);

    // The one error text rule: "message (code N)", either alone, none for an error map with
    // neither; otherwise the raw body, cut at 180 characters and "…".
    static std::optional<QString> errorText(const QByteArray& body);
    // The text with every secret replaced, so no echoed token leaves the back end.
    static QString scrubbed(QString text, const QStringList& secrets);

    // The first of: the page's own token from the user token (the page, then "/me/accounts");
    // the cached page token; from accessToken the page, "/me/accounts" and "/me/assigned_pages".
    QCoro::Task<std::optional<QString>> resolvePageAccessToken(QString pageId, QString accessToken, QString cachedPageToken,
                                                               QString userToken);
    // Both "pages_manage_posts" and "pages_read_engagement" granted; true when the list cannot be read.
    QCoro::Task<bool> userCanManagePosts(QString userToken);
    // The token of the page with that id in a "data" list of pages.
    static std::optional<QString> matchPageToken(const docdb::Map& response, const QString& pageId);

private:
    QCoro::Task<Reply> send(platform::HttpRequest request);
    QCoro::Task<std::optional<QString>> fromPage(QString pageId, QString token);
    QCoro::Task<std::optional<QString>> fromList(QString path, QString pageId, QString token);

    QString base_;
    platform::HttpClient& http_;
};

}  // namespace backend
