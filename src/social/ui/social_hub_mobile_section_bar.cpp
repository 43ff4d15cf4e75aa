/*
 * Builds a tappable bar with the current section's icon and label, a caption and a change hint.
 * The bar does not switch sections itself: a tap only emits tapped, and the owner calls setCurrent
 * once a section is chosen. It paints its own background and bottom line.
 */
#include "social/ui/social_hub_mobile_section_bar.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

SocialHubMobileSectionBar::SocialHubMobileSectionBar(SocialHubSection current, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("socialHubMobileSectionBar"));
    setCursor(Qt::PointingHandCursor);
    const auto& sp = Theme::tokens().spacing;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sp.xxl, sp.base, sp.xxl, sp.base);
    row->setSpacing(sp.l);
    icon_ = new TintLabel(Theme::alpha(Theme::brand, 0.12), Theme::tokens().radii.control, this);
    icon_->setFixedSize(40, 40);
    icon_->setAlignment(Qt::AlignCenter);
    row->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* caption = new QLabel(AppTranslations::tr(trKey("social_hub_current_section")), this);
    Theme::setText(caption, Theme::tokens().type.caption, 500, Theme::Tone::slate);
    texts->addWidget(caption);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("socialHubMobileSectionLabel"));
    label_->setWordWrap(true);
    Theme::setText(label_, Theme::tokens().type.control, 700, Theme::Tone::ink);
    texts->addWidget(label_);
    // The stretch lets the label take the free width and wrap, while the change hint and arrow
    // stay at the far end.
    row->addLayout(texts, 1);
    auto* change = new QLabel(AppTranslations::tr(trKey("social_hub_change_section")), this);
    Theme::setText(change, Theme::tokens().type.small, 600, Theme::Tone::brand);
    row->addWidget(change);
    auto* drop = Icons::label(QStringLiteral("arrow_drop_down"), Theme::brand, 22, this);
    row->addWidget(drop);
    // Comes after the widgets are made, because setCurrent writes to both icon_ and label_.
    setCurrent(current);
}

void SocialHubMobileSectionBar::setCurrent(SocialHubSection section) {
    // A 22 px glyph centred in the 40 px square leaves 9 px on each side.
    icon_->setPixmap(Icons::icon(SocialHubSections::icon(section), Theme::brand, 22).pixmap(22, 22));
    label_->setText(AppTranslations::tr(SocialHubSections::labelKey(section)));
}

// The divider is drawn after the surface, which would otherwise cover it. It fills the last pixel
// row: at a height of 64 that is y = 63.
void SocialHubMobileSectionBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::surface);
    p.drawRect(rect());
    p.setBrush(Theme::tokens().colors.divider);
    p.drawRect(QRect(0, height() - 1, width(), 1));
}

// Counts as a tap only if the left button is released inside the bar, so a user can cancel by
// dragging off it before letting go.
void SocialHubMobileSectionBar::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit tapped();
}
