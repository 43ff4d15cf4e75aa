/*
 * Shows a presence status as a score with a badge, a progress bar, a line of step counts and an
 * address row. The constructor builds these widgets once and keeps pointers to those that change;
 * setStatus then rewrites them from a single status, so they agree with each other. Nothing here
 * watches for changes, so the owner has to call setStatus again when the status does. Copying the
 * address is left to the callback given at construction.
 */
#include "social/ui/social_hub_compact_status_bar.h"

#include "foundation/app_translations.h"
#include "social/presence_en_ligne_page_state.h"
#include "social/ui/social_maturity_badge.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// The callback may be empty; the copy button then does nothing when clicked.
SocialHubCompactStatusBar::SocialHubCompactStatusBar(std::function<void()> onCopyAddress, QWidget* parent)
    : QWidget(parent), onCopy_(std::move(onCopyAddress)) {
    setObjectName(QStringLiteral("socialHubCompactStatusBar"));
    const auto& sp = Theme::tokens().spacing;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(this);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.l, sp.xxl, sp.l));
    col->setSpacing(sp.m);
    // The badge goes under the score when the side panel has no room beside it.
    auto* top = new QWidget(card);
    auto* flow = new FlowLayout(top, sp.m, sp.s);
    flow->setContentsMargins(0, 0, 0, 0);
    score_ = new QLabel(top);
    score_->setObjectName(QStringLiteral("socialHubScore"));
    Theme::setText(score_, Theme::tokens().type.control, 700, Theme::Tone::ink);
    flow->addWidget(score_);
    // The 0 is only a starting score, replaced by setStatus at the end of the constructor.
    badge_ = buildSocialMaturityBadge(0, top);
    flow->addWidget(badge_);
    col->addWidget(top);
    progress_ = new QProgressBar(card);
    progress_->setObjectName(QStringLiteral("socialHubProgress"));
    // A thousand steps let the bar show a fraction to a tenth of a percent, where whole percents
    // would move it in coarser jumps.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    col->addWidget(progress_);
    steps_ = new QLabel(card);
    steps_->setObjectName(QStringLiteral("socialHubSteps"));
    steps_->setWordWrap(true);
    Theme::setText(steps_, Theme::tokens().type.caption, 500, Theme::Tone::slate);
    col->addWidget(steps_);
    addressRow_ = new QWidget(card);
    addressRow_->setObjectName(QStringLiteral("socialHubAddressRow"));
    auto* arow = new QHBoxLayout(addressRow_);
    arow->setContentsMargins(0, 0, 0, 0);
    arow->setSpacing(sp.s);
    address_ = new ElidedLabel(QString(), addressRow_);
    address_->setObjectName(QStringLiteral("socialHubShopAddress"));
    Theme::setText(address_, Theme::tokens().type.caption, 600, Theme::Tone::brand);
    arow->addWidget(address_, 1);
    auto* copy = new QToolButton(addressRow_);
    copy->setObjectName(QStringLiteral("socialHubCopyAddress"));
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    copy->setIcon(Icons::icon(QStringLiteral("content_copy"), Theme::brand, 18));
    copy->setToolTip(AppTranslations::tr(trKey("social_copy_shop_link")));
    // The callback gets no argument, so whoever supplies it must know which address to copy.
    connect(copy, &QToolButton::clicked, this, [this] {
        if (onCopy_) onCopy_();
    });
    arow->addWidget(copy);
    col->addWidget(addressRow_);
    outer->addWidget(card);
    // Fills the labels from a default status, so they are not blank before the first real one. It
    // has to come last, because setStatus uses every widget pointer set above.
    setStatus(SocialPresenceStatus{});
}

void SocialHubCompactStatusBar::setStatus(const SocialPresenceStatus& status) {
    const int score = status.maturityScore();
    score_->setText(trParams(trKey("social_maturity_score"), {{QStringLiteral("score"), QString::number(score)}}));
    badge_->setScore(score);
    // Rounds rather than cuts off: two thirds gives 667, not 666. progressOf has to stay between 0
    // and 1, since QProgressBar ignores a value outside its range.
    progress_->setValue(int(std::lround(PresenceEnLignePageState::progressOf(status) * 1000)));
    steps_->setText(trParams(trKey("social_checklist_progress"), {{QStringLiteral("done"), QString::number(status.completedSteps())},
                                                                 {QStringLiteral("total"), QString::number(status.checklist.size())}}));
    address_->setFullText(status.shopUrl);
    // An address that is empty or only spaces hides the whole row, copy button included. The
    // trimming serves this test alone; the label gets the address as it is.
    addressRow_->setVisible(!status.shopUrl.trimmed().isEmpty());
}
