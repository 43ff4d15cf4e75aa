/*
 * Draws one section as an icon, a wrapping label and a trailing mark, and reports taps on it.
 * setCurrent() restyles these three children and stores the flag that paintEvent() reads for the
 * tinted background, so both change together.
 */
#include "social/ui/social_hub_section_row.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

SocialHubSectionRow::SocialHubSectionRow(SocialHubSection section, QString currentMark, QWidget* parent)
    : QWidget(parent), section_(section), currentMark_(std::move(currentMark)) {
    setObjectName(QStringLiteral("socialHubSection_") + SocialHubSections::name(section));
    setCursor(Qt::PointingHandCursor);
    const auto& sp = Theme::tokens().spacing;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sp.base, sp.base, sp.m, sp.base);
    row->setSpacing(sp.base);
    icon_ = new QLabel(this);
    icon_->setFixedSize(22, 22);
    row->addWidget(icon_);
    label_ = new QLabel(AppTranslations::tr(SocialHubSections::labelKey(section)), this);
    label_->setWordWrap(true);
    row->addWidget(label_, 1);
    mark_ = new QLabel(this);
    mark_->setFixedSize(20, 20);
    row->addWidget(mark_);
    // Gives the icon and label their first look, so all three child labels must exist by now.
    setCurrent(false);
}

void SocialHubSectionRow::setCurrent(bool current) {
    current_ = current;
    const QColor tone = current ? Theme::brand : Theme::slate;
    icon_->setPixmap(Icons::icon(SocialHubSections::icon(section_), tone, 22).pixmap(22, 22));
    // The tone first: its repolish would otherwise bring back the weight set before it.
    Theme::setTone(label_, current ? Theme::Tone::brand : Theme::Tone::ink);
    label_->setFont(Theme::font(Theme::tokens().type.body, current ? 700 : 500));
    // A null pixmap clears the mark, but its fixed 20 pixel box stays, so the label keeps the same
    // width in both states.
    mark_->setPixmap(current ? Icons::icon(currentMark_, Theme::brand, 20).pixmap(20, 20) : QPixmap());
    // A bolder label may now take two lines.
    layout()->invalidate();
    updateGeometry();
    update();
}

void SocialHubSectionRow::paintEvent(QPaintEvent*) {
    if (!current_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.1));
    const int r = Theme::tokens().radii.large;
    // The half pixel inset keeps the antialiased edge inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

void SocialHubSectionRow::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    // Releasing outside the row cancels the tap, and other mouse buttons are ignored.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit tapped(section_);
}
