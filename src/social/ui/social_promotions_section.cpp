/*
 * Builds a shop's promotions as a column of cards and redraws them whenever the state object
 * reports a change. The constructor makes the state and the fixed top part once; rebuild() then
 * clears and refills only lines_ from the lines the state hands out. Clicks go the other way:
 * share runs a coroutine on the state in the background, while add and edit open the form sheet
 * with the section's context and shop.
 */
#include "social/ui/social_promotions_section.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "social/social_promotions_section_state.h"
#include "social/ui/social_promotion_form_sheet.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString spsTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

QToolButton* spsIconButton(const QString& icon, const QString& tip, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, Theme::brand, 20));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    Theme::setLook(b, "bareIcon");
    return b;
}
}  // namespace

SocialPromotionsSection::SocialPromotionsSection(CouponUiContext ctx, Boutique shop, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("socialPromotionsSection"));
    state_ = new SocialPromotionsSectionState(ctx_.service, ctx_.share, ctx_.clock, std::move(shop), this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(8);
    // With no shop the constructor stops before lines_ exists and before changed is connected, so
    // rebuild(), which uses lines_ unchecked, is not reached.
    if (!state_->hasShop()) return;
    auto* head = new QHBoxLayout;
    head->addWidget(HeadingKit::label(spsTr("social_promotions_title"), HeadingKit::heading(16), this), 1);
    // Asked once, when the section is built, whereas rebuild() asks again for each line's edit
    // button.
    if (state_->canManage()) {
        auto* add = new QPushButton(spsTr("social_promotion_add"), this);
        add->setObjectName(QStringLiteral("socialPromotionAdd"));
        add->setIcon(Icons::icon(QStringLiteral("add"), Theme::brand, 18));
        Theme::setLook(add, "text");
        connect(add, &QPushButton::clicked, this, [this] { showSocialPromotionFormSheet(ctx_, this, state_->shop()); });
        head->addWidget(add);
    }
    root->addLayout(head);
    auto* hint = HeadingKit::label(spsTr("social_promotions_hint"), HeadingKit::body(Theme::slate, 12, 400), this);
    hint->setWordWrap(true);
    root->addWidget(hint);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(8);
    root->addLayout(lines_);
    connect(state_, &SocialPromotionsSectionState::changed, this, &SocialPromotionsSection::rebuild);
    // The first fill is a direct call, since the present lines must show without waiting for a
    // changed signal.
    rebuild();
}

void SocialPromotionsSection::rebuild() {
    // The old cards go first; otherwise each change would add a second set below them.
    clearLayout(lines_);
    const std::vector<SocialPromotionsSectionState::Line> lines = state_->lines();
    if (lines.empty()) {
        auto* card = new QFrame(this);
        Theme::setLook(card, "card");
        card->setObjectName(QStringLiteral("socialPromotionsEmpty"));
        auto* l = new QVBoxLayout(card);
        auto* text = HeadingKit::label(spsTr("social_promotions_empty"), HeadingKit::body(), card);
        text->setWordWrap(true);
        l->addWidget(text);
        lines_->addWidget(card);
        return;
    }
    for (const SocialPromotionsSectionState::Line& line : lines) {
        auto* card = new QFrame(this);
        Theme::setLook(card, "card");
        // A promotion with the code ABC gets the name socialPromotion_ABC, which tells its card
        // from its siblings.
        card->setObjectName(QStringLiteral("socialPromotion_") + line.promotion.code);
        auto* row = new QHBoxLayout(card);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = HeadingKit::label(line.title, HeadingKit::heading(15), card);
        title->setWordWrap(true);
        texts->addWidget(title);
        auto* sub = HeadingKit::label(line.subtitle, HeadingKit::body(Theme::slate, 13), card);
        sub->setObjectName(QStringLiteral("socialPromotionSubtitle"));
        sub->setWordWrap(true);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        QToolButton* share = spsIconButton(QStringLiteral("share"), spsTr("social_share_promotion"), QStringLiteral("socialPromotionShare"), card);
        share->setEnabled(line.shareable);
        // A copy for the click handlers to capture by value: line refers into a vector local to
        // rebuild(), which is gone by the time a click arrives.
        const SocialPromotion promotion = line.promotion;
        connect(share, &QToolButton::clicked, this, [this, promotion] {
            // The coroutine lambda captures nothing and takes state and promotion as parameters,
            // which the coroutine frame keeps. Captures would live in the temporary lambda object,
            // destroyed at the end of this statement while the task may still be suspended.
            runInBackground([](SocialPromotionsSectionState* s, SocialPromotion p) -> QCoro::Task<void> {
                auto sharing = s->share(std::move(p));
                co_await sharing;
            }(state_, promotion), logBackgroundFailure(QStringLiteral("promotion share")));
        });
        row->addWidget(share);
        if (state_->canManage()) {
            QToolButton* edit = spsIconButton(QStringLiteral("edit"), spsTr("edit"), QStringLiteral("socialPromotionEdit"), card);
            connect(edit, &QToolButton::clicked, this, [this, promotion] { showSocialPromotionFormSheet(ctx_, this, state_->shop(), promotion); });
            row->addWidget(edit);
        }
        lines_->addWidget(card);
    }
}
