#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Settings of the deployment (service addresses, accounts, keys): read from the config file
// and the environment, never built in. Each setting has one row in the table in
// deployment_settings.cpp: its config key, its environment variable and its default (empty
// for anything that names a service or holds a credential).
namespace platform {

class DeploymentSettings {
public:
    // Empty until load() (or set()).
    DeploymentSettings() = default;

    // Loads the INI file (default: $DORVIK_CONFIG, else <app config dir>/dorvik.ini); the
    // environment overrides the file. Safe to call again (tests).
    void load(const QString& configFile = QString());
    // A profile file read beneath the config file by the next load() (the application ships
    // the embedded deployment's profile as a resource); the config file and the environment
    // override it.
    void setProfile(const QString& path);
    // Tests set values directly.
    void set(const QString& key, const QString& value);

    QString value(const QString& key) const;
    QStringList list(const QString& key) const;  // comma-separated

private:
    QHash<QString, QString> values_;
    QString profile_;
    bool loaded_ = false;
};

// Keys of the table.
namespace Setting {
inline const QString internetProbeUrl = QStringLiteral("network/internet_probe_url");
// Base64 key (32+ bytes) signing id tokens; empty: a random key kept in the data folder.
inline const QString authIdTokenKey = QStringLiteral("auth/id_token_key");
// Base address of the back end's HTTP API, ending in "/api/". Empty: the embedded back end.
inline const QString apiBaseUrl = QStringLiteral("api/base_url");
// Domain of the sign-in e-mails built from phone numbers.
inline const QString signInEmailDomain = QStringLiteral("auth/signin_email_domain");
// Host name of the cloud database's console, whose links create missing indexes.
inline const QString docdbConsoleHost = QStringLiteral("docdb/console_host");
// Public base of the file storage's download addresses; the embedded profile names a local
// scheme that is never fetched over the network.
inline const QString storagePublicBase = QStringLiteral("storage/public_base");
// Base addresses of the six IP-to-country services, in the order the detection starts them.
inline const QString ipCountryService1 = QStringLiteral("network/ip_country_service_1");
inline const QString ipCountryService2 = QStringLiteral("network/ip_country_service_2");
inline const QString ipCountryService3 = QStringLiteral("network/ip_country_service_3");
inline const QString ipCountryService4 = QStringLiteral("network/ip_country_service_4");
inline const QString ipCountryService5 = QStringLiteral("network/ip_country_service_5");
inline const QString ipCountryService6 = QStringLiteral("network/ip_country_service_6");
// The system's SMS account, used when a shop has none: the API's base address (HTTPS host),
// the service id, the secret token (never logged) and the default sender name.
inline const QString smsApiBaseUrl = QStringLiteral("sms/api_base_url");
inline const QString smsServiceId = QStringLiteral("sms/service_id");
inline const QString smsSecretToken = QStringLiteral("sms/secret_token");
inline const QString smsSenderName = QStringLiteral("sms/sender_name");
// The background-removal service: its base address (HTTPS; "/v1.0/removebg" is added) and its
// API key (never logged or shown). Either empty: pictures are not sent anywhere.
inline const QString removeBgBaseUrl = QStringLiteral("catalogue/remove_bg_base_url");
inline const QString removeBgApiKey = QStringLiteral("catalogue/remove_bg_api_key");
// The sample picture address that some products carry in place of their own picture.
inline const QString sampleProductImageUrl = QStringLiteral("catalogue/sample_image_url");
// The web image search page the category page opens (the query "q" and "tbm" are added);
// empty: no image search is offered.
inline const QString imageSearchUrl = QStringLiteral("catalogue/image_search_url");
// Host of the public web storefront (shop pages at "/b/<slug>"), e.g. shops.example.com.
inline const QString storefrontPublicHost = QStringLiteral("storefront/public_host");
// Who hosts the public web storefront, named in the legal notice's template: the host's name
// and postal address. Empty: the template leaves bracketed placeholders to fill in.
inline const QString storefrontHostName = QStringLiteral("storefront/host_name");
inline const QString storefrontHostAddress = QStringLiteral("storefront/host_address");
// The WhatsApp click-to-chat address a shared message is appended to ("?text=" and the message).
inline const QString whatsappClickToChatUrl = QStringLiteral("social/whatsapp_click_to_chat_url");
// The product's public web address printed after "Powered by" at the foot of documents and
// tickets; empty: no credit line.
inline const QString productWebAddress = QStringLiteral("branding/product_web_address");
// The shared server's PostgreSQL database: a libpq connection string (its password comes from
// PGPASSWORD or a pgpass file, never from here or a log) and the schema of its tables; the
// address and port dorvik-server listens on.
inline const QString serverDatabase = QStringLiteral("server/database");
inline const QString serverSchema = QStringLiteral("server/schema");
inline const QString serverListen = QStringLiteral("server/listen");
inline const QString serverPort = QStringLiteral("server/port");
// The mobile-money provider's API host (HTTPS; "/v1" is added) and the platform's partner
// domain sent with every request. Read by the back end only; no credential is a setting.
inline const QString mobileMoneyApiHost = QStringLiteral("mobile_money/api_host");
inline const QString mobileMoneyPartnerDomain = QStringLiteral("mobile_money/partner_domain");
// The product assistant's AI service (HTTPS address of its one endpoint) and its key; read by
// the back end only, never sent to tills or logged. Either empty: the assistant is not offered.
inline const QString productAiServiceUrl = QStringLiteral("product_ai/service_url");
inline const QString productAiApiKey = QStringLiteral("product_ai/api_key");
// The port of the devices' live feed (a WebSocket), on the same address.
inline const QString serverFeedPort = QStringLiteral("server/feed_port");
// The folder of the files shared with the customer and kitchen displays and companion
// applications; empty: the platform's place for the bundle identifier under HOME.
inline const QString sharedFolder = QStringLiteral("shared/folder");
// The address and port the embedded back end listens on. Empty: loopback only, on a free port;
// an address of the local network lets remote customer displays of that network pair with the
// till (they need a fixed port then).
inline const QString embeddedBackendListen = QStringLiteral("backend/embedded_listen");
inline const QString embeddedBackendPort = QStringLiteral("backend/embedded_port");
// The kitchen companion program's absolute path (Linux); empty: "dorvik-cuisine" in /usr/local/bin
// or /usr/bin. It is started only when it and its folder are writable by nobody but its owner.
inline const QString kitchenCompanionProgram = QStringLiteral("kitchen/companion_program");
// The address biometric terminals push to, the back end's as they reach it (the terminals'
// server address is it + "/biometricClock/" + the terminal's secret); empty: the shared
// server's public address; neither: no terminal address is given.
inline const QString biometricPublicBase = QStringLiteral("backend/biometric_public_base");
// The hosting service that serves storefronts at custom domains: the CNAME target (a host under
// the hosting suffix), its IPv4 address, the "hosting-site=" TXT value of a delegated subdomain
// zone, the lower-case suffix and second marker word that recognise a CNAME already pointing at
// it, and the DNS-over-HTTPS resolver ("/resolve") the records are checked through. Empty: none.
inline const QString storefrontCnameTarget = QStringLiteral("storefront/cname_target");
inline const QString storefrontIpv4Address = QStringLiteral("storefront/ipv4_address");
inline const QString storefrontSiteTxtValue = QStringLiteral("storefront/site_txt_value");
inline const QString storefrontHostingSuffix = QStringLiteral("storefront/hosting_suffix");
inline const QString storefrontLegacyHostingMarker = QStringLiteral("storefront/legacy_hosting_marker");
inline const QString storefrontDohResolverUrl = QStringLiteral("storefront/doh_resolver_url");
// The storefront's web server, Caddy, told of custom domains through its admin API: the admin
// address (e.g. http://127.0.0.1:2019; empty: no hosting configured, domains never go live), the
// "@id" of the storefront's route and of its on-demand TLS automation policy.
inline const QString storefrontCaddyAdminUrl = QStringLiteral("storefront/caddy_admin_url");
inline const QString storefrontCaddySiteId = QStringLiteral("storefront/caddy_site_id");
inline const QString storefrontCaddyTlsPolicyId = QStringLiteral("storefront/caddy_tls_policy_id");
inline const QStringList ipCountryServices = {ipCountryService1, ipCountryService2, ipCountryService3,
                                              ipCountryService4, ipCountryService5, ipCountryService6};
}  // namespace Setting

}  // namespace platform
