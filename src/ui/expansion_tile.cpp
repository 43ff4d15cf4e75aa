/*
 * Builds a tile whose open state is stored nowhere but in the body's own hidden flag. A tap on the
 * header reaches setExpanded through the ink well with the opposite state, and setExpanded changes
 * the body, the chevron and the toggled signal together. Callers fill the body through
 * bodyLayout().
 */
#include "ui/expansion_tile.h"

#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ExpansionTile::ExpansionTile(const QString& icon, const QString& title, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(this, "well");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(12, 4, 12, 4);
    l->setSpacing(0);
    auto* head = new QWidget;
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 8, 0, 8);
    hl->setSpacing(10);
    hl->addWidget(Icons::label(icon, Theme::brand, 20, head));
    auto* t = HeadingKit::label(title, CheckoutUiTheme::title(14), head);
    t->setWordWrap(true);
    hl->addWidget(t, 1);
    chevron_ = Icons::label(QStringLiteral("expand_more"), Theme::slate, 22, head);
    hl->addWidget(chevron_);
    auto* well = new DebouncedInkWell(head, [this] { setExpanded(!isExpanded()); }, 10, this);
    well->setObjectName(QStringLiteral("expansionHeader"));
    well->setCursor(Qt::PointingHandCursor);
    l->addWidget(well);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("expansionBody"));
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 10);
    bodyLayout_->setSpacing(6);
    l->addWidget(body_);
    body_->setVisible(false);
}

// Asks isHidden() and not isVisible(), which is also false while a parent or the window is not
// shown: a tile opened on a hidden page still counts as expanded.
bool ExpansionTile::isExpanded() const { return !body_->isHidden(); }

void ExpansionTile::setExpanded(bool on) {
    // Setting the current state again emits nothing, so a handler may call back without looping.
    if (on == isExpanded()) return;
    body_->setVisible(on);
    chevron_->setText(Icons::glyph(on ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
    emit toggled(on);
}
