/*
 * Builds a dashboard from the page state in one pass: a reminder banner, a checklist card, then a
 * header, a possible address notice and two grids of actions. The state is only read during
 * construction and no reference to it is kept, so showing a newer state takes a new widget.
 * Without a status, only the header and the grids appear. Both grids report to the same onAction
 * callback.
 */
#include "social/ui/social_hub_overview.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "social/ui/social_hub_quick_actions_grid.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Expects a count above zero; the constructor leaves the banner out otherwise.
QWidget* socialHubReminderBanner(int count, QWidget* parent) {
    auto* banner = new TintLabel(Theme::alpha(Theme::orange, 0.12), Theme::tokens().radii.large, parent);
    banner->setObjectName(QStringLiteral("socialHubReminder"));
    const auto& sp = Theme::tokens().spacing;
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(sp.xxl, sp.l, sp.xxl, sp.l);
    row->setSpacing(sp.l);
    row->addWidget(Icons::label(QStringLiteral("notifications"), Theme::orange, 22, banner));
    auto* text = new QLabel(CountText::tr(trKey("social_unshared_reminder"), count), banner);
    text->setObjectName(QStringLiteral("socialHubReminderText"));
    text->setWordWrap(true);
    Theme::setText(text, Theme::tokens().type.body, 600, Theme::Tone::deepOrange);
    row->addWidget(text, 1);
    return banner;
}

// Makes one row per checklist item, in the order of the status. An empty checklist still gives a
// card, just without rows.
QWidget* socialHubChecklistCard(const SocialPresenceStatus& status, QWidget* parent) {
    auto* card = new Card(parent);
    card->setObjectName(QStringLiteral("socialHubChecklist"));
    const auto& sp = Theme::tokens().spacing;
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.s, sp.xxl, sp.s));
    col->setSpacing(0);
    bool first = true;
    for (const SocialChecklistItem& item : status.checklist) {
        // The line goes before every item but the first, so four items get three lines and none
        // sits at the card's top or bottom edge.
        if (!first) {
            auto* line = new QWidget(card);
            line->setAttribute(Qt::WA_StyledBackground, true);
            line->setFixedHeight(1);
            Theme::setLook(line, "divider");
            col->addWidget(line);
        }
        first = false;
        auto* row = new QWidget(card);
        row->setObjectName(QStringLiteral("socialHubChecklist_") + item.id);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, sp.base, 0, sp.base);
        h->setSpacing(sp.l);
        // Done items differ by icon, colour, weight and a struck-out label, so the difference does
        // not rest on colour alone.
        h->addWidget(Icons::label(item.done ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                                  item.done ? Theme::brand : Theme::greyLight, 22, row));
        auto* label = new QLabel(AppTranslations::tr(PresenceEnLignePageState::checklistLabelKey(item.id)), row);
        label->setWordWrap(true);
        Theme::setText(label, Theme::tokens().type.body, item.done ? 600 : 500, item.done ? Theme::Tone::ink : Theme::Tone::grey);
        // Runs after Theme::setText and starts from the label's current font, so the strike-out is
        // added to the size and weight set there.
        if (item.done) {
            QFont f = label->font();
            f.setStrikeOut(true);
            label->setFont(f);
        }
        h->addWidget(label, 1);
        col->addWidget(row);
    }
    return card;
}
}  // namespace

SocialHubOverview::SocialHubOverview(const PresenceEnLignePageState& state,
                                     std::function<void(PresenceEnLignePageState::QuickAction)> onAction, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("socialHubOverview"));
    const auto& sp = Theme::tokens().spacing;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(sp.xxl);
    const std::optional<SocialPresenceStatus>& status = state.status();
    // The optional is tested before it is read. A count of zero leaves no banner and no gap, since
    // nothing is added to the layout.
    if (status && status->unsharedCount > 0) col->addWidget(socialHubReminderBanner(status->unsharedCount, this));
    if (status) col->addWidget(socialHubChecklistCard(*status, this));
    auto* header = new QLabel(AppTranslations::tr(trKey("social_quick_actions")), this);
    header->setObjectName(QStringLiteral("socialHubQuickActionsTitle"));
    Theme::setText(header, Theme::tokens().type.large, 700, Theme::Tone::ink);
    col->addWidget(header);
    // Also requires a status, so that the notice does not appear while there is no status to judge
    // by.
    if (status && !state.hasAddress()) {
        auto* notice = new QLabel(AppTranslations::tr(trKey("ma_vitrine_no_address_notice")), this);
        notice->setObjectName(QStringLiteral("socialHubNoAddressNotice"));
        notice->setWordWrap(true);
        Theme::setText(notice, Theme::tokens().type.body, 600, Theme::Tone::ink);
        col->addWidget(notice);
    }
    // Only this first grid depends on the state. onAction is passed on without a move because the
    // second grid needs it too.
    first_ = new SocialHubQuickActionsGrid(state.offeredFirstQuickActions(), onAction, this);
    first_->setObjectName(QStringLiteral("socialHubQuickActionsFirst"));
    col->addWidget(first_);
    // This list comes from a static function, so it does not vary with the state given to the
    // constructor.
    second_ = new SocialHubQuickActionsGrid(PresenceEnLignePageState::secondQuickActions(), onAction, this);
    second_->setObjectName(QStringLiteral("socialHubQuickActionsSecond"));
    col->addWidget(second_);
}
