/*
 * Draws one card for each line the state has prepared: a round day badge, a title with a subtitle,
 * and a share button. The cards are built once, in the constructor that takes the state, and later
 * changes to the lines are not picked up. A click on share sends the line's index back to the
 * state, which does the sharing as a background task.
 */
#include "social/ui/social_editorial_calendar_section.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "social/social_editorial_calendar_section_state.h"
#include "social/ui/social_services.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString secTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
// Side of the square badge in pixels; half of it, 20, is used as the corner radius, which makes
// the badge a circle.
constexpr int secBadge = 40;
}  // namespace

// Only builds the state and delegates. Unlike the published products, the unshared ones come as a
// list of their own, and both are moved into the state.
SocialEditorialCalendarSection::SocialEditorialCalendarSection(SocialUiSources sources, Boutique shop, std::vector<Produit> publishedProducts,
                                                               std::vector<Produit> unsharedProducts, std::vector<SocialPromotion> promotions,
                                                               QWidget* parent)
    : SocialEditorialCalendarSection(std::make_unique<SocialEditorialCalendarSectionState>(
                                         sources.social.presence(), sources.social.share(), sources.clock, std::move(shop),
                                         std::move(publishedProducts), std::move(unsharedProducts), std::move(promotions)),
                                     parent) {}

SocialEditorialCalendarSection::SocialEditorialCalendarSection(std::unique_ptr<SocialEditorialCalendarSectionState> state, QWidget* parent)
    : QWidget(parent), state_(std::move(state)) {
    setObjectName(QStringLiteral("socialEditorialCalendarSection"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(8);
    root->addWidget(HeadingKit::label(secTr("social_calendar_title"), HeadingKit::heading(16), this));
    auto* hint = HeadingKit::label(secTr("social_calendar_hint"), HeadingKit::body(Theme::slate, 12, 400), this);
    hint->setWordWrap(true);
    root->addWidget(hint);
    const QColor tint = state_->tint();
    const std::vector<SocialEditorialCalendarSectionState::Line>& lines = state_->lines();
    for (int i = 0; i < int(lines.size()); ++i) {
        const SocialEditorialCalendarSectionState::Line& line = lines[size_t(i)];
        auto* card = new QFrame(this);
        // The date makes the name differ from card to card as long as no two lines share a day.
        card->setObjectName(QStringLiteral("socialCalendarDay_") + line.suggestion.date.toString(QStringLiteral("yyyyMMdd")));
        Theme::setLook(card, "card");
        auto* row = new QHBoxLayout(card);
        row->setSpacing(12);
        auto* badge = new TintLabel(Theme::alpha(tint, 0.12), secBadge / 2.0, card);
        badge->setObjectName(QStringLiteral("socialCalendarBadge"));
        badge->setFixedSize(secBadge, secBadge);
        badge->setAlignment(Qt::AlignCenter);
        badge->setText(line.dayNumber);
        badge->setFont(Theme::font(15, 700));
        Theme::setTextColor(badge, tint);
        row->addWidget(badge);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = HeadingKit::label(line.title, HeadingKit::heading(15), card);
        title->setWordWrap(true);
        texts->addWidget(title);
        auto* sub = HeadingKit::label(line.subtitle, HeadingKit::body(Theme::slate, 13), card);
        sub->setObjectName(QStringLiteral("socialCalendarSubtitle"));
        sub->setWordWrap(true);
        texts->addWidget(sub);
        // The stretch gives the texts all the spare width, so the badge and the share button keep
        // to the two ends and long texts wrap between them.
        row->addLayout(texts, 1);
        auto* share = new QToolButton(card);
        share->setObjectName(QStringLiteral("socialCalendarShare"));
        share->setIcon(Icons::icon(QStringLiteral("share"), Theme::brand, 20));
        share->setToolTip(secTr("social_share_caption"));
        share->setAutoRaise(true);
        Theme::setLook(share, "bareIcon");
        // Captures the index and not the line, which is a reference local to the loop. The click
        // returns without waiting for the share to finish; a failure goes to the handler labelled
        // "calendar share", and nothing is shown on the card from here.
        connect(share, &QToolButton::clicked, this, [this, i] {
            runInBackground(state_->share(i), logBackgroundFailure(QStringLiteral("calendar share")));
        });
        row->addWidget(share);
        root->addWidget(card);
    }
}

// Must stay in this file, where the state's type is complete and unique_ptr can delete it.
SocialEditorialCalendarSection::~SocialEditorialCalendarSection() = default;
