#pragma once

#include "session/boutique.h"
#include "social/social_presence_status.h"
#include "storefront/ma_vitrine_trust.h"
#include "storefront/site_web_settings_section_id.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class MiseEnLigneProgressService;
class SessionUserSource;
class ShopSettingsService;
class SocialPresenceService;
namespace platform {
class FileStorage;
}

// The storefront hub of one shop without widgets: the status shown at once from this device and
// then reloaded, what it offers by state and by right, the one-tap republish and the taking
// offline (both through the shop settings' storefront save, over a fresh read), the trust
// checklist and the greeting after the go-live wizard.
class MaVitrineHubState : public QObject {
    Q_OBJECT
public:
    struct Sources {
        SocialPresenceService& presence;
        MiseEnLigneProgressService& progress;
        ShopSettingsService& settings;  // the one writer of the shop; its session services read
        const SessionUserSource& session;
        platform::FileStorage* files = nullptr;  // none: an inline logo stays as it is
    };
    // The explicit public syncs after a republish online, and the slug test; the services'
    // unless a test counts them.
    struct Seams {
        std::function<void(const Boutique& shop)> syncShop;
        std::function<void(const QString& boutiqueId, const QString& entrepriseId)> syncProducts;
        std::function<QCoro::Task<bool>(QString slug, QString boutiqueId, QString entrepriseId)> slugAvailable;
    };
    enum class Banner { none, noProducts, setup };
    enum class Republish { done, openWizard, refused, taken, failed };
    // One of the fifteen settings sections as the advanced part lists it.
    struct SectionTile {
        SiteWebSettingsSectionId section;
        QString titleKey;
        QString hintKey;  // empty for none
    };

    MaVitrineHubState(Sources sources, Boutique shop, std::function<void()> onUpdated, bool showSuccess, Seams seams = {},
                      QObject* parent = nullptr);

    // Starts the reload without spinner.
    void start();
    QCoro::Task<void> refreshStatus(bool showSpinner = false);
    QCoro::Task<void> load() { return refreshStatus(true); }

    const Boutique& shop() const { return shop_; }
    const SocialPresenceStatus& status() const { return status_; }
    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    bool advancedOpen() const { return advancedOpen_; }
    void toggleAdvanced();

    bool online() const { return status_.siteActive; }
    int publishedCount() const { return status_.publishedCount; }
    QString shopUrl() const { return status_.shopUrl; }
    // An address customers can open: the deployment's public host or an active custom domain.
    // Without one, nothing offers to open, copy, share or show the address.
    bool hasAddress() const { return !status_.shopUrl.isEmpty(); }
    // "Boutique ouverte" only at an address; published without one it says so.
    QString statusKey() const;
    bool shopShared() const;
    bool canQuickRepublish() const;
    Banner banner() const;
    bool showsRepublishCard() const { return !(online() && publishedCount() > 0) && banner() == Banner::none; }
    bool showsUnpublish() const { return online() && mayManage(); }
    // The banner's button: a creation, the publishing page, or the wizard.
    QString bannerActionKey() const;
    std::vector<MaVitrineTrust::Item> trust() const { return MaVitrineTrust::items(shop_, publishedCount()); }

    bool mayView() const;
    bool mayManage() const;
    bool mayCreateProducts() const;

    // True once, for a hub opened by the wizard's completion.
    bool takeGreeting();
    // The greeting's title and text keys: without a public address the shop is published but no
    // customer can open it yet, so the greeting says that instead of inviting to share a link.
    std::pair<QString, QString> greeting() const;

    // Refused without gererSiteVitrine; a blank slug asks for the wizard instead; online a slug
    // another shop or enterprise holds writes nothing.
    QCoro::Task<Republish> quickRepublish();
    // confirm answers the dialog; false does nothing. The shop update's storefront patch removes
    // the public documents.
    QCoro::Task<bool> confirmUnpublish(std::function<QCoro::Task<bool>()> confirm);
    // The go-live progress forgotten, for a wizard from its first step.
    void restartWizard();
    // A share the person completed (the QR code copied or saved); opening a dialog is none.
    void markShopShared();
    // A screen this one opened wrote: the opener told, the status reloaded.
    void relayUpdated();

    static const std::vector<SectionTile>& sectionTiles();

signals:
    void changed();
    void loadingChanged(bool loading);
    void busyChanged(bool busy);
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    void setBusy(bool busy);
    void setLoading(bool loading);
    void fail(const QString& text);
    QString entrepriseId() const;

    Sources src_;
    Boutique shop_;
    std::function<void()> onUpdated_;
    bool showSuccess_;
    Seams seams_;
    SocialPresenceStatus status_;
    bool loading_ = false;
    bool busy_ = false;
    bool advancedOpen_ = false;
    bool successShown_ = false;
};
