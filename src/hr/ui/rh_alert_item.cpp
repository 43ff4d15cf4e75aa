/*
 * Builds the tile that shows one HR alert. One colour is chosen from the priority text and then
 * drives the border, the icon and the pill, so the three agree. The caller's callback is connected
 * to the tap of the finished card.
 */
#include "hr/ui/rh_alert_item.h"

#include "hr/rh_alerte.h"
#include "hr/rh_notification_service.h"
#include "hr/ui/rh_accents.h"
#include "ui/icons.h"
#include "ui/line_clamp_label.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The priority's pill: its text on a pale fill of its colour.
class RhaiPill : public QLabel {
public:
    RhaiPill(const QString& text, const QColor& color, QWidget* parent) : QLabel(text, parent), color_(color) {
        setObjectName(QStringLiteral("rhAlertPriority"));
        setAlignment(Qt::AlignCenter);
        setFont(Theme::font(11, 700));
        setContentsMargins(8, 2, 8, 2);
        Theme::setTextColor(this, color);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(color_, 0.14));
        // Half the height as radius makes round ends: a pill 20 high gets a radius of 10.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The painter ends first because QLabel opens its own on the same widget, and only one may
        // be active. The text then lands on top of the fill.
        p.end();
        QLabel::paintEvent(e);
    }

private:
    QColor color_;
};
}  // namespace

namespace RhAlertItem {

QColor priorityColor(const QString& priority) {
    if (priority == RhAlerte::high) return Theme::errorRed;
    if (priority == RhAlerte::medium) return Theme::orange;
    return RhAccents::blueGrey;
}

// The card is returned without a parent, so the caller must put it in a layout or give it one. The
// callback is connected with the card as context, so it goes when the card does.
QWidget* make(const QString& title, const QString& message, const QString& priority, std::function<void()> onTap) {
    const QColor color = priorityColor(priority);
    auto* card = new Card;
    card->setObjectName(QStringLiteral("rhAlertItem"));
    card->setBorderColor(Theme::alpha(color, 0.3));
    card->setTappable(true);
    card->setCursor(Qt::PointingHandCursor);
    QObject::connect(card, &Card::tapped, card, std::move(onTap));
    auto* h = new QHBoxLayout(card);
    h->setContentsMargins(Card::shadowMargins() + QMargins(12, 10, 12, 10));
    h->setSpacing(12);
    h->addWidget(Icons::label(QStringLiteral("warning"), color, 24, card), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* t = new QLabel(title, card);
    t->setObjectName(QStringLiteral("rhAlertTitle"));
    t->setWordWrap(true);
    Theme::setText(t, 14, 700, Theme::Tone::ink);
    texts->addWidget(t);
    auto* m = new LineClampLabel(message, 2, card);
    m->setObjectName(QStringLiteral("rhAlertMessage"));
    Theme::setText(m, 13, 500, Theme::Tone::slate);
    texts->addWidget(m);
    // The texts take the spare width; the pill's fixed size policy keeps it at its text's size.
    h->addLayout(texts, 1);
    h->addWidget(new RhaiPill(RhNotificationService::priorityText(priority), color, card), 0, Qt::AlignVCenter);
    return card;
}

}  // namespace RhAlertItem
