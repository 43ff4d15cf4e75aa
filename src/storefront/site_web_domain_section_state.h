#pragma once

#include "foundation/storefront_host.h"
#include "roles/role_permissions.h"
#include "session/site_web_boutique.h"
#include "session/site_web_entreprise.h"
#include "session/storefront_domain_dns_record.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class StorefrontDomainService;
class WriteGuardService;
namespace platform {
class Clipboard;
}

// What a storefront settings page hands its custom-domain section, beside the settings record:
// the owner id and the slug read afresh at each use, the domain service, the connectivity guard
// (set-up and verification go to the network), the signed-in user for the storefront's right,
// the deployment's public host and the clipboard.
struct SiteWebDomainSources {
    std::function<QString()> ownerId;
    std::function<QString()> slug;
    StorefrontDomainService& domains;
    WriteGuardService& guard;
    std::function<std::optional<Utilisateur>()> user;
    const RolePermissions& roles;
    QString publicHost;
    platform::Clipboard& clipboard;
};

// The custom-domain section of a shop's or an enterprise's storefront settings, without widgets:
// the domain typed, its set-up and verification, the records to create at the DNS provider in
// the zone mode the owner picks, and the wizard's status and steps. It works on its own copy of
// the page's settings and reports every change of the domain fields through the change action.
class SiteWebDomainSectionState : public QObject {
    Q_OBJECT
public:
    enum class Tone { green, orange, grey };
    // What the wizard shows under the public address.
    enum class Below { successBanner, nothing, steps };

    // One record as its tile shows it.
    struct RecordRow {
        QString type;
        QString hostLabel;
        QString fullHost;     // empty when it reads as the label
        QString aliasesText;  // empty when there is no other way of writing the label
        QString value;
    };

    SiteWebDomainSectionState(SiteWebDomainSources sources, SiteWebBoutique settings,
                              std::function<void(const SiteWebBoutique&)> onChanged, QObject* parent = nullptr);
    SiteWebDomainSectionState(SiteWebDomainSources sources, SiteWebEntreprise settings,
                              std::function<void(const SiteWebEntreprise&)> onChanged, QObject* parent = nullptr);
    ~SiteWebDomainSectionState() override;

    bool isEnterprise() const { return std::holds_alternative<SiteWebEntreprise>(siteWeb_); }
    const SiteWebBoutique* boutiqueSettings() const { return std::get_if<SiteWebBoutique>(&siteWeb_); }
    const SiteWebEntreprise* entrepriseSettings() const { return std::get_if<SiteWebEntreprise>(&siteWeb_); }

    const QString& domainText() const { return domainText_; }
    void setDomainText(const QString& text) { domainText_ = text; }
    // The normalised stored domain when the settings hold one, else the normalised field text.
    QString workingDomain() const;
    bool isSubdomain() const;

    bool preparing() const { return preparing_; }
    bool verifying() const { return verifying_; }
    // Prepare and Verify are offered only with the storefront's right.
    bool mayManage() const;

    StorefrontDnsZoneMode zoneMode() const { return zoneMode_; }
    void setZoneMode(StorefrontDnsZoneMode mode);
    const std::vector<StorefrontDomainDnsRecord>& displayedRecords() const { return displayed_; }
    std::vector<RecordRow> recordRows() const;

    // The stored status, or "none".
    QString status() const;
    bool domaineActif() const;
    static QString statusLabelKey(const QString& status);
    static Tone statusTone(const QString& status);
    QString statusLabel() const;
    Tone tone() const { return statusTone(status()); }
    Below below() const;
    // 2 while the domain awaits verification, else 1.
    int currentStep() const;

    QString publicUrl() const;
    QString publicUrlLabel() const;
    QString cnameTarget() const;
    QString zoneName() const;
    // The hint under the zone-mode selector of a subdomain's first card, empty for an apex domain.
    QString zoneHint() const;
    QString zoneModeZoneText() const;
    QString step2Title() const;
    QString step2Hint() const;

    // The section's steps; each ends with a toast, or none for an emptied field. A state closed
    // while a step waits is left alone when the step comes back.
    static QCoro::Task<void> prepare(QPointer<SiteWebDomainSectionState> self);
    static QCoro::Task<void> verify(QPointer<SiteWebDomainSectionState> self);
    // The same, run in the background (the field's button, the keyboard, the Verify button).
    void startPrepare();
    void startVerify();
    void copyHost(const RecordRow& row);
    void copyValue(const RecordRow& row);
    void copyUrl();

signals:
    void changed();
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);
    // The wait overlay over the window while a step runs.
    void busyChanged(bool busy);

private:
    struct DomainFields {
        std::optional<QString> domaine;
        std::optional<QString> statut;
        std::optional<QString> token;
        std::vector<StorefrontDomainDnsRecord> records;
    };
    DomainFields fields() const;
    std::vector<StorefrontDomainDnsRecord> readStoredRecords() const;
    void takeAndReport(const DomainFields& changes);
    void takeWithoutDomain();
    // The refusal of a step that may not run now, or empty.
    QString blockedText() const;
    void copy(const QString& text, const char* messageKey);
    void setBusy(bool& flag, bool on);

    SiteWebDomainSources sources_;
    std::variant<SiteWebBoutique, SiteWebEntreprise> siteWeb_;
    std::function<void(const SiteWebBoutique&)> onBoutiqueChanged_;
    std::function<void(const SiteWebEntreprise&)> onEntrepriseChanged_;
    QString domainText_;
    bool preparing_ = false;
    bool verifying_ = false;
    StorefrontDnsZoneMode zoneMode_ = StorefrontDnsZoneMode::parent;
    std::vector<StorefrontDomainDnsRecord> displayed_;
};
