/*
 * Draws a row of product figures and replaces it whole when the figures change. The strip keeps a
 * reference to the state object, which must outlive it, and both the state's changed signal and a
 * switch of setMobile() lead into rebuild(). That method empties the layout and then builds one of
 * four contents: a spinner, nothing at zero height, cards side by side, or a scrolling band. A
 * card holds its own copy of a figure and paints its own frame, so it is replaced rather than
 * updated.
 */
#include "product_list/ui/produit_stats_strip.h"

#include "product_list/produit_stats_state.h"
#include "ui/clear_scroll.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

namespace {
constexpr int kCardHeight = 90;
// Has to hold a card plus the band's top and bottom margins: 90 + 2 + 6 = 98, within 100.
constexpr int kMobileHeight = 100;
constexpr int kMobileCardWidth = 270;
constexpr int kGap = 10;
}  // namespace

ProduitStatCard::ProduitStatCard(ProduitFigure figure, QWidget* parent) : QWidget(parent), figure_(std::move(figure)) {
    setObjectName(QStringLiteral("produitStatCard"));
    setMinimumWidth(150);
    setFixedHeight(kCardHeight);
    setToolTip(figure_.titre);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 14, 10);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addStretch(1);
    auto* title = HeadingKit::label(figure_.titre, {Theme::font(13, 700), Theme::slate, 0}, this);
    title->setObjectName(QStringLiteral("statTitle"));
    // Three cards share a tablet's width: a long title takes a second line, which the card's
    // height holds, rather than losing its end.
    title->setWordWrap(true);
    texts->addWidget(title);
    auto* value = HeadingKit::label(figure_.value, {Theme::font(20, 800), Theme::darkText, 0}, this);
    value->setObjectName(QStringLiteral("statValue"));
    texts->addWidget(value);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    row->addWidget(Icons::label(figure_.icon, Theme::brand, 30, this), 0, Qt::AlignVCenter);
}

void ProduitStatCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::border, 1));
    p.setBrush(Theme::surface);
    // Half a pixel inward on each side puts the 1-wide stroke on whole pixels: at width 200 the
    // outline runs from 0.5 to 199.5 and is not cut at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

ProduitStatsStrip::ProduitStatsStrip(ProduitStatsState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("produitStatsStrip"));
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&state_, &ProduitStatsState::changed, this, &ProduitStatsStrip::rebuild);
    rebuild();
}

void ProduitStatsStrip::setMobile(bool mobile) {
    if (mobile == mobile_) return;
    mobile_ = mobile;
    rebuild();
}

QList<ProduitStatCard*> ProduitStatsStrip::cards() const { return cards_; }

void ProduitStatsStrip::rebuild() {
    // Emptied before the widgets go, so that cards() cannot hand out one that is waiting for
    // deletion.
    cards_.clear();
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // takeAt() leaves the widget a child of the strip, so it is hidden at once;
            // deleteLater() lets a handler still running on it finish.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (state_.loading()) {
        setFixedHeight(kCardHeight);
        auto* spin = new Spinner(24, 3, Theme::brand);
        spin->setObjectName(QStringLiteral("produitStatsLoading"));
        layout_->addWidget(spin, 0, Qt::AlignCenter);
        return;
    }
    const std::vector<ProduitFigure>& figures = state_.figures();
    if (figures.empty()) {
        // The strip stays in its parent's layout and gives up only its height; the other three
        // contents set the height again.
        setFixedHeight(0);
        return;
    }
    if (!mobile_) {
        setFixedHeight(kCardHeight);
        layout_->setSpacing(kGap);
        for (const ProduitFigure& f : figures) {
            cards_.append(new ProduitStatCard(f));
            layout_->addWidget(cards_.back(), 1);
        }
        return;
    }
    setFixedHeight(kMobileHeight);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("produitStatsBand"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    showPageThrough(scroll);
    auto* band = new QWidget;
    auto* bl = new QHBoxLayout(band);
    bl->setContentsMargins(0, 2, 0, 6);
    bl->setSpacing(kGap);
    for (const ProduitFigure& f : figures) {
        auto* card = new ProduitStatCard(f);
        // The fixed width is what makes the band scroll: three cards take 3 × 270 + 2 × 10 = 830.
        card->setFixedSize(kMobileCardWidth, kCardHeight);
        cards_.append(card);
        bl->addWidget(card);
    }
    bl->addStretch(1);
    scroll->setWidget(band);
    layout_->addWidget(scroll);
}
