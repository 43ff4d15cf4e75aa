/*
 * Builds a card around one piece of text, with a button to copy it and one to share it. The state
 * object supplies the text and the tint and carries out both actions; the widget lays them out and
 * starts the actions in the background. Text and tint are read once, in the constructor. After
 * that only the button row changes, when a resize switches it between side by side and stacked.
 */
#include "social/ui/social_bio_link_section.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "social/social_bio_link_section_state.h"
#include "social/ui/social_services.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString sblTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

QPushButton* sblButton(const char* key, const QString& icon, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(sblTr(key), parent);
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, Theme::brand, 18));
    Theme::setLook(b, "outline");
    return b;
}
}  // namespace

SocialBioLinkSection::SocialBioLinkSection(SocialUiSources sources, Boutique shop, QWidget* parent)
    : SocialBioLinkSection(sources.social.presence(), sources.social.share(), std::move(shop), parent) {}

// state_ is made in the initialiser list because the body already reads the tint and the text from
// it.
SocialBioLinkSection::SocialBioLinkSection(const SocialPresenceService& presence, SocialShareService& sharing, Boutique shop, QWidget* parent)
    : QWidget(parent), state_(std::make_unique<SocialBioLinkSectionState>(presence, sharing, std::move(shop))) {
    setObjectName(QStringLiteral("socialBioLinkSection"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    Theme::setLook(card, "card");
    root->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setSpacing(8);
    col->addWidget(HeadingKit::label(sblTr("social_bio_link_title"), HeadingKit::heading(16), card));
    auto* hint = HeadingKit::label(sblTr("social_bio_link_hint"), HeadingKit::body(Theme::slate, 12, 400), card);
    hint->setWordWrap(true);
    col->addWidget(hint);

    const QColor tint = state_->tint();
    auto* box = new Card(card);
    box->setObjectName(QStringLiteral("socialBioLinkBox"));
    box->setFill(Theme::alpha(tint, 0.08));
    box->setBorderColor(Theme::alpha(tint, 0.3));
    box->setShadow(Qt::transparent, 0, 0);
    box->setRadius(12);
    auto* boxCol = new QVBoxLayout(box);
    // The padding is added to the margins the box has at this point. If those were 4 on each side,
    // the result would be 16, 14, 16, 14.
    boxCol->setContentsMargins(box->contentsMargins() + QMargins(12, 10, 12, 10));
    auto* text = HeadingKit::label(state_->text(), HeadingKit::body(Theme::darkText, 14, 500), box);
    text->setObjectName(QStringLiteral("socialBioLinkText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxCol->addWidget(text);
    col->addWidget(box);

    auto* buttons = new QHBoxLayout;
    buttons_ = buttons;
    buttons->setSpacing(8);
    QPushButton* copy = sblButton("social_copy_bio", QStringLiteral("content_copy"), QStringLiteral("socialBioLinkCopy"), card);
    // The click handler returns at once. A failure goes to the log under the given name, and this
    // widget shows nothing for it.
    connect(copy, &QPushButton::clicked, this, [this] { runInBackground(state_->copy(), logBackgroundFailure(QStringLiteral("bio copy"))); });
    buttons->addWidget(copy, 1);
    QPushButton* share = sblButton("social_share_bio", QStringLiteral("share"), QStringLiteral("socialBioLinkShare"), card);
    connect(share, &QPushButton::clicked, this, [this] { runInBackground(state_->share(), logBackgroundFailure(QStringLiteral("bio share"))); });
    buttons->addWidget(share, 1);
    col->addLayout(buttons);
}

// Defined here, where SocialBioLinkSectionState is a complete type. The header only declares it,
// and unique_ptr cannot delete an incomplete type.
SocialBioLinkSection::~SocialBioLinkSection() = default;

void SocialBioLinkSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both labels side by side are wider than a phone; stacked, they share no stretch, which
    // would spread the card's lines apart.
    const bool stacked = Theme::bandFor(width()) <= Theme::Band::phone;
    // The section's own width decides, not the window's, so a narrow column in a wide window
    // stacks too. Copy comes first in the row and ends up on top.
    buttons_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    for (int i = 0; i < buttons_->count(); ++i) buttons_->setStretch(i, stacked ? 0 : 1);
}
