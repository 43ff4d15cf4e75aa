#pragma once

#include "storefront/site_web_settings_section_id.h"

#include <QWidget>

#include <vector>

class SiteWebSectionNavTile;

// The phone's list of sections, over the page from its end: a title and name line, one tile
// per section, and "close". A pick selects its section, then closes the drawer.
class SiteWebSettingsEndDrawer : public QWidget {
    Q_OBJECT
public:
    SiteWebSettingsEndDrawer(const QString& title, const QString& subtitle, const std::vector<SiteWebSettingsSectionId>& sections,
                             QWidget* parent = nullptr);
    void setSelected(SiteWebSettingsSectionId id);
    const std::vector<SiteWebSectionNavTile*>& tiles() const { return tiles_; }
    void open();
    void close();
    bool isOpen() const { return isVisible(); }
    static constexpr int kWidth = 280;

signals:
    void picked(SiteWebSettingsSectionId id);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QWidget* panel_;
    std::vector<SiteWebSectionNavTile*> tiles_;
};
