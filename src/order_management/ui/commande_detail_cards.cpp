/*
 * Builds the small widgets that the order's detail sheet is put together from, and turns the
 * view's tones into theme tones and colours. The builders return new widgets that the caller must
 * place in a layout or give a parent, since nothing here keeps hold of them. sectionCard returns
 * its body layout along with the card, and callers append their rows to that body. No state is
 * kept between calls.
 */
#include "order_management/ui/commande_detail_cards.h"

#include "ui/icons.h"
#include "ui/surfaces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace CommandeDetailCards {

using Tone = CommandeDetailView::Tone;

// Neutral, and a value outside the enum, leaves the switch and ends at ink. Without a default case
// the compiler can warn when a new tone is not handled.
Theme::Tone toneOf(Tone tone) {
    switch (tone) {
    case Tone::green: return Theme::Tone::brand;
    case Tone::darkGreen: return Theme::Tone::brandDark;
    case Tone::red: return Theme::Tone::error;
    case Tone::orange: return Theme::Tone::orange;
    case Tone::neutral: break;
    }
    return Theme::Tone::ink;
}

// The same five cases as toneOf, for places that need a QColor, such as icons and borders. The two
// must change together.
QColor colorOf(Tone tone) {
    switch (tone) {
    case Tone::green: return Theme::brand;
    case Tone::darkGreen: return Theme::brandDark;
    case Tone::red: return Theme::errorRed;
    case Tone::orange: return Theme::orange;
    case Tone::neutral: break;
    }
    return Theme::darkText;
}

SectionCard sectionCard(const QString& title, const QString& icon, const QColor& iconColor, QWidget* trailing) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("detailSectionCard"));
    auto* l = new QVBoxLayout(card);
    const QMargins m = Card::shadowMargins();
    // The padding is added to the shadow's margins, so the content keeps its 14 and 12 pixels
    // whatever the shadow takes.
    l->setContentsMargins(m.left() + 14, m.top() + 12, m.right() + 14, m.bottom() + 12);
    l->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    QLabel* tile = Icons::label(icon, iconColor, 18, card);
    tile->setFixedSize(32, 32);
    tile->setAlignment(Qt::AlignCenter);
    Theme::setLook(tile, "iconTile");
    // The tile's tone is looked up from the icon's colour, so a caller passes one colour for both.
    Theme::setTone(tile, Theme::toneOf(iconColor));
    head->addWidget(tile);
    auto* t = new QLabel(title, card);
    t->setObjectName(QStringLiteral("detailSectionTitle"));
    t->setWordWrap(true);
    Theme::setText(t, Theme::tokens().type.control, 800, Theme::Tone::ink);
    head->addWidget(t, 1);
    if (trailing) head->addWidget(trailing);
    l->addLayout(head);
    return {card, l};
}

QWidget* infoRow(const QString& label, const QString& value, Tone tone) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("detailInfoRow"));
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 3, 0, 3);
    l->setSpacing(8);
    auto* k = new QLabel(label, w);
    k->setWordWrap(true);
    Theme::setText(k, Theme::tokens().type.body, 500, Theme::Tone::slate);
    auto* v = new QLabel(value, w);
    v->setObjectName(QStringLiteral("detailInfoValue"));
    // Plain text shows a value holding < or & as it stands; by default a label may read it as rich
    // text.
    v->setTextFormat(Qt::PlainText);
    v->setWordWrap(true);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Theme::setText(v, Theme::tokens().type.body, 700, toneOf(tone));
    l->addWidget(k, 2);
    l->addWidget(v, 3);
    return w;
}

QLabel* badge(const QString& text, Theme::Tone tone) {
    auto* b = new QLabel(text);
    b->setObjectName(QStringLiteral("detailBadge"));
    Theme::setLook(b, "pill");
    Theme::setTone(b, tone);
    // Maximum stops a layout from stretching the pill wider than its text.
    b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return b;
}

QWidget* figureCard(const QColor& color, const QString& icon, const QString& label, const QString& value) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("quickFigure"));
    card->setBorderColor(Theme::alpha(color, 0.2));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets several figures share a narrow row without forcing it wider.
    card->setMinimumWidth(0);
    auto* l = new QVBoxLayout(card);
    const QMargins m = Card::shadowMargins();
    l->setContentsMargins(m.left() + 8, m.top() + 8, m.right() + 8, m.bottom() + 8);
    l->setSpacing(4);
    l->addWidget(Icons::label(icon, color, 18, card), 0, Qt::AlignLeft);
    QLabel* v = text(value, Theme::tokens().type.control, 800, Theme::Tone::ink);
    v->setObjectName(QStringLiteral("quickFigureValue"));
    v->setMinimumWidth(0);
    l->addWidget(v);
    QLabel* k = text(label, Theme::tokens().type.caption, 600, Theme::Tone::slate);
    k->setMinimumWidth(0);
    l->addWidget(k);
    return card;
}

// Wraps by default; a caller that needs a single line turns word wrap off afterwards.
QLabel* text(const QString& t, int size, int weight, Theme::Tone tone) {
    auto* l = new QLabel(t);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

QScrollArea* scroller(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so its texts wrap to fit, which matters as there
    // is no horizontal bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    scroll->setWidget(content);
    return scroll;
}

}  // namespace CommandeDetailCards
