/*
 * Draws one tappable row and reports a tap with its section id; it does not select itself. The
 * owner calls setSelected, which changes the flag, has restyle rebuild the pixmaps, font and
 * colours, and asks for a repaint of the tinted background.
 */
#include "storefront/ui/site_web_section_nav_tile.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

SiteWebSectionNavTile::SiteWebSectionNavTile(SiteWebSettingsSectionId id, bool inDrawer, QWidget* parent)
    : QWidget(parent), id_(id), inDrawer_(inDrawer) {
    setObjectName(QStringLiteral("SiteWebSectionNavTile"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    const auto& sp = Theme::tokens().spacing;
    row->setContentsMargins(sp.l, sp.base, sp.l, sp.base);
    row->setSpacing(sp.l);
    icon_ = new QLabel(this);
    label_ = new QLabel(T(SiteWebSettingsSections::labelKey(id)), this);
    label_->setWordWrap(true);
    chevron_ = new QLabel(this);
    row->addWidget(icon_);
    row->addWidget(label_, 1);
    row->addWidget(chevron_);
    // Icon and chevron have no picture until this first call, which needs the three labels to
    // exist.
    restyle();
}

void SiteWebSectionNavTile::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    restyle();
    update();
}

void SiteWebSectionNavTile::restyle() {
    const QColor tone = selected_ ? Theme::brand : Theme::slate;
    icon_->setPixmap(Icons::icon(SiteWebSettingsSections::iconName(id_), tone, 20).pixmap(20, 20));
    // An unselected chevron is drawn transparent, not hidden, so it keeps its 18 pixels and the
    // label does not shift on selection.
    const QColor chevronTone = selected_ ? Theme::brand : QColor(Qt::transparent);
    chevron_->setPixmap(Icons::icon(inDrawer_ ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), chevronTone, 18).pixmap(18, 18));
    QFont f = label_->font();
    f.setPixelSize(14);
    f.setWeight(selected_ ? QFont::Bold : QFont::Medium);
    label_->setFont(f);
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, selected_ ? Theme::brand : Theme::darkText);
    label_->setPalette(p);
}

void SiteWebSectionNavTile::paintEvent(QPaintEvent*) {
    if (!selected_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::brand;
    fill.setAlphaF(0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The inset leaves one pixel free on each side: a 200 by 44 tile gets a 198 by 42 fill.
    p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 10, 10);
}

void SiteWebSectionNavTile::mouseReleaseEvent(QMouseEvent* e) {
    // The release must still be inside the tile, so sliding off before letting go cancels the tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit tapped(id_);
}
