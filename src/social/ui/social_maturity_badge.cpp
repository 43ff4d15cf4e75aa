/*
 * Shows a maturity score as text inside a rounded pill. The score is the only state: the text is
 * refreshed when it is set, while the fill and border take their colour from it at each paint.
 */
#include "social/ui/social_maturity_badge.h"

#include "foundation/app_translations.h"
#include "social/social_maturity.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

SocialMaturityBadge::SocialMaturityBadge(int score, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("socialMaturityBadge"));
    const Theme::Tokens& t = Theme::tokens();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.spacing.base, t.spacing.xs, t.spacing.base, t.spacing.xs);
    text_ = new QLabel(this);
    row->addWidget(text_);
    // Maximum keeps layouts from stretching the pill wider than its text needs.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setScore(score);
}

QColor SocialMaturityBadge::color() const { return SocialMaturity::color(score_); }

void SocialMaturityBadge::setScore(int score) {
    // Stored first, because color() below reads score_.
    score_ = score;
    text_->setText(trParams(QStringLiteral("social_maturity_score"), {{QStringLiteral("score"), QString::number(score)}}));
    Theme::setText(text_, Theme::tokens().type.small, 600, Theme::Tone::none);
    Theme::setTextColor(text_, color());
    update();
}

void SocialMaturityBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::alpha(color(), 0.35), 1));
    p.setBrush(Theme::alpha(color(), 0.12));
    // A radius of half the height makes the ends semicircles: a 24 pixel high badge has a 23 pixel
    // rectangle and a radius of 11.5.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

SocialMaturityBadge* buildSocialMaturityBadge(int score, QWidget* parent) { return new SocialMaturityBadge(score, parent); }
