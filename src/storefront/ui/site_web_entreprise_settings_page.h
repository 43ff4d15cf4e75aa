#pragma once

#include "session/entreprise.h"
#include "storefront/site_web_entreprise_settings_page_state.h"
#include "storefront/site_web_settings_section_id.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ProduitImageLoader;
class FilePicker;
class FormState;
class SiteWebSettingsShell;
class ToastCenter;
namespace platform {
class DeploymentSettings;
}

// An enterprise's storefront settings: its ten sections in the settings shell over the page's
// state.
class SiteWebEntrepriseSettingsPage : public QWidget {
    Q_OBJECT
public:
    struct Sources {
        SiteWebEntrepriseSettingsPageState::Sources state;
        FilePicker& picker;
        ToastCenter& toasts;
        const platform::DeploymentSettings& deployment;
        // The custom domain's section, as on the shop page; empty: a note only.
        std::function<QWidget*(const SiteWebEntreprise&, std::function<QString()>, std::function<void(const SiteWebEntreprise&)>)>
            domainSection = {};
        // The bar's way back to the page that opened this one; none: no way back shown.
        std::function<void()> onBack = {};
        // What the image fields show their pictures with; none: the picture glyph.
        ProduitImageLoader* images = nullptr;
    };
    SiteWebEntrepriseSettingsPage(Sources sources, Entreprise entreprise, std::function<void()> onSaved,
                                  std::optional<SiteWebSettingsSectionId> initialSection = std::nullopt, QWidget* parent = nullptr);
    ~SiteWebEntrepriseSettingsPage() override;

    SiteWebEntrepriseSettingsPageState& state() { return *state_; }
    SiteWebSettingsShell* shell() const { return shell_; }

private:
    QWidget* text(const char* name, const char* label, int lines = 1);
    QWidget* toggle(const char* name, const char* label);
    QWidget* image(SiteWebEntrepriseSettingsPageState::Image which, const char* upload, const char* uploading, std::optional<double> ratio);
    QWidget* legal(const char* name, const char* label);

    Sources src_;
    std::unique_ptr<SiteWebEntrepriseSettingsPageState> state_;
    FormState* form_ = nullptr;
    SiteWebSettingsShell* shell_ = nullptr;
};
