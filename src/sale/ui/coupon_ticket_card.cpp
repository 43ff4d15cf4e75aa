/*
 * Builds a coupon ticket as one frame holding a badge, a column of texts and, at the right, an
 * optional extra widget and a chevron. ticketCard asks CouponLogic once whether the card is active
 * and passes the answer to the frame, the badge and the text tones, so they agree. The wording
 * comes from CouponLogic too. The frame takes the clicks for the whole ticket. The card is a
 * picture of the promotion at the time given: a later change needs a new card.
 */
#include "sale/ui/coupon_ticket_card.h"

#include "sale/ui/coupon_logic.h"
#include "ui/heading_kit.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The ticket's frame: a white card whose left and right edges are notched like a coupon.
class TicketFrame : public QWidget {
public:
    // An inactive card gets a fainter shadow and border. ticketCard sets this and onTap right
    // after construction, before the first paint.
    bool active = true;
    std::function<void()> onTap;
    explicit TicketFrame(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The card is drawn smaller than the widget to leave room for its shadow. The further half
        // pixel puts the one-pixel border on whole pixels, where it stays sharp.
        const QRectF r = QRectF(rect()).marginsRemoved(QMarginsF(Card::shadowMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
        Paint::shadow(p, r, 14, Theme::alpha(Theme::darkText, active ? 0.05 : 0.02), 4, 14);
        QPainterPath card;
        card.addRoundedRect(r, 14, 14);
        // Notches: circles 36 wide centred on each edge, only their inner halves showing.
        const qreal d = qMin<qreal>(36, r.height());
        // The notch height is capped by the card: a card 30 high gets ellipses 36 wide and 30
        // high, so they do not reach past its top and bottom.
        QPainterPath notches;
        notches.addEllipse(QPointF(r.left(), r.center().y()), 18, d / 2);
        notches.addEllipse(QPointF(r.right(), r.center().y()), 18, d / 2);
        const QPainterPath shape = card.subtracted(notches);
        p.fillPath(shape, Qt::white);
        p.setPen(QPen(Theme::alpha(Theme::border, active ? 1.0 : 0.6), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::paleField);
        // Intersecting with the card drops the outer halves of the notches, which would otherwise
        // be painted over the shadow's margin.
        p.drawPath(notches.intersected(card));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A press that is dragged off the card before release does nothing. The call comes last
        // because the tap may lead to this card being replaced.
        if (onTap && rect().contains(e->position().toPoint())) onTap();
    }
};

// One line, cut with an ellipsis to the width it gets.
class ElidedLabel : public QLabel {
public:
    QString full;
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full(text) {
        // With the width ignored, a long title does not force the card wider; the label accepts
        // what the layout leaves and cuts its text to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(text);
    }
    QSize minimumSizeHint() const override { return QSize(40, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        // Cuts from the full text and not from what is shown, which may already be shortened, so a
        // label that grows gets its letters back.
        setText(fontMetrics().elidedText(full, Qt::ElideRight, width()));
    }
};

// The coloured square with the discount. Percentages, being short, start at a larger font than
// fixed amounts.
class Badge : public QWidget {
public:
    QString text;
    bool active;
    bool percent;
    Badge(const QString& t, bool a, bool pc, QWidget* parent) : QWidget(parent), text(t), active(a), percent(pc) {
        setFixedSize(56, 56);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (active) Paint::brandGradient(p, rect(), 14, Theme::brand, Theme::brandDark);
        else Paint::brandGradient(p, rect(), 14, Theme::greyLight, Theme::grey);
        p.setPen(Qt::white);
        // The usable width is 56 - 6 = 50 pixels. The font goes down one pixel at a time and stops
        // at 9, even if the text is still wider.
        QFont f = Theme::font(percent ? 16 : 14, 800);
        // Long fixed amounts shrink to stay inside the badge.
        while (QFontMetrics(f).horizontalAdvance(text) > width() - 6 && f.pixelSize() > 9) f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, text);
    }
};

}  // namespace

namespace HeadingKit {

// The returned frame belongs to the parent, or to the caller when there is none. A reason in the
// options makes the card inactive even if the promotion itself is usable.
QWidget* ticketCard(const SocialPromotion& promo, const QDateTime& now, const QString& currencyCode, std::function<void()> onTap,
                    bool showChevron, TicketOptions options, QWidget* parent) {
    const bool active = CouponLogic::isCardActive(promo, options.disabledReason, now);
    auto* frame = new TicketFrame(parent);
    frame->active = active;
    frame->onTap = std::move(onTap);
    frame->setObjectName(QStringLiteral("ticketCard"));
    frame->setProperty("cardActive", active);
    const QMargins sm = Card::shadowMargins();
    auto* row = new QHBoxLayout(frame);
    // The shadow margins are added to the padding, so the 20 and 16 pixels count from the visible
    // edge of the card and not from the widget's.
    row->setContentsMargins(sm.left() + 20, sm.top() + 16, sm.right() + 20, sm.bottom() + 16);
    row->setSpacing(14);
    row->addWidget(new Badge(CouponLogic::badgeText(promo, currencyCode), active, promo.isPercent(), frame), 0, Qt::AlignVCenter);

    auto* col = new QVBoxLayout;
    col->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* title = new ElidedLabel(promo.titre, frame);
    title->setFont(Theme::font(15, 700));
    Theme::setTone(title, active ? Theme::Tone::ink : Theme::Tone::slate);
    title->setObjectName(QStringLiteral("ticketTitle"));
    // The title takes all the width the status pill leaves, and is the part that gives way on a
    // narrow card.
    top->addWidget(title, 1);
    auto* pill = statusChip(promo, now, frame);
    pill->setObjectName(QStringLiteral("ticketStatus"));
    top->addWidget(pill, 0, Qt::AlignVCenter);
    col->addLayout(top);
    col->addSpacing(6);

    auto* code = new QLabel(promo.code, frame);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    mono.setWeight(QFont::DemiBold);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    code->setFont(mono);
    Theme::setLook(code, "codeTag");
    Theme::setTone(code, active ? Theme::Tone::brand : Theme::Tone::grey);
    // Keeps the tag as wide as its code instead of stretching it across the column.
    code->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    col->addWidget(code, 0, Qt::AlignLeft);
    col->addSpacing(6);

    auto* meta = label(CouponLogic::metaLine(promo, currencyCode, options.previewDiscount), body(Theme::slate, 12), frame);
    meta->setObjectName(QStringLiteral("ticketMeta"));
    meta->setWordWrap(true);
    col->addWidget(meta);
    // The gap is added together with the line, so other promotions show no empty strip here. The
    // reason below does the same.
    if (promo.isInfluencer()) {
        col->addSpacing(4);
        col->addWidget(label(CouponLogic::influencerLine(promo), {Theme::font(11, 600), Theme::brand, 0}, frame));
    }
    if (!options.disabledReason.isEmpty()) {
        col->addSpacing(6);
        auto* reason = label(options.disabledReason, body(Theme::softRed, 12), frame);
        reason->setWordWrap(true);
        reason->setObjectName(QStringLiteral("ticketReason"));
        col->addWidget(reason);
    }
    row->addLayout(col, 1);
    // The layout hands the extra widget to the frame, which from then on deletes it along with the
    // card.
    if (options.trailing) row->addWidget(options.trailing, 0, Qt::AlignVCenter);
    // The caller's wish is not enough: an inactive card shows no chevron.
    if (showChevron && active) {
        auto* chevron = Icons::label(QStringLiteral("chevron_right"), Theme::slate, 24, frame);
        chevron->setObjectName(QStringLiteral("ticketChevron"));
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    return frame;
}

// The chip tells the promotion's own status and knows nothing of a disabling reason, so a greyed
// card can still carry an Active chip.
QWidget* statusChip(const SocialPromotion& promotion, const QDateTime& now, QWidget* parent) {
    const auto s = CouponLogic::statusOf(promotion, now);
    return new Pill(CouponLogic::statusText(s), CouponLogic::statusColor(s), parent);
}

}  // namespace HeadingKit
