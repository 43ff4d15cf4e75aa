#pragma once

#include "session/boutique.h"
#include "session/site_web_boutique.h"
#include "storefront/mise_en_ligne_product_picker.h"
#include "storefront/mise_en_ligne_sharing.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MiseEnLigneProgressService;
class SessionUserSource;
class ShopSettingsService;
class SocialPresenceService;
class SocialShareService;
namespace platform {
class FileStorage;
}

// What the go-live wizard works with: the shop's settings writer (whose session services read
// and guard), the progress kept on this device, and the sharing services of its last step.
struct MiseEnLigneWizardSources {
    ShopSettingsService& settings;
    const SessionUserSource& session;
    MiseEnLigneProgressService& progress;
    platform::FileStorage* files = nullptr;  // none: an inline logo stays as it is
    QString publicHost;                      // the deployment's default storefront host
    SocialPresenceService* presence = nullptr;
    SocialShareService* share = nullptr;
};

// The five-step go-live wizard without widgets: goal, shop, look, products, sharing. Each step
// is saved as the owner leaves it (the shop's storefront settings through the settings writer,
// over a fresh read; the products through the catalogue's bulk writer) and the step reached is
// kept on the device, so a closed wizard resumes there. There is no way back inside one opening.
// The products step and the sharing step are parts of their own, whose changes it relays.
class MiseEnLigneWizardState : public QObject {
    Q_OBJECT
public:
    enum Step { intentStep = 0, shopStep = 1, lookStep = 2, productsStep = 3, socialStep = 4 };
    static constexpr int stepCount = 5;
    // The themes and accents the look step offers, in their order.
    static const QStringList& themeChoices();
    static const QStringList& accentChoices();
    static inline const QString defaultTheme = QStringLiteral("aurora");
    static inline const QString defaultAccent = QStringLiteral("#006633");
    // Groups of lower-case letters and digits joined by single hyphens.
    static bool slugValid(const QString& slug);
    // What the slug field keeps of a typed or pasted text: "[a-z0-9-]" only.
    static QString slugFieldText(const QString& typed);
    // The letter of the logo avatar without a picture: the name's first, upper-cased; "?" for a
    // shop without name.
    static QString logoInitial(const QString& nom);
    // The background republishing of the shop's document and its published products; the sync
    // services' unless a test counts them.
    struct Republish {
        std::function<void(const Boutique& shop)> shop;
        std::function<void(const QString& boutiqueId, const QString& entrepriseId)> products;
    };

    MiseEnLigneWizardState(MiseEnLigneWizardSources sources, Boutique shop, bool resume, std::function<void()> onUpdated = {},
                           Republish republish = {}, QObject* parent = nullptr);

    // After the first frame: the product list when the wizard opens on its products or sharing step.
    void start();

    // The wizard is for storefront managers and those who may look at the storefront.
    bool mayOpen() const;
    bool mayManage() const;

    const Boutique& shop() const { return shop_; }
    int step() const { return step_; }
    static QString stepNameKey(int step);
    std::optional<QString> intent() const { return intent_; }
    bool saving() const { return saving_; }
    // From the shop step on, while nothing is being saved.
    bool maySkip() const { return step_ >= shopStep && !saving_; }

    // Shop step.
    const QString& slugText() const { return slug_; }
    void setSlugText(const QString& text);
    const QString& phoneText() const { return phone_; }
    void setPhoneText(const QString& text) { phone_ = text; }
    const QStringList& offreTypes() const { return offre_; }
    void setOffreTypes(const QStringList& kinds);
    // The address the slug field gives, else the default slug's; empty without a public host.
    QString previewUrl() const;
    // Whether customers can reach the shop: a public host or the shop's active custom domain.
    // Without one the documents are still published, but nothing offers or shares an address.
    bool hasPublicAddress() const;
    QString shopSubtitleKey() const;
    QCoro::Task<void> saveShopStep();

    // Look step.
    const QString& selectedTheme() const { return theme_; }
    void selectTheme(const QString& id);
    const QString& accentHex() const { return accent_; }
    void setAccent(const QString& hex);
    // Who chose the social or catalogue goal is offered the defaults rather than a skip.
    bool skipLookPreferred() const;
    QString lookSecondaryKey() const;
    bool digitalOnly() const;
    QCoro::Task<void> saveLook(bool useDefaults);

    // Goal step.
    void chooseIntent(const QString& intent);

    // Products step: publishes the selection, then goes on to the sharing step.
    MiseEnLigneProductPicker& picker() { return picker_; }
    const MiseEnLigneProductPicker& picker() const { return picker_; }
    bool mayPublish() const { return !saving_ && !picker_.loadingProducts() && !picker_.selectedIds().isEmpty(); }
    QCoro::Task<void> publishSelectedProducts();

    // Sharing step.
    MiseEnLigneSharing& sharing() { return sharing_; }
    const MiseEnLigneSharing& sharing() const { return sharing_; }
    bool siteActive() const { return shop_.siteWeb.actif; }
    // Online for customers: active and at an address they can open.
    bool siteReachable() const { return siteActive() && hasPublicAddress(); }

    // Completed: stored as finished. Either way the wizard gives way to the hub.
    void finishWizard(bool completed);

signals:
    void changed();
    void savingChanged(bool saving);
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);
    void finished(bool completed);

private:
    // Saves the settings over a fresh read with the step's theme and accent, if any; false when refused.
    QCoro::Task<bool> saveSiteWeb(const QString& typedSlug, std::optional<QString> accent, std::optional<QString> themeStyle);
    // Writes the settings; false when refused (the reason shown).
    QCoro::Task<bool> persistSiteWeb(Boutique fresh, SiteWebBoutique site);
    void goTo(int step);
    void setSaving(bool saving);
    void fail(const QString& text);
    QString entrepriseId() const;
    QString effectiveSlug() const;

    MiseEnLigneWizardSources src_;
    Boutique shop_;
    std::function<void()> onUpdated_;
    Republish republish_;
    int step_ = 0;
    std::optional<QString> intent_;
    QString slug_;
    QString phone_;
    QString theme_;
    QString accent_;
    QStringList offre_;
    bool saving_ = false;
    MiseEnLigneProductPicker picker_;
    MiseEnLigneSharing sharing_;
};
