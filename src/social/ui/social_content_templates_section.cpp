/*
 * Lays out the state's templates as a horizontal strip of equal cards under a title and a hint.
 * The strip is built once, in the constructor that takes the state; the other constructor only
 * makes that state and delegates. Each card keeps just its index, which a tap passes to
 * openEditor. There the state turns the index into an editor state, and a new sheet takes that
 * over and opens.
 */
#include "social/ui/social_content_templates_section.h"

#include "foundation/app_translations.h"
#include "social/social_content_templates_section_state.h"
#include "social/social_template_editor_state.h"
#include "social/ui/social_services.h"
#include "social/ui/social_template_editor_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/line_clamp_label.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QString sctTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
// Height of one card; the scroll area around the strip is made 12 px taller.
constexpr int sctStripHeight = 118;
constexpr int sctCardWidth = 160;
constexpr int sctCardGap = 10;
}  // namespace

// The shop and the lists are taken by value so they can be moved on into the state without another
// copy.
SocialContentTemplatesSection::SocialContentTemplatesSection(SocialUiSources sources, Boutique shop, std::vector<Produit> publishedProducts,
                                                             std::vector<SocialPromotion> promotions, QWidget* parent)
    : SocialContentTemplatesSection(std::make_unique<SocialContentTemplatesSectionState>(sources.social.presence(), sources.social.share(),
                                                                                          sources.clock, std::move(shop),
                                                                                          std::move(publishedProducts), std::move(promotions)),
                                    parent) {}

SocialContentTemplatesSection::SocialContentTemplatesSection(std::unique_ptr<SocialContentTemplatesSectionState> state, QWidget* parent)
    : QWidget(parent), state_(std::move(state)) {
    setObjectName(QStringLiteral("socialContentTemplatesSection"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(8);
    root->addWidget(HeadingKit::label(sctTr("social_templates_title"), HeadingKit::heading(16), this));
    auto* hint = HeadingKit::label(sctTr("social_templates_hint"), HeadingKit::body(Theme::slate, 12, 400), this);
    hint->setWordWrap(true);
    root->addWidget(hint);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("socialTemplatesStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The strip widens with the viewport, but the fixed card sizes set its minimum width. Three
    // cards need 3 * 160 + 2 * 10 = 500 px, and below that the horizontal bar appears.
    scroll->setWidgetResizable(true);
    // 118 + 12 = 130 px in all, which leaves some room under the cards for the horizontal bar, as
    // the vertical one is switched off.
    scroll->setFixedHeight(sctStripHeight + 12);
    // A scroll area grows by default, which would spread the section's title and hint apart.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(sctCardGap);
    const QColor tint = state_->tint();
    const std::vector<SocialContentTemplate>& templates = state_->templates();
    for (int i = 0; i < int(templates.size()); ++i) {
        auto* card = new Card(strip);
        card->setObjectName(QStringLiteral("socialTemplate_") + templates[size_t(i)].id);
        card->setFixedSize(sctCardWidth, sctStripHeight);
        card->setFill(Theme::alpha(tint, 0.08));
        card->setBorderColor(Theme::alpha(tint, 0.3));
        card->setShadow(Qt::transparent, 0, 0);
        card->setRadius(12);
        card->setTappable(true);
        card->setCursor(Qt::PointingHandCursor);
        auto* col = new QVBoxLayout(card);
        col->setContentsMargins(12, 12, 12, 12);
        col->setSpacing(8);
        col->addWidget(Icons::label(QStringLiteral("description"), tint, 26, card));
        auto* title = new LineClampLabel(AppTranslations::tr(templates[size_t(i)].titleKey), 2, card);
        title->setObjectName(QStringLiteral("socialTemplateTitle"));
        Theme::setText(title, 14, 700, Theme::Tone::ink);
        col->addWidget(title);
        // Takes up the spare height below the title, so the icons and titles of all cards start at
        // the same level whether a title has one line or two.
        col->addStretch(1);
        // The index must match the order of templates(), because it is all that openEditor gets to
        // find the template.
        connect(card, &Card::tapped, this, [this, i] { openEditor(i); });
        row->addWidget(card);
    }
    // Takes the leftover width, so a few cards stay together at the start of a wide strip.
    row->addStretch(1);
    scroll->setWidget(strip);
    root->addWidget(scroll);
}

// Defined here because the header only forward-declares the state, and unique_ptr needs the
// complete type to delete it.
SocialContentTemplatesSection::~SocialContentTemplatesSection() = default;

// Returns null, with nothing opened, when the state gives no editor for the index. Otherwise the
// sheet is a child of this section, so Qt deletes it with the section at the latest and the caller
// must not own the pointer.
SocialTemplateEditorSheet* SocialContentTemplatesSection::openEditor(int index) {
    std::unique_ptr<SocialTemplateEditorState> editor = state_->openEditor(index);
    if (!editor) return nullptr;
    auto* sheet = new SocialTemplateEditorSheet(std::move(editor), this);
    sheet->open();
    return sheet;
}
