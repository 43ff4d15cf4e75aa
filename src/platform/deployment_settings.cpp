/*
 * Resolves the deployment's settings to plain strings held in one hash. load() walks the table row
 * by row and lays up to four sources over each other: the row's fallback, the profile, the config
 * file and the environment. value() and list() then read only that hash, never the sources, so a
 * change to a file or variable shows after another load(). A profile has to be named before the
 * load() that should use it, and values given through set() have to come after it, because load()
 * starts by emptying the hash.
 */
#include "platform/deployment_settings.h"
#include "platform/meta_settings.h"
#include "platform/server_deployment_settings.h"

#include <QCoreApplication>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace platform {

namespace {
// One setting and the two names it is looked up by. The fallback is the lowest layer, used when no
// other source has the key.
struct Row {
    QString key;
    // A plain C string because qgetenv() takes one; the table gives it literals, which live as
    // long as the program.
    const char* env;
    QString fallback;
};

// The one table of deployment settings. A new setting gets a row here first.
const QList<Row>& table() {
    // Built on the first call and kept from then on, so the keys are copied from the header's
    // constants when the table is first needed and not during static initialization. load() goes
    // through these rows alone: a key in the config file without a row here is never read. Numbers
    // are kept as text, like any other value, and are left to the reader of the setting to
    // convert.
    static const QList<Row> rows = {
        {Setting::internetProbeUrl, "DORVIK_INTERNET_PROBE_URL", QString()},
        {Setting::ipCountryService1, "DORVIK_IP_COUNTRY_SERVICE_1", QString()},
        {Setting::ipCountryService2, "DORVIK_IP_COUNTRY_SERVICE_2", QString()},
        {Setting::ipCountryService3, "DORVIK_IP_COUNTRY_SERVICE_3", QString()},
        {Setting::ipCountryService4, "DORVIK_IP_COUNTRY_SERVICE_4", QString()},
        {Setting::ipCountryService5, "DORVIK_IP_COUNTRY_SERVICE_5", QString()},
        {Setting::ipCountryService6, "DORVIK_IP_COUNTRY_SERVICE_6", QString()},
        {Setting::authIdTokenKey, "DORVIK_AUTH_ID_TOKEN_KEY", QString()},
        {Setting::apiBaseUrl, "DORVIK_API_BASE_URL", QString()},
        {Setting::signInEmailDomain, "DORVIK_SIGNIN_EMAIL_DOMAIN", QString()},
        {Setting::metaGraphApiHost, "DORVIK_META_GRAPH_API_HOST", QString()},
        {Setting::metaLoginDialogHost, "DORVIK_META_LOGIN_DIALOG_HOST", QString()},
        {Setting::metaAppId, "DORVIK_META_APP_ID", QString()},
        {Setting::metaAppSecret, "DORVIK_META_APP_SECRET", QString()},
        {Setting::metaOAuthRedirectBase, "DORVIK_META_OAUTH_REDIRECT_BASE", QString()},
        {Setting::docdbConsoleHost, "DORVIK_DOCDB_CONSOLE_HOST", QString()},
        {Setting::storagePublicBase, "DORVIK_STORAGE_PUBLIC_BASE", QString()},
        {Setting::smsApiBaseUrl, "DORVIK_SMS_API_BASE_URL", QString()},
        {Setting::smsServiceId, "DORVIK_SMS_SERVICE_ID", QString()},
        {Setting::smsSecretToken, "DORVIK_SMS_SECRET_TOKEN", QString()},
        {Setting::smsSenderName, "DORVIK_SMS_SENDER_NAME", QStringLiteral("Dorvik POS")},
        {Setting::removeBgBaseUrl, "DORVIK_REMOVE_BG_BASE_URL", QString()},
        {Setting::removeBgApiKey, "DORVIK_REMOVE_BG_API_KEY", QString()},
        {Setting::sampleProductImageUrl, "DORVIK_SAMPLE_PRODUCT_IMAGE_URL", QString()},
        {Setting::imageSearchUrl, "DORVIK_IMAGE_SEARCH_URL", QString()},
        {Setting::storefrontPublicHost, "DORVIK_STOREFRONT_PUBLIC_HOST", QString()},
        {Setting::storefrontHostName, "DORVIK_STOREFRONT_HOST_NAME", QString()},
        {Setting::storefrontHostAddress, "DORVIK_STOREFRONT_HOST_ADDRESS", QString()},
        {Setting::whatsappClickToChatUrl, "DORVIK_WHATSAPP_CLICK_TO_CHAT_URL", QString()},
        {Setting::productWebAddress, "DORVIK_PRODUCT_WEB_ADDRESS", QString()},
        {Setting::mobileMoneyApiHost, "DORVIK_MOBILE_MONEY_API_HOST", QString()},
        {Setting::mobileMoneyPartnerDomain, "DORVIK_MOBILE_MONEY_PARTNER_DOMAIN", QString()},
        {Setting::productAiServiceUrl, "DORVIK_PRODUCT_AI_SERVICE_URL", QString()},
        {Setting::productAiApiKey, "DORVIK_PRODUCT_AI_API_KEY", QString()},
        {Setting::serverDatabase, "DORVIK_SERVER_DATABASE", QString()},
        {Setting::serverSchema, "DORVIK_SERVER_SCHEMA", QStringLiteral("dorvik")},
        {Setting::serverListen, "DORVIK_SERVER_LISTEN", QStringLiteral("127.0.0.1")},
        {Setting::serverPort, "DORVIK_SERVER_PORT", QStringLiteral("8480")},
        {Setting::serverFeedPort, "DORVIK_SERVER_FEED_PORT", QStringLiteral("8481")},
        {Setting::sharedFolder, "DORVIK_SHARED_FOLDER", QString()},
        {Setting::embeddedBackendListen, "DORVIK_EMBEDDED_BACKEND_LISTEN", QString()},
        {Setting::embeddedBackendPort, "DORVIK_EMBEDDED_BACKEND_PORT", QStringLiteral("0")},
        {Setting::kitchenCompanionProgram, "DORVIK_KITCHEN_COMPANION_PROGRAM", QString()},
        {Setting::serverPublicUrl, "DORVIK_SERVER_PUBLIC_URL", QString()},
        {Setting::serverTlsCertificate, "DORVIK_SERVER_TLS_CERTIFICATE", QString()},
        {Setting::serverTlsKey, "DORVIK_SERVER_TLS_KEY", QString()},
        {Setting::serverMaxConnections, "DORVIK_SERVER_MAX_CONNECTIONS", QStringLiteral("64")},
        {Setting::serverMaxConnectionsPerAddress, "DORVIK_SERVER_MAX_CONNECTIONS_PER_ADDRESS", QStringLiteral("32")},
        {Setting::serverRequestTimeoutMs, "DORVIK_SERVER_REQUEST_TIMEOUT_MS", QStringLiteral("15000")},
        {Setting::serverMaxBodyBytesInFlight, "DORVIK_SERVER_MAX_BODY_BYTES_IN_FLIGHT", QStringLiteral("67108864")},
        {Setting::serverFeedMaxDevices, "DORVIK_SERVER_FEED_MAX_DEVICES", QStringLiteral("512")},
        {Setting::serverFeedMaxDevicesPerAddress, "DORVIK_SERVER_FEED_MAX_DEVICES_PER_ADDRESS", QStringLiteral("64")},
        {Setting::serverFeedHelloTimeoutMs, "DORVIK_SERVER_FEED_HELLO_TIMEOUT_MS", QStringLiteral("5000")},
        {Setting::serverWorkers, "DORVIK_SERVER_WORKERS", QStringLiteral("6")},
        {Setting::serverStatementTimeoutMs, "DORVIK_SERVER_STATEMENT_TIMEOUT_MS", QStringLiteral("10000")},
        {Setting::serverSignInFailuresPerAddress, "DORVIK_SERVER_SIGN_IN_FAILURES_PER_ADDRESS", QStringLiteral("50")},
        {Setting::serverSignUpsPerAddress, "DORVIK_SERVER_SIGN_UPS_PER_ADDRESS", QStringLiteral("10")},
        {Setting::serverSignInFailuresPerAccount, "DORVIK_SERVER_SIGN_IN_FAILURES_PER_ACCOUNT", QStringLiteral("300")},
        {Setting::serverDevelopmentConsoleCodes, "DORVIK_SERVER_DEVELOPMENT_CONSOLE_CODES", QStringLiteral("false")},
        {Setting::biometricPublicBase, "DORVIK_BIOMETRIC_PUBLIC_BASE", QString()},
        {Setting::storefrontCnameTarget, "DORVIK_STOREFRONT_CNAME_TARGET", QString()},
        {Setting::storefrontIpv4Address, "DORVIK_STOREFRONT_IPV4_ADDRESS", QString()},
        {Setting::storefrontSiteTxtValue, "DORVIK_STOREFRONT_SITE_TXT_VALUE", QString()},
        {Setting::storefrontHostingSuffix, "DORVIK_STOREFRONT_HOSTING_SUFFIX", QString()},
        {Setting::storefrontLegacyHostingMarker, "DORVIK_STOREFRONT_LEGACY_HOSTING_MARKER", QString()},
        {Setting::storefrontDohResolverUrl, "DORVIK_STOREFRONT_DOH_RESOLVER_URL", QString()},
        {Setting::storefrontCaddyAdminUrl, "DORVIK_STOREFRONT_CADDY_ADMIN_URL", QString()},
        {Setting::storefrontCaddySiteId, "DORVIK_STOREFRONT_CADDY_SITE_ID", QStringLiteral("dorvik-storefront")},
        {Setting::storefrontCaddyTlsPolicyId, "DORVIK_STOREFRONT_CADDY_TLS_POLICY_ID", QStringLiteral("dorvik-storefront-tls")},
    };
    return rows;
}

}  // namespace

