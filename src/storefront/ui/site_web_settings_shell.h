#pragma once

#include "storefront/site_web_settings_section_id.h"
#include "storefront/site_web_settings_shell_state.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SiteWebSettingsEndDrawer;
class SiteWebSectionNavTile;

// The frame of the two storefront settings pages: one section shown at a time, every section's
// content kept built (so one form covers them all), chosen from a side list on a desktop or an
// end drawer on a phone; the layout follows the width at every resize.
class SiteWebSettingsShell : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        QString subtitle;
        std::vector<SiteWebSettingsSectionId> sections;
        std::map<SiteWebSettingsSectionId, QWidget*> sectionViews;
        std::function<void()> onSave;  // none: both save controls dimmed
        std::function<void()> onBack;  // none: no way back in the bar (a page shown on its own)
        QString introText;
        QString domainSubtitleKey;
        QString publicUrl;
        bool isPublished = false;
        QString headerIcon = QStringLiteral("storefront");
        bool isEnterprise = false;
        std::optional<SiteWebSettingsSectionId> initialSection;
    };
    explicit SiteWebSettingsShell(Inputs inputs, QWidget* parent = nullptr);

    SiteWebSettingsShellState& state() { return state_; }
    bool phoneLayout() const { return phone_; }
    void setSaveEnabled(bool enabled);
    bool saveEnabled() const { return saveEnabled_; }
    void setPublicUrl(const QString& url);
    void setPublished(bool published);
    // The end drawer on a phone; nothing on a desktop.
    void openMenu();
    SiteWebSettingsEndDrawer* drawer() const { return drawer_; }
    QWidget* sectionView(SiteWebSettingsSectionId id) const;
    QPushButton* barSaveButton() const { return barSave_; }
    QPushButton* bottomSaveButton() const { return bottomSave_; }
    const std::vector<SiteWebSectionNavTile*>& sideTiles() const { return tiles_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void relayout();
    void showSelected();
    void save();
    QWidget* buildSidebar();

    Inputs in_;
    SiteWebSettingsShellState state_;
    bool phone_ = false;
    bool saveEnabled_ = true;
    QLabel* barSection_ = nullptr;
    QPushButton* menuButton_ = nullptr;
    QPushButton* barSave_ = nullptr;
    QPushButton* bottomSave_ = nullptr;
    QWidget* sidebar_ = nullptr;
    QLabel* statusValue_ = nullptr;
    QLabel* statusIcon_ = nullptr;
    QWidget* statusCard_ = nullptr;
    QWidget* addressCard_ = nullptr;
    QLabel* addressText_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* subheading_ = nullptr;
    QLabel* intro_ = nullptr;
    std::map<SiteWebSettingsSectionId, QWidget*> pages_;
    std::vector<SiteWebSectionNavTile*> tiles_;
    SiteWebSettingsEndDrawer* drawer_ = nullptr;
};
