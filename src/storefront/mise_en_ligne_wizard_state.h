#pragma once

#include "session/boutique.h"
#include "session/site_web_boutique.h"
#include "storefront/mise_en_ligne_wizard_product.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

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
    // Tiles across the products step at a width: 3 from 1100, 2 from 700, else 1 (a list).
    static int productColumns(int width);
    // Groups of lower-case letters and digits joined by single hyphens.
    static bool slugValid(const QString& slug);
    // What the slug field keeps of a typed or pasted text: "[a-z0-9-]" only.
    static QString slugFieldText(const QString& typed);
    // The letter of the logo avatar without a picture: the name's first, upper-cased; "?" for a
    // shop without name.
    static QString logoInitial(const QString& nom);
    // Which of the products toolbar's chips show as selected, and whether its box can be ticked.
    struct BulkChips {
        bool all = false;
        bool withPhoto = false;
        bool none = false;
        bool toggleEnabled = false;
    };
    static BulkChips bulkChips(int selectedCount, int total, int withPhotoCount);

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

    // Products step.
    const std::vector<MiseEnLigneWizardProduct>& products() const { return products_; }
    const QSet<QString>& selectedIds() const { return selected_; }
    bool isSelected(const QString& id) const { return selected_.contains(id); }
    int selectedCount() const { return int(selected_.size()); }
    int withPhotoCount() const;
    bool allSelected() const { return !products_.empty() && selectedCount() == int(products_.size()); }
    bool loadingProducts() const { return loadingProducts_; }
    bool productsLoaded() const { return productsLoaded_; }
    std::optional<QString> productsError() const { return productsError_; }
    bool mayPublish() const { return !saving_ && !loadingProducts_ && !selected_.isEmpty(); }
    QCoro::Task<void> ensureProducts();
    void retryProducts();
    void toggleProduct(const QString& id);
    void selectAllProducts();
    void selectProductsWithPhoto();
    void selectNoneProducts();
    // The toolbar's box: none when all are selected, else all.
    void toggleAllProducts();
    QCoro::Task<void> publishSelectedProducts();

    // Sharing step. Each channel is ticked by its own completed share; the shop counts as shared
    // once any device share marked it.
    bool shopShared() const;
    bool sharedWhatsapp() const { return sharedWhatsapp_; }
    bool sharedSms() const { return sharedSms_; }
    bool sharedInstagram() const { return sharedInstagram_; }
    bool shownQr() const { return shownQr_; }
    bool postedCarousel() const { return postedCarousel_; }
    bool anyShared() const;
    bool siteActive() const { return shop_.siteWeb.actif; }
    // Online for customers: active and at an address they can open.
    bool siteReachable() const { return siteActive() && hasPublicAddress(); }
    // Published or about to be: the selection with what is online already, or what is online.
    int onlineCount() const;
    QString finishKey() const;
    QCoro::Task<void> shareWhatsapp();
    QCoro::Task<void> shareSms();
    QCoro::Task<void> copyInstagramCaption();
    // The address the QR code shows (empty: no dialog); opening it marks nothing.
    QString showQr() const;
    // The code copied or saved from the dialog: the QR share done.
    void qrShared();
    void markCarouselUsed();
    // The selection in list order, for the carousel composer.
    QStringList selectedInOrder() const;

    // Completed: stored as finished. Either way the wizard gives way to the hub.
    void finishWizard(bool completed);

signals:
    void changed();
    void productsReset();
    void savingChanged(bool saving);
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);
    void finished(bool completed);

private:
    struct Fresh {
        Boutique shop;
        bool read = false;
    };
    QCoro::Task<Fresh> freshShop();
    SiteWebBoutique buildSiteWeb(const Boutique& fresh, std::optional<QString> telephone, const QString& slug,
                                 std::optional<QString> accent = std::nullopt, std::optional<QString> themeStyle = std::nullopt) const;
    // Writes the settings; false when refused (the reason shown).
    QCoro::Task<bool> persistSiteWeb(Boutique fresh, SiteWebBoutique site);
    void goTo(int step);
    void setSaving(bool saving);
    void fail(const QString& text);
    QString entrepriseId() const;
    QString effectiveSlug() const;
    QCoro::Task<void> runShare(QCoro::Task<void> sharing, bool MiseEnLigneWizardState::*flag);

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
    std::vector<MiseEnLigneWizardProduct> products_;
    QSet<QString> selected_;
    bool loadingProducts_ = false;
    bool productsLoaded_ = false;
    std::optional<QString> productsError_;
    bool sharedWhatsapp_ = false;
    bool sharedSms_ = false;
    bool sharedInstagram_ = false;
    bool shownQr_ = false;
    bool postedCarousel_ = false;
};
