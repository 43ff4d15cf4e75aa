/*
 * Shows the shop's product alerts in a bottom sheet, as tiles that each lead to the matching
 * filter of the product list. show reads the counts once, then builds either a short notice or the
 * sections of tiles. Tapping a tile closes the sheet and asks the page state to apply that tile's
 * filter. The tiles hold copies of their counts, so an open sheet does not follow later changes.
 */
#include "product_list/ui/produit_alerts_sheet.h"

#include "catalogue/produit_filters.h"
#include "foundation/app_translations.h"
#include "product_list/produit_alerts_state.h"
#include "product_list/produit_page_state.h"
#include "ui/card_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace F = ProduitFilters;

// A tile: the count on a square of its colour at 12 %, the label, a chevron when it leads
// somewhere; a tile of 0 is disabled and faded.
class AlertTile : public QWidget {
public:
    // Tiles are created without a parent; the layout they are added to gives them one, and the
    // sheet then owns them.
    AlertTile(const QString& name, const QColor& color, qint64 count, const QString& label, std::function<void()> onTap)
        : color_(color), count_(count), onTap_(std::move(onTap)) {
        setObjectName(name);
        // 56 is the 40-pixel square plus the 8-pixel margins above and below it.
        setMinimumHeight(56);
        // Qt delivers no mouse events to a disabled widget, so a tile without alerts cannot be
        // tapped.
        setEnabled(count > 0);
        if (count > 0) setCursor(Qt::PointingHandCursor);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(12, 8, 12, 8);
        h->setSpacing(12);
        square_ = new QLabel(QString::number(count), this);
        square_->setObjectName(QStringLiteral("alertCount"));
        square_->setFixedSize(40, 40);
        square_->setAlignment(Qt::AlignCenter);
        square_->setFont(Theme::font(15, 800));
        Theme::setTextColor(square_, color);
        h->addWidget(square_);
        auto* text = HeadingKit::label(label, {Theme::font(14, 600), Theme::darkText, 0}, this);
        text->setObjectName(QStringLiteral("alertLabel"));
        text->setWordWrap(true);
        h->addWidget(text, 1);
        if (count > 0) h->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 22, this));
        if (count <= 0) {
            // The effect applies to the whole tile, its labels included. The widget takes
            // ownership of it.
            auto* fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(0.45);
            setGraphicsEffect(fade);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        CardFrame::paintFlat(p, rect());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(color_, 0.12));
        // Drawn by the tile behind the number, from the label's own geometry, so it follows the
        // layout. In a left-to-right layout the square runs from x = 12 to 52, and the text begins
        // at 64 after the spacing.
        p.drawRoundedRect(QRectF(square_->geometry()), 10, 10);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        // onTap_ may be empty, and calling an empty std::function would throw.
        if (count_ > 0 && onTap_) onTap_();
    }

private:
    QColor color_;
    qint64 count_;
    std::function<void()> onTap_;
    QLabel* square_;
};

QLabel* section(const QString& text) {
    auto* l = HeadingKit::label(text, {Theme::font(12, 700), Theme::slate, 0});
    l->setObjectName(QStringLiteral("alertSection"));
    return l;
}
}  // namespace

namespace ProduitAlertsSheet {

// The caller gets the sheet already open, in both the empty and the filled case.
BottomSheet* show(QWidget* context, ProduitPageState& state) {
    auto* sheet = new BottomSheet(context, 0.8, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("productAlertsSheet"));
    sheet->setMaxPanelWidth(560);
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(20, 16, 20, 20);
    l->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(Icons::label(QStringLiteral("warning"), Theme::errorRed, 24));
    auto* title = HeadingKit::label(T("product_alerts_title"), HeadingKit::heading(18));
    title->setObjectName(QStringLiteral("alertsTitle"));
    head->addWidget(title, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setAutoRaise(true);
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::closeGrey, 22));
    // The sheet is the context object, so the connection ends with it.
    QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->close(); });
    head->addWidget(close);
    l->addLayout(head);

    // A copy taken at opening; the test for no alerts and the numbers on the tiles rest on the
    // same values.
    const ProduitAlertsState::Counts c = state.alerts().counts();
    if (c.total() == 0) {
        auto* none = HeadingKit::label(T("no_product_alerts"), {Theme::font(14, 500), Theme::slate, 0});
        none->setObjectName(QStringLiteral("noProductAlerts"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(80);
        l->addWidget(none);
        sheet->open();
        // Returns before any section is added, so the notice stands alone under the title.
        return sheet;
    }
    // The page can be destroyed while the sheet is still open, so the tiles reach it through a
    // guarded pointer.
    QPointer<ProduitPageState> page(&state);
    // Makes the tap action for one filter key. Everything is captured by value because the action
    // runs after show has returned.
    const auto lead = [sheet, page](QString key) {
        return [sheet, page, key] {
            sheet->close();
            // Without the page, the tap just closes the sheet.
            if (page) page->showAlert(key);
        };
    };
    l->addWidget(section(T("stock_alerts_section")));
    // Both stock tiles are added even when one count is 0; that one appears faded.
    l->addWidget(new AlertTile(QStringLiteral("alertOutOfStock"), Theme::errorRed, c.outOfStock, T("out_of_stock"), lead(F::outOfStock)));
    l->addWidget(new AlertTile(QStringLiteral("alertBelowThreshold"), Theme::deepOrange, c.belowThreshold, T("below_critical_threshold"),
                               lead(F::belowCriticalThreshold)));
    // A shop that does not track expiry gets neither the heading nor its two tiles.
    if (state.alerts().tracksExpiry()) {
        l->addWidget(section(T("expiry_alerts_section")));
        l->addWidget(new AlertTile(QStringLiteral("alertExpired"), Theme::errorRed, c.expired, T("view_expired_products"), lead(F::expired)));
        l->addWidget(new AlertTile(QStringLiteral("alertExpiringSoon"), Theme::deepOrange, c.expiringSoon, T("view_expiring_products"),
                                   lead(F::expiringSoon)));
    }
    // Opened last, once the panel holds all its content, since its height is set to fit that
    // content.
    sheet->open();
    return sheet;
}

}  // namespace ProduitAlertsSheet
