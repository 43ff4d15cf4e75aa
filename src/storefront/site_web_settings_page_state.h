#pragma once

#include "session/boutique.h"
#include "session/site_web_boutique.h"
#include "shop_admin/storefront_logo_service.h"
#include "storefront/site_web_settings_form.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class ShopSettingsService;
namespace platform {
class FileStorage;
}

// A shop's storefront settings page without widgets: the settings as last stored, the one form
// of its fifteen sections, the theme written at once, the pictures uploaded (stored by the next
// save) and the checked save over a fresh read. Every write asks gererSiteVitrine first.
class SiteWebSettingsPageState : public QObject {
    Q_OBJECT
public:
    enum class Image { logo, hero, banner1, banner2 };
    struct Sources {
        ShopSettingsService& settings;  // the one writer of a shop's settings; its session services read
        platform::FileStorage& files;
        QString publicHost;  // the deployment's default storefront host
    };
    // The background republishing, the shop's document and its published products; the sync
    // services' unless a test counts them.
    struct Republish {
        std::function<void(const Boutique& shop)> shop;
        std::function<void(const QString& boutiqueId, const QString& entrepriseId)> products;
    };

    SiteWebSettingsPageState(Sources sources, Boutique shop, std::function<void()> onSaved, Republish republish = {},
                             QObject* parent = nullptr);

    // Applies the shop's own settings and starts the fresh read.
    void start();
    QCoro::Task<void> reloadFreshSiteWeb();

    const Boutique& shop() const { return shop_; }
    bool loading() const { return loading_; }
    bool saving() const { return saving_; }
    bool uploading(Image image) const { return uploading_[size_t(image)]; }
    bool removed(Image image) const { return removed_[size_t(image)]; }
    QString imageUrl(Image image) const { return urls_[size_t(image)]; }
    const SiteWebBoutique& currentSiteWeb() const { return current_; }
    const QString& generatedSlug() const { return slug_; }
    const QString& selectedThemeStyle() const { return theme_; }
    const QString& selectedPolice() const { return police_; }
    const QString& selectedAccent() const { return accent_; }
    const QStringList& selectedOffreTypes() const { return offre_; }
    bool vendPhysique() const;
    bool digitalOnly() const;
    // The default address of the slug, without the custom domain.
    QString publicUrl() const;
    // Without gererSiteVitrine the page is shown without save, upload, theme or domain actions.
    bool mayManage() const;
    SiteWebSettingsForm& form() { return form_; }
    const SiteWebSettingsForm& form() const { return form_; }

    static QString fieldOf(Image image);
    static const QStringList& fontIds();

    void setSlugText(const QString& text);
    // Never an empty list (the picker keeps one kind); the four order switches follow the stored
    // settings under the new kinds.
    void setOffreTypes(const QStringList& kinds);
    void setAccent(const QString& text);
    void setPolice(const QString& id);
    // The domain section's new settings.
    void setDomainSettings(const SiteWebBoutique& site);
    // The theme written at once, alone.
    QCoro::Task<void> selectTheme(QString id);
    // The picture stored; its address kept for the next save.
    QCoro::Task<void> uploadImage(Image image, StorefrontLogoService::ImageFile file);
    void removeImage(Image image);
    QCoro::Task<void> save();

signals:
    void loadingChanged(bool loading);
    void savingChanged(bool saving);
    void uploadingChanged(SiteWebSettingsPageState::Image image, bool uploading);
    void imageChanged(SiteWebSettingsPageState::Image image, const QString& url);
    void slugChanged(const QString& slug);
    void themeChanged(const QString& id);
    void accentChanged(const QString& hex);
    void offreTypesChanged(const QStringList& kinds);
    void currentChanged();
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    struct Fresh {
        std::optional<Boutique> boutique;
        SiteWebBoutique siteWeb;
    };
    QCoro::Task<Fresh> fetchFreshBoutique();
    void applySiteWeb(const SiteWebBoutique& site);
    void buildForm();
    SiteWebBoutique built(const QVariantMap& values, const SiteWebBoutique& fresh) const;
    void setSaving(bool saving);
    void fail(const QString& text);
    QString entrepriseId() const;

    Sources src_;
    Boutique shop_;
    std::function<void()> onSaved_;
    Republish republish_;
    SiteWebBoutique current_;
    SiteWebSettingsForm form_;
    QString slug_;
    std::array<QString, 4> urls_;
    std::array<bool, 4> uploading_{};
    std::array<bool, 4> removed_{};
    QString theme_;
    QString police_;
    QString accent_;
    QStringList offre_;
    bool loading_ = true;
    bool saving_ = false;
};
