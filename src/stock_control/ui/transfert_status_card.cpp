/*
 * Builds the whole card once, in the constructor: an icon row, the count and the label, inside a
 * tappable card of fixed height. The wide flag picks the larger sizes. No pointer to the labels is
 * kept and there are no setters, so a new count or width calls for a new widget.
 */
#include "stock_control/ui/transfert_status_card.h"

#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TransfertStatusCard::TransfertStatusCard(const QString& label, int count, const QString& icon, const QColor& color, bool wide,
                                         std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(this);
    card->setBorderColor(Theme::alpha(color, 0.10));
    card->setTappable(true);
    outer->addWidget(card);
    // The shadow margins come on top, so 120 or 100 pixels remain for the card within them.
    setFixedHeight((wide ? 120 : 100) + Card::shadowMargins().top() + Card::shadowMargins().bottom());
    auto* v = new QVBoxLayout(card);
    // The layout spans the shadow area too; adding its margins to the padding keeps the contents
    // off the shadow.
    v->setContentsMargins(Card::shadowMargins() + QMargins(12, 6, 12, 6));
    v->setSpacing(2);
    auto* top = new QHBoxLayout;
    QLabel* glyph = Icons::label(icon, color, wide ? 22 : 18, card);
    Theme::setLook(glyph, "iconTile");
    Theme::setTone(glyph, Theme::toneOf(color));
    glyph->setFixedSize(wide ? 34 : 28, wide ? 34 : 28);
    glyph->setAlignment(Qt::AlignCenter);
    top->addWidget(glyph);
    top->addStretch(1);
    top->addWidget(Icons::label(QStringLiteral("arrow_forward"), Theme::grey, 14, card), 0, Qt::AlignTop);
    v->addLayout(top);
    // Takes up the spare height, so the count and label sit at the bottom whether the label runs
    // to one line or several.
    v->addStretch(1);
    auto* value = new QLabel(QString::number(count), card);
    value->setObjectName(QStringLiteral("statusCount"));
    value->setFont(Theme::font(wide ? 22 : 18, 800));
    Theme::setTone(value, Theme::toneOf(color));
    v->addWidget(value);
    auto* name = new QLabel(label, card);
    name->setObjectName(QStringLiteral("statusLabel"));
    name->setWordWrap(true);
    name->setFont(Theme::font(12, 500));
    Theme::setTone(name, Theme::Tone::slate);
    // At most four lines wide, two narrow.
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * (wide ? 4 : 2));
    v->addWidget(name);
    DebouncedTap::wrap(card, std::move(onTap));
}
