#pragma once

#include "storefront/site_web_settings_section_id.h"

#include <QWidget>

class QLabel;

// One line of the sections' list: the section's icon and label, marked when selected; a tap
// selects it. In the drawer its chevron points left.
class SiteWebSectionNavTile : public QWidget {
    Q_OBJECT
public:
    SiteWebSectionNavTile(SiteWebSettingsSectionId id, bool inDrawer, QWidget* parent = nullptr);
    SiteWebSettingsSectionId id() const { return id_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QLabel* label() const { return label_; }

signals:
    void tapped(SiteWebSettingsSectionId id);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void restyle();
    SiteWebSettingsSectionId id_;
    bool inDrawer_;
    bool selected_ = false;
    QLabel* icon_;
    QLabel* label_;
    QLabel* chevron_;
};
