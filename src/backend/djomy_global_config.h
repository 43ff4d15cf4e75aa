#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {
class Clock;
class DeploymentSettings;
}

namespace backend {

// The platform's mobile-money credentials ("app_config/djomy"), used for a shop without its
// own. The document is the back end's alone: no device reads it.
struct DjomyGlobalConfig {
    static inline const QString kPath = QStringLiteral("app_config/djomy");

    bool enabled = true;
    std::optional<QString> clientId;
    std::optional<QString> clientSecret;
    QString partnerDomain;  // the deployment's default (defaultDomain below) when blank
    std::optional<QDateTime> updatedAt;

    // The document's reading: "djomy_client_id" else "client_id" (the second only when the
    // first is absent or null), trimmed texts, blank is none.
    // defaultDomain: the deployment's partner domain (mobile_money/partner_domain).
    static DjomyGlobalConfig fromJson(const docdb::Map& map, const QString& defaultDomain);
    static DjomyGlobalConfig defaults(const QString& defaultDomain);
    // "updated_at" is the time of writing, not the held one.
    // updatedAt: now, the time of the write.
    docdb::Map toJson(const QDateTime& now, const QString& defaultDomain) const;

    bool hasCredentials() const;
    bool configured() const { return hasCredentials() && enabled; }

    static bool parseBool(const docdb::Value& v);
    static std::optional<QDateTime> parseDate(const docdb::Value& v);
    // Credentials switch the configuration on.
    static DjomyGlobalConfig normalize(DjomyGlobalConfig config);
    static QString defaultPartnerDomain(const platform::DeploymentSettings& settings);
};

namespace DjomyGlobalConfigService {
// Never fails: the stored document (a bool false "enabled" with credentials is written back
// switched on), else a second plain read, else the defaults.
QCoro::Task<DjomyGlobalConfig> get(docdb::Database db, platform::Clock& clock, QString defaultDomain);
// Merged; fails when the write fails.
QCoro::Task<void> save(docdb::Database db, DjomyGlobalConfig config, QDateTime now, QString defaultDomain);
}  // namespace DjomyGlobalConfigService

}  // namespace backend