// Only remembers the path; the values already loaded stay as they are until the next load(). An
// empty path takes the profile layer away again.
void DeploymentSettings::setProfile(const QString& path) {
    profile_ = path;
    loaded_ = false;
}

// Rebuilds all values from their sources. For serverPort, whose fallback is "8480": a profile with
// 9000 gives "9000", a config file with 9100 beats that, and DORVIK_SERVER_PORT=9200 beats both.
// With none of them the value is "8480".
void DeploymentSettings::load(const QString& configFile) {
    loaded_ = true;
    auto& v = values_;
    // Drops the values of an earlier load() and also those put in by set(), so nothing stale
    // outlasts a change of file or profile.
    v.clear();
    QString file = configFile;
    // The argument wins over the variable, and the variable over the standard folder. A variable
    // that is set but empty counts as not set, and the search goes on.
    if (file.isEmpty()) file = qEnvironmentVariable("DORVIK_CONFIG");
    if (file.isEmpty())
        file = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/dorvik.ini");
    // The file need not exist: QSettings then simply has no keys, and each row falls through to
    // the profile or its fallback.
    QSettings ini(file, QSettings::IniFormat);
    std::unique_ptr<QSettings> profile;
    // Stays null without a profile, which the loop takes as the sign to start from the row's
    // fallback directly.
    if (!profile_.isEmpty()) profile = std::make_unique<QSettings>(profile_, QSettings::IniFormat);
    for (const Row& r : table()) {
        // The lower layers are worked out first because the result is handed to the config file as
        // its default. QSettings returns a default only for an absent key, so a key written with
        // an empty value in the config file still wins and blanks the setting.
        const QString base = profile ? profile->value(r.key, r.fallback).toString() : r.fallback;
        QString val = ini.value(r.key, base).toString();
        const QByteArray envVal = qgetenv(r.env);
        // Unlike the config file, an empty variable changes nothing: exporting
        // DORVIK_SERVER_SCHEMA="" leaves the schema from the layers beneath, so the environment
        // can replace a value but not blank it.
        if (!envVal.isEmpty()) val = QString::fromUtf8(envVal);
        // Each row gets an entry, even when its value is empty.
        v.insert(r.key, val);
    }
}

// Replaces one value in the hash without looking at the table, so a key with no row is accepted
// too. The value lasts until the next load().
void DeploymentSettings::set(const QString& key, const QString& value) {
    loaded_ = true;
    values_.insert(key, value);
}

// An unknown key, or a call before anything was loaded, gives an empty string and no error.
// Callers can't tell that from a setting left empty.
QString DeploymentSettings::value(const QString& key) const { return values_.value(key); }

// Splits the value at its commas and trims each part: "a, b,,c" gives "a", "b" and "c". An empty
// or unknown setting gives an empty list, not a list with one empty string.
QStringList DeploymentSettings::list(const QString& key) const {
    QStringList out;
    for (const QString& s : value(key).split(QLatin1Char(','), Qt::SkipEmptyParts)) out << s.trimmed();
    return out;
}

}  // namespace platform
