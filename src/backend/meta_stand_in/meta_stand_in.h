#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <vector>

// The Meta Graph API (v18.0) and its login dialog played on loopback, for tests and for trying
// a Facebook connection or a post by hand. Tokens are taken from the "Authorization: Bearer"
// header only; any other place a known token turns up is counted in tokenLeaks.
class MetaStandIn {
public:
    struct Page {
        QString id;
        QString name;   // empty: the page has none
        QString token;  // the page's access token
        QString instagramId;
        QString instagramUsername;
        // Answered, beside "id" and "name", to a request for the page's information.
        QJsonObject details;
    };
    struct Business {
        QString id;
        QString name;
        std::vector<Page> pages;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
    };
    struct Seen {
        QString method;
        QString path;  // under "/v18.0/", without the query
        QString query;
        QByteArray authorization;
        QByteArray body;
    };

    MetaStandIn(QString appId, QString appSecret);
    // Loopback only; 0 when it cannot listen.
    quint16 listen(quint16 port = 0);
    // "http://127.0.0.1:<port>": the Graph API host and the login dialog host (both add "/v18.0").
    QString host() const;

    QString userToken = QStringLiteral("user-token-1");
    std::vector<Page> pages;          // "/me/accounts"
    std::vector<Page> assignedPages;  // "/me/assigned_pages"
    std::vector<Business> businesses; // "/me/businesses"
    // "/me/permissions": permission → status.
    std::vector<std::pair<QString, QString>> permissions{{QStringLiteral("pages_manage_posts"), QStringLiteral("granted")},
                                                         {QStringLiteral("pages_read_engagement"), QStringLiteral("granted")}};
    // Refusals: the login denied by the user; the user token refused by every lookup.
    bool denyLogin = false;
    bool refuseUserToken = false;
    // Answers given in turn to "METHOD path" ("POST page-1/feed") before the usual ones.
    std::map<QString, std::deque<Answer>> scripted;

    std::vector<Seen> seen;
    int tokenLeaks = 0;
    // The requests to that path ("me/accounts"), in order.
    int count(const QString& method, const QString& path) const;
    QStringList paths() const;

private:
    Answer serve(const QString& method, const QString& path, const QString& query, const QByteArray& authorization,
                 const QByteArray& body);
    const Page* pageById(const QString& id) const;
    const Page* pageByInstagram(const QString& id) const;
    QStringList knownTokens() const;

    QHttpServer server_;
    QString appId_, appSecret_;
    quint16 port_ = 0;
    int issued_ = 0;
    std::map<QString, QString> codes_;  // code → its redirect address
};
