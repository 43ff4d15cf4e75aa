#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>

// An enterprise storefront's public address and whether a slug is free for it. Shop and
// enterprise slugs share one space, seen through the public documents every tenant may read;
// no other enterprise's private record is asked.
class StorefrontEnterpriseService {
public:
    // publicHost: the deployment's default storefront host ("storefront/public_host").
    StorefrontEnterpriseService(docdb::Database db, QString publicHost) : db_(std::move(db)), publicHost_(std::move(publicHost)) {}

    // "https://" + the canonical custom domain when one is given, else the default host's
    // "/e/" page of the slug trimmed and lower-cased.
    static QString publicEnterpriseUrlFor(const QString& publicHost, const QString& slug,
                                          const QString& customDomain = QString());
    QString publicEnterpriseUrl(const QString& slug, const QString& customDomain = QString()) const {
        return publicEnterpriseUrlFor(publicHost_, slug, customDomain);
    }

    // False for a blank slug, one another enterprise publishes, or one any shop publishes. A
    // failed cache read is raised.
    QCoro::Task<bool> isSlugAvailable(QString slug, QString entrepriseId) const;

private:
    docdb::Database db_;
    QString publicHost_;
};
