#include "product_list/ui/produit_stats_strip.h"

#include "product_list/produit_stats_state.h"
#include "ui/clear_scroll.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace {
constexpr int kCardHeight = 90;
constexpr int kMobileHeight = 100;
constexpr int kMobileCardWidth = 270;
constexpr int kGap = 10;
}  // namespace

ProduitStatCard::ProduitStatCard(ProduitFigure figure, QWidget* parent) : QWidget(parent), figure_(std::move(figure)) {
    setObjectName(QStringLiteral("produitStatCard"));
    setMinimumWidth(150);
    setToolTip(figure_.titre);
}

void ProduitStatCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::border, 1));
    p.setBrush(Theme::surface);
    p.drawRoundedRect(box, 14, 14);
    const int icon = 30;
    const QRect inner = rect().adjusted(16, 10, -16, -10);
    const QRect iconBox(inner.right() - icon, inner.center().y() - icon / 2, icon, icon);
    const QRect texts(inner.left(), inner.top(), inner.width() - icon - 10, inner.height());
    const QFont title = Theme::font(13, 700);
    const QFont value = Theme::font(20, 800);
    const int titleH = QFontMetrics(title).height();
    const int valueH = QFontMetrics(value).height();
    int y = texts.top() + (texts.height() - titleH - valueH - 4) / 2;
    p.setFont(title);
    p.setPen(Theme::slate);
    p.drawText(QRect(texts.left(), y, texts.width(), titleH), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(title).elidedText(figure_.titre, Qt::ElideRight, texts.width()));
    y += titleH + 4;
    p.setFont(value);
    p.setPen(Theme::darkText);
    p.drawText(QRect(texts.left(), y, texts.width(), valueH), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(value).elidedText(figure_.value, Qt::ElideRight, texts.width()));
    Icons::icon(figure_.icon, Theme::brand, icon).paint(&p, iconBox);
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

QList<ProduitStatCard*> ProduitStatsStrip::cards() const { return findChildren<ProduitStatCard*>(); }

void ProduitStatsStrip::rebuild() {
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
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
        setFixedHeight(0);
        return;
    }
    if (!mobile_) {
        setFixedHeight(kCardHeight);
        layout_->setSpacing(kGap);
        for (const ProduitFigure& f : figures) layout_->addWidget(new ProduitStatCard(f), 1);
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
        card->setFixedSize(kMobileCardWidth, kCardHeight);
        bl->addWidget(card);
    }
    bl->addStretch(1);
    scroll->setWidget(band);
    layout_->addWidget(scroll);
}
