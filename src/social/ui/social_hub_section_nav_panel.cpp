/*
 * Stacks one tappable row per hub section inside a card, below a small title. Rows are created
 * once, in the order the section list gives them, and kept in rows_ so the highlight can move
 * without rebuilding anything.
 */
#include "social/ui/social_hub_section_nav_panel.h"

#include "foundation/app_translations.h"
#include "social/ui/social_hub_section_row.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

SocialHubSectionNavPanel::SocialHubSectionNavPanel(SocialHubSection current, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("socialHubSectionNavPanel"));
    const auto& sp = Theme::tokens().spacing;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(this);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(Card::shadowMargins() + QMargins(sp.m, sp.l, sp.m, sp.l));
    col->setSpacing(sp.xxs);
    auto* title = new QLabel(AppTranslations::tr(trKey("social_hub_drawer_title")), card);
    title->setObjectName(QStringLiteral("socialHubDrawerTitle"));
    title->setContentsMargins(sp.l, 0, sp.l, sp.s);
    Theme::setText(title, Theme::tokens().type.caption, 700, Theme::Tone::slate);
    col->addWidget(title);
    for (SocialHubSection s : SocialHubSections::all()) {
        auto* row = new SocialHubSectionRow(s, QStringLiteral("chevron_right"), card);
        // A tap is only forwarded as picked; the highlight stays where it is until setCurrent() is
        // called.
        connect(row, &SocialHubSectionRow::tapped, this, &SocialHubSectionNavPanel::picked);
        rows_.push_back(row);
        col->addWidget(row);
    }
    outer->addWidget(card);
    // Comes after the loop because it works through rows_.
    setCurrent(current);
}

// Updates every row, so the previously current one is cleared without being remembered.
void SocialHubSectionNavPanel::setCurrent(SocialHubSection section) {
    for (SocialHubSectionRow* row : rows_) row->setCurrent(row->section() == section);
}
