#pragma once

#include "session/entreprise.h"
#include "session/site_web_entreprise.h"
#include "shop_admin/storefront_logo_service.h"
#include "storefront/site_web_settings_form.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

class SessionUserSource;
class StorefrontEnterpriseService;
struct SessionServices;
namespace platform {
class FileStorage;
}

// An enterprise's storefront settings page without widgets: its ten sections' form, the logo
// and hero uploads, and the save over a fresh read that republishes the enterprise's page.
// Every write asks gererSiteVitrine first.
class SiteWebEntrepriseSettingsPageState : public QObject {
    Q_OBJECT
public:
    enum class Image { logo, hero };
    struct Sources {
        const SessionServices& session;
        const SessionUserSource& user;
        platform::FileStorage& files;
        const StorefrontEnterpriseService& service;
    };
    // syncAtOpen: the republishing of an active storefront when the page opens; the public
    // sync's unless a test counts it.
    SiteWebEntrepriseSettingsPageState(Sources sources, Entreprise entreprise, std::function<void()> onSaved,
                                       std::function<void(const Entreprise&)> syncAtOpen = {}, QObject* parent = nullptr);

    const Entreprise& entreprise() const { return entreprise_; }
    const SiteWebEntreprise& currentSiteWeb() const { return current_; }
    const QString& generatedSlug() const { return slug_; }
    QString imageUrl(Image image) const { return image == Image::logo ? logoUrl_ : heroUrl_; }
    bool uploading(Image image) const { return image == Image::logo ? logoUploading_ : heroUploading_; }
    bool saving() const { return saving_; }
    // The last saved settings' publication, not the record's the page was opened with.
    bool isPublished() const { return current_.actif; }
    QString publicUrl() const;
    bool mayManage() const;
    SiteWebSettingsForm& form() { return form_; }
    static QString fieldOf(Image image);

    void setSlugText(const QString& text);
    void setDomainSettings(const SiteWebEntreprise& site);
    QCoro::Task<void> uploadImage(Image image, StorefrontLogoService::ImageFile file);
    void removeImage(Image image);
    QCoro::Task<void> save();

signals:
    void savingChanged(bool saving);
    void uploadingChanged(SiteWebEntrepriseSettingsPageState::Image image, bool uploading);
    void imageChanged(SiteWebEntrepriseSettingsPageState::Image image, const QString& url);
    void slugChanged(const QString& slug);
    void currentChanged();
    void toast(bool success, const QString& message, const QString& title);

private:
    void fail(const QString& text);
    void setSaving(bool saving);

    Sources src_;
    Entreprise entreprise_;
    std::function<void()> onSaved_;
    SiteWebEntreprise current_;
    SiteWebSettingsForm form_;
    QString slug_;
    QString logoUrl_;
    QString heroUrl_;
    bool logoUploading_ = false;
    bool heroUploading_ = false;
    bool saving_ = false;
};
