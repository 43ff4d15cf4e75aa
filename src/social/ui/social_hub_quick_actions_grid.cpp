/*
 * Lays the quick actions out as tappable cards in one or two columns and keeps their height in
 * proportion to their width. The constructor builds every card once; afterwards only their
 * positions and heights change. Each resize goes through place(), which takes the column count
 * from the page state, while heightForWidth() uses the same helpers, so the height asked of the
 * parent layout matches the tiles drawn.
 */
#include "social/ui/social_hub_quick_actions_grid.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include <cmath>

namespace {
constexpr int kHubGridGap = 12;

Card* socialHubQuickTile(const PresenceEnLignePageState::QuickActionTile& tile, QWidget* parent) {
    auto* card = new Card(parent);
    card->setObjectName(QStringLiteral("socialHubQuickAction_") + tile.labelKey);
    card->setTappable(true);
    card->setCursor(Qt::PointingHandCursor);
    const auto& sp = Theme::tokens().spacing;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.m, sp.l, sp.m));
    row->setSpacing(sp.l);
    auto* icon = new TintLabel(Theme::alpha(Theme::brand, 0.12), Theme::tokens().radii.control, card);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::icon(tile.icon, Theme::brand, 22).pixmap(22, 22));
    row->addWidget(icon);
    auto* label = new QLabel(AppTranslations::tr(tile.labelKey), card);
    label->setWordWrap(true);
    // Caps a wrapped label at two lines of its own font, plus 2 pixels of slack.
    label->setMaximumHeight(2 * QFontMetrics(Theme::font(Theme::tokens().type.body, 600)).lineSpacing() + 2);
    Theme::setText(label, Theme::tokens().type.body, 600, Theme::Tone::ink);
    row->addWidget(label, 1);
    row->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 20, card));
    return card;
}
}  // namespace

SocialHubQuickActionsGrid::SocialHubQuickActionsGrid(std::vector<Tile> tiles, std::function<void(Action)> onTap, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("socialHubQuickActionsGrid"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(kHubGridGap);
    for (const Tile& t : tiles) {
        Card* card = socialHubQuickTile(t, this);
        // The action is copied because t refers to the constructor's own parameter, which is gone
        // by the time a tap arrives.
        const Action action = t.action;
        connect(card, &Card::tapped, this, [onTap, action] {
            // An empty onTap is allowed; calling it unchecked would throw std::bad_function_call.
            if (onTap) onTap(action);
        });
        tiles_.push_back(card);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    place(width());
}

// Takes the gaps off before dividing: 520 pixels in two columns leave (520 - 12) / 2 = 254 per
// tile, and an aspect of 3.2 gives 79 after rounding. columns must be at least 1.
int SocialHubQuickActionsGrid::tileHeight(int width, int columns) const {
    const int tileWidth = (width - (columns - 1) * kHubGridGap) / columns;
    // Never lower than a row that holds the glyph and two lines.
    return std::max(64, int(std::lround(tileWidth / PresenceEnLignePageState::quickActionAspect(columns))));
}

int SocialHubQuickActionsGrid::heightForWidth(int width) const {
    const int columns = PresenceEnLignePageState::quickActionColumns(width);
    // Rounds up so a half-filled last row counts: five tiles in two columns give (5 + 1) / 2 = 3
    // rows and two gaps. Without tiles the height is 0.
    const int rows = (int(tiles_.size()) + columns - 1) / columns;
    return rows * tileHeight(width, columns) + std::max(0, rows - 1) * kHubGridGap;
}

QSize SocialHubQuickActionsGrid::sizeHint() const { return QSize(520, heightForWidth(520)); }

QSize SocialHubQuickActionsGrid::minimumSizeHint() const { return QSize(200, heightForWidth(std::max(200, width()))); }

void SocialHubQuickActionsGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place(e->size().width());
}

void SocialHubQuickActionsGrid::place(int width) {
    const int columns = PresenceEnLignePageState::quickActionColumns(width);
    const int h = tileHeight(std::max(1, width), columns);
    // Heights come before the early return, since a new width changes them even when the column
    // count stays the same.
    for (QWidget* t : tiles_) t->setFixedHeight(h);
    // columns_ starts at 0, so the constructor's call gets past this check and fills the grid.
    if (columns == columns_) return;
    columns_ = columns;
    for (QWidget* t : tiles_) grid_->removeWidget(t);
    for (int i = 0; i < int(tiles_.size()); ++i) grid_->addWidget(tiles_[size_t(i)], i / columns, i % columns);
    // Both columns are set each time, so going from two to one takes the stretch off the emptied
    // second column.
    for (int c = 0; c < 2; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
    updateGeometry();
}
