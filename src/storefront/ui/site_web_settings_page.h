#pragma once

#include "cash/cash_device.h"
#include "session/boutique.h"
#include "storefront/site_web_settings_page_state.h"
#include "storefront/site_web_settings_section_id.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ProduitImageLoader;
class FilePicker;
class FormState;
class QLabel;
class SiteWebImageField;
class SiteWebSettingsShell;
class ToastCenter;
namespace platform {
class DeploymentSettings;
}

// A shop's storefront settings: the fifteen sections in the settings shell over the page's
// state, which the views only bind to.
class SiteWebSettingsPage : public QWidget {
    Q_OBJECT
public:
    struct Sources {
        ShopSettingsService& settings;
        platform::FileStorage& files;
        QString publicHost;
        FilePicker& picker;
        ToastCenter& toasts;
        CashDevice till;
        const platform::DeploymentSettings& deployment;
        // The custom domain's section over the page's settings, its slug and its change action;
        // empty: the section only tells where the domain is set.
        std::function<QWidget*(const SiteWebBoutique&, std::function<QString()>, std::function<void(const SiteWebBoutique&)>)>
            domainSection = {};
        // The bar's way back to the page that opened this one; none: no way back shown.
        std::function<void()> onBack = {};
        // What the image fields show their pictures with; none: the picture glyph.
        ProduitImageLoader* images = nullptr;
    };
    SiteWebSettingsPage(Sources sources, Boutique shop, std::function<void()> onSaved,
                        std::optional<SiteWebSettingsSectionId> initialSection = std::nullopt, QWidget* parent = nullptr);
    ~SiteWebSettingsPage() override;

    SiteWebSettingsPageState& state() { return *state_; }
    // None while the fresh settings load.
    SiteWebSettingsShell* shell() const { return shell_; }

private:
    QWidget* domainSection();
    void build();
    QWidget* publication();
    QWidget* identity();
    QWidget* appearance();
    QWidget* logo();
    QWidget* hero();
    QWidget* banners();
    QWidget* footer();
    QWidget* legal(const char* name, const char* label);
    QWidget* orders();
    QWidget* smsTemplates();
    QWidget* imageField(SiteWebSettingsPageState::Image image, const char* upload, const char* uploading, std::optional<double> ratio);
    QWidget* text(const char* name, const char* label, int lines = 1);
    QWidget* toggle(const char* name, const char* label);
    void pick(SiteWebSettingsPageState::Image image);

    Sources src_;
    std::optional<SiteWebSettingsSectionId> initial_;
    std::unique_ptr<SiteWebSettingsPageState> state_;
    FormState* form_ = nullptr;
    SiteWebSettingsShell* shell_ = nullptr;
    QLabel* loading_ = nullptr;
    std::vector<QWidget*> physicalRows_;
    QWidget* digitalNote_ = nullptr;
    std::map<SiteWebSettingsPageState::Image, SiteWebImageField*> images_;
};
