/*
 * Shows the customer figures held by ClientPageState as a strip of cards. Each statsChanged
 * signal, and each change between phone and desktop, leads to rebuild(), which empties the layout
 * and fills it again from the current state. The view keeps no copy of the figures, only the
 * layout mode, and sets its own fixed height to suit what it shows. The state is held by reference
 * and must outlive the view.
 */
#include "customers/ui/client_stats_view.h"

#include "customers/client_page_state.h"
#include "ui/card_frame.h"
#include "ui/clear_scroll.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One figure: its icon on a square tinted with its colour, the title in the colour on one line,
// the value large below.
class StatCard : public QWidget {
public:
    // Compact is the phone form: a fixed width, with title and value free to wrap and the icon at
    // the top beside them. On desktop the width is left to the layout. An empty value is shown as
    // "0".
    StatCard(const StatCardItem& item, bool compact) : color_(QColor::fromRgba(item.color)) {
        setObjectName(QStringLiteral("clientStatCard"));
        if (compact) setFixedWidth(180);
        setMinimumHeight(compact ? 92 : 76);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        auto* tile = new QWidget(this);
        tile->setFixedSize(40, 40);
        tile->setObjectName(QStringLiteral("statTile"));
        auto* tl = new QVBoxLayout(tile);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->addWidget(Icons::label(item.icon, color_, 22, tile), 0, Qt::AlignCenter);
        tile_ = tile;
        row->addWidget(tile, 0, compact ? Qt::AlignTop : Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(item.titre, this);
        title->setObjectName(QStringLiteral("statTitle"));
        title->setFont(Theme::font(12, 600));
        title->setWordWrap(compact);
        Theme::setTextColor(title, color_);
        auto* value = new QLabel(item.value.isEmpty() ? QStringLiteral("0") : item.value, this);
        value->setObjectName(QStringLiteral("statValue"));
        value->setFont(Theme::font(compact ? 16 : 20, 800));
        value->setWordWrap(compact);
        Theme::setTextColor(value, Theme::darkText);
        texts->addWidget(title);
        texts->addWidget(value);
        texts->addStretch(1);
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        CardFrame::paintFlat(p, rect(), Theme::alpha(color_, 0.25));
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(color_, 0.12));
        // The tile widget has no background of its own; the card paints the tint beneath it. Its
        // geometry is already in the card's coordinates, so no mapping is needed.
        p.drawRoundedRect(QRectF(tile_->geometry()), 10, 10);
    }

private:
    QColor color_;
    QWidget* tile_ = nullptr;
};

}  // namespace

ClientStatsView::ClientStatsView(ClientPageState& state, bool mobile, QWidget* parent)
    : QWidget(parent), state_(state), mobile_(mobile) {
    setObjectName(QStringLiteral("clientStats"));
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&state_, &ClientPageState::statsChanged, this, &ClientStatsView::rebuild);
    // Fills the strip at once, because the figures may have been loaded before the signal was
    // connected. The layout must exist by now.
    rebuild();
}

void ClientStatsView::setMobile(bool mobile) {
    // Repeated calls with the same mode cost nothing and leave the cards alone.
    if (mobile == mobile_) return;
    mobile_ = mobile;
    rebuild();
}

void ClientStatsView::rebuild() {
    // takeAt gives up the item but does not delete its widget, so both are dealt with here.
    // deleteLater runs only when control returns to the event loop; hiding the widget first keeps
    // the old cards from showing among the new ones until then.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (state_.statsLoading()) {
        // The ring gets the height the cards will have in the same mode, so the content below does
        // not jump when the figures arrive.
        setFixedHeight(mobile_ ? 108 : 76);
        layout_->addWidget(new Spinner(22, 3, Theme::brand), 0, Qt::AlignCenter);
        return;
    }
    const auto& stats = state_.stats();
    if (!stats || stats->empty()) {
        // Height 0 closes the strip up; a later rebuild() with figures sets the height again.
        setFixedHeight(0);
        return;
    }
    if (mobile_) {
        // A card is at least 92 high and the band adds 4 above and below, 100 in all, which leaves
        // 8 to spare.
        setFixedHeight(108);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("clientStatsBand"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidgetResizable(true);
        showPageThrough(scroll);
        auto* band = new QWidget;
        auto* bl = new QHBoxLayout(band);
        bl->setContentsMargins(0, 4, 0, 4);
        bl->setSpacing(10);
        for (const StatCardItem& item : *stats) bl->addWidget(new StatCard(item, true));
        // Keeps the cards packed to the left when they do not fill the width.
        bl->addStretch(1);
        scroll->setWidget(band);
        layout_->addWidget(scroll);
        return;
    }
    setFixedHeight(76);
    layout_->setSpacing(10);
    for (const StatCardItem& item : *stats) layout_->addWidget(new StatCard(item, false), 1);
}
