#pragma once

#include <QString>

#include <optional>

namespace platform {
class DeploymentSettings;
}

// Ready-made legal texts for the four legal fields, in French or English, to be completed by
// the owner. The legal notice names the storefront's real host, given by the deployment.
class StorefrontLegalTemplates {
public:
    struct Host {
        QString name;     // empty: a bracketed placeholder
        QString address;  // empty: a bracketed placeholder
    };

    // languageCode: of the interface's locale ("en" gives English, anything else French).
    StorefrontLegalTemplates(QString languageCode, Host host);
    // For the interface's locale name ("fr_FR", "en_US", ...; empty: French) and the host
    // rows of the deployment.
    static StorefrontLegalTemplates forLocale(const QString& localeName, const platform::DeploymentSettings& settings);

    // The template of one of the four legal form fields; nothing for any other name.
    std::optional<QString> htmlForField(const QString& fieldName) const;
    bool english() const { return english_; }

private:
    QString legalNotice() const;
    bool english_;
    Host host_;
};
