/*
 * Shows a shop's figures as tiles and rows, built afresh whenever the summary changes. The
 * constructor first shows the zero summary, then starts a watch if it was given a service. Values
 * from the watch go to showSummary(), which drops an unchanged one and otherwise stores it and
 * calls rebuild(). The tiles' height also depends on the card's width, so fitTiles() runs after a
 * resize as well as during a rebuild.
 */
#include "social/ui/social_analytics_enriched_card.h"

#include "foundation/app_translations.h"
#include "ui/card_frame.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QLabel* saLabel(const QString& text, int size, int weight, Theme::Tone tone, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    Theme::setText(l, size, weight, tone);
    return l;
}

// The fixed width makes the flow wrap by whole tiles. fitTiles() uses the same 150 as its lower
// bound, so the two numbers must change together. A long label makes the tile taller, not wider.
QWidget* saTile(const QString& label, const QString& value, QWidget* parent) {
    const Theme::Tokens& t = Theme::tokens();
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("socialMetricTile"));
    tile->setFixedWidth(150);
    auto* col = new QVBoxLayout(tile);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(t.spacing.xxs);
    auto* l = saLabel(label, t.type.caption, 400, Theme::Tone::slate, tile);
    l->setWordWrap(true);
    col->addWidget(l);
    col->addWidget(saLabel(value, t.type.headline, 700, Theme::Tone::ink, tile));
    return tile;
}

QWidget* saRow(const QString& label, const QString& value, QWidget* parent) {
    const Theme::Tokens& t = Theme::tokens();
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, t.spacing.xxs, 0, t.spacing.xxs);
    auto* l = saLabel(label, t.type.body, 400, Theme::Tone::slateDark, row);
    l->setWordWrap(true);
    h->addWidget(l, 1);
    h->addWidget(saLabel(value, t.type.body, 700, Theme::Tone::ink, row));
    return row;
}

QWidget* saDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    Theme::setLook(line, "rule");
    return line;
}

}  // namespace

SocialAnalyticsEnrichedCard::SocialAnalyticsEnrichedCard(SocialAnalyticsService* service, const QString& boutiqueId,
                                                         QHash<QString, QString> productNames, QWidget* parent)
    : QWidget(parent), names_(std::move(productNames)), summary_(SocialAnalyticsSummary::zero()) {
    setObjectName(QStringLiteral("socialAnalyticsCard"));
    const Theme::Tokens& t = Theme::tokens();
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(t.spacing.xxl, t.spacing.xxl, t.spacing.xxl, t.spacing.xxl);
    body_->setSpacing(t.spacing.m);
    // Runs before the watch starts, so a summary delivered during watchSummary() itself would find
    // body_ and the first rows in place.
    rebuild();
    if (service) {
        // The callback holds a QPointer instead of a bare this, so a call that comes after the
        // card is destroyed does nothing. The returned handle stays in watch_ for the card's
        // lifetime.
        QPointer<SocialAnalyticsEnrichedCard> self(this);
        watch_ = service->watchSummary(boutiqueId, [self](const SocialAnalyticsSummary& s) {
            if (self) self->showSummary(s);
        });
    }
}

SocialAnalyticsEnrichedCard::~SocialAnalyticsEnrichedCard() = default;

void SocialAnalyticsEnrichedCard::showSummary(const SocialAnalyticsSummary& summary) {
    // Spares a full rebuild when nothing changed. A first summary equal to the zero one also stops
    // here, as the card already shows it.
    if (summary == summary_) return;
    summary_ = summary;
    rebuild();
}

void SocialAnalyticsEnrichedCard::rebuild() {
    // grid_ and flow_ still point at the previous tiles until they are set further down, so
    // nothing in between may call fitTiles().
    clearLayout(body_);
    const Theme::Tokens& t = Theme::tokens();
    const SocialAnalyticsSummary& s = summary_;
    auto* title = saLabel(AppTranslations::tr(trKey("social_analytics_title")), t.type.title, 700, Theme::Tone::ink, this);
    title->setObjectName(QStringLiteral("socialAnalyticsTitle"));
    body_->addWidget(title);
    auto* grid = new QWidget(this);
    // The tiles wrap: the grid's height follows its width.
    QSizePolicy wraps(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wraps.setHeightForWidth(true);
    grid->setSizePolicy(wraps);
    auto* flow = new FlowLayout(grid, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(saTile(AppTranslations::tr(trKey("social_analytics_views")), QString::number(s.viewsTotal), grid));
    flow->addWidget(saTile(AppTranslations::tr(trKey("social_analytics_instagram_clicks")), QString::number(s.whatsappClicks), grid));
    flow->addWidget(saTile(AppTranslations::tr(trKey("social_analytics_shares")), QString::number(s.sharesTotal), grid));
    flow->addWidget(saTile(AppTranslations::tr(trKey("social_analytics_conversion")),
                           SocialAnalyticsSummary::percent(s.whatsappClicks, s.viewsTotal), grid));
    body_->addWidget(grid);
    grid_ = grid;
    flow_ = flow;
    fitTiles();
    body_->addWidget(saDivider(this));
    body_->addWidget(saLabel(AppTranslations::tr(trKey("social_analytics_weekly")), t.type.large, 700, Theme::Tone::ink, this));
    body_->addWidget(saRow(AppTranslations::tr(trKey("social_analytics_views_7d")), QString::number(s.weeklyViews), this));
    body_->addWidget(saRow(AppTranslations::tr(trKey("social_analytics_instagram_7d")), QString::number(s.weeklyWhatsappClicks), this));
    body_->addWidget(saRow(AppTranslations::tr(trKey("social_analytics_conversion_7d")),
                           SocialAnalyticsSummary::percent(s.weeklyWhatsappClicks, s.weeklyViews), this));
    const auto top = s.topProducts();
    if (!top.empty()) {
        body_->addWidget(saDivider(this));
        body_->addWidget(saLabel(AppTranslations::tr(trKey("social_analytics_top_products")), t.type.large, 700, Theme::Tone::ink, this));
        // A product without an entry in names_ is listed under its key from the summary: if only
        // p1 is named, p2 appears as p2.
        for (const auto& p : top) body_->addWidget(saRow(names_.value(p.first, p.first), QString::number(p.second), this));
    }
    if (!s.viewsBySource.empty()) {
        body_->addWidget(saDivider(this));
        body_->addWidget(saLabel(AppTranslations::tr(trKey("social_analytics_by_source")), t.type.large, 700, Theme::Tone::ink, this));
        // Sources counted at 0 get no row. The source key is shown as stored, without translation.
        for (const auto& src : s.viewsBySource)
            if (src.second > 0) body_->addWidget(saRow(src.first, QString::number(src.second), this));
    }
}

void SocialAnalyticsEnrichedCard::fitTiles() {
    // The tiles wrap onto as many rows as the card's width asks for.
    const QMargins m = body_->contentsMargins();
    // With side margins of 20, a card 400 wide leaves 360 for the tiles. One 160 wide leaves 120,
    // which is raised to 150, so the height is never worked out for less than one tile's width.
    const int inner = std::max(150, width() - m.left() - m.right());
    grid_->setMinimumHeight(flow_->heightForWidth(inner));
}

void SocialAnalyticsEnrichedCard::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (grid_) fitTiles();
}

void SocialAnalyticsEnrichedCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel less on the right and bottom keeps an outline drawn along the rectangle inside the
    // widget: 300 by 200 becomes 299 by 199.
    CardFrame::paintFlat(p, rect().adjusted(0, 0, -1, -1));
}
