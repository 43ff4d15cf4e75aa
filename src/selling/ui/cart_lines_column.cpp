/*
 * Mirrors the controller's cart as a scrolled stack of line views with the order summary below. A
 * changed signal, another form or another window size runs rebuild, which reads the cart and
 * totals again and replaces the views instead of updating them. Pointers taken from lines or
 * summary are therefore good only until the next rebuild.
 */
#include "selling/ui/cart_lines_column.h"

#include "foundation/app_translations.h"
#include "selling/selling_controller.h"
#include "selling/ui/cart_line_view.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

CartLinesColumn::CartLinesColumn(SellingController& controller, CartLineActions& actions, bool wide, QWidget* parent)
    : QWidget(parent), controller_(controller), actions_(actions), wide_(wide) {
    setObjectName(QStringLiteral("cartLines"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(8);

    placeholder_ = new QWidget;
    placeholder_->setObjectName(QStringLiteral("emptyCartPlaceholder"));
    auto* pl = new QVBoxLayout(placeholder_);
    pl->addStretch(1);
    pl->addWidget(Icons::label(QStringLiteral("shopping_cart"), Theme::greyLight, 64), 0, Qt::AlignHCenter);
    auto* title = new QLabel(T("empty_cart"));
    title->setFont(Theme::font(16, 700));
    Theme::setTone(title, Theme::Tone::slate);
    auto* hint = new QLabel(T("search_product_or_scan_barcode"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    Theme::setText(hint, Theme::tokens().type.small, 400, Theme::Tone::muted);
    pl->addWidget(title, 0, Qt::AlignHCenter);
    pl->addWidget(hint);
    pl->addStretch(1);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll_, "clear");
    outer_->addWidget(placeholder_, 1);
    outer_->addWidget(scroll_, 1);
    connect(&controller_, &SellingController::changed, this, &CartLinesColumn::rebuild);
    // The first fill comes last because rebuild needs the placeholder, the scroll area and the
    // outer layout.
    rebuild();
}

void CartLinesColumn::setWide(bool wide) {
    if (wide == wide_) return;
    wide_ = wide;
    rebuild();
}

void CartLinesColumn::setWindowSize(const QSize& size) {
    // An unchanged size must not cost a rebuild, which would replace all the line views.
    if (size == window_) return;
    window_ = size;
    rebuild();
}

// Asks for the hidden flag rather than visibility, so the answer is right even before the window
// is shown.
bool CartLinesColumn::showsPlaceholder() const { return !placeholder_->isHidden(); }

void CartLinesColumn::rebuild() {
    const QList<Panier>& panier = controller_.panier();
    auto* list = new QWidget;
    auto* l = new QVBoxLayout(list);
    l->setContentsMargins(0, 0, wide_ ? 4 : 0, 0);
    l->setSpacing(wide_ ? 8 : 6);
    // The pointers are dropped first; the views themselves belong to the old list widget and go
    // with it.
    lines_.clear();
    for (const Panier& line : panier) {
        auto* view = new CartLineView(line, controller_, actions_, wide_);
        connect(view, &CartLineView::commentRequested, this, &CartLinesColumn::commentRequested);
        l->addWidget(view);
        lines_ << view;
    }
    // Takes the spare height, so a few lines stay at the top instead of spreading out.
    l->addStretch(1);
    // The old lines go later: this may run inside one of their own button presses.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // setWidget deletes at once a widget that is still in place, which is why the old list was
    // taken out before.
    scroll_->setWidget(list);
    placeholder_->setHidden(!panier.isEmpty());
    scroll_->setHidden(panier.isEmpty());

    // The summary is replaced in the same deferred way; adding the new one at the end keeps it
    // below the scroll area.
    if (summary_) {
        outer_->removeWidget(summary_);
        summary_->hide();
        summary_->deleteLater();
    }
    // The starting size of 1280 by 800 asks for large text and normal margins; 1000 by 690 asks
    // for ordinary text and the tight margins.
    summary_ = new OrderSummaryView(controller_.total(), controller_.reduction(), controller_.boutique().devise, wide_,
                                    window_.width() >= 1024, window_.height() < 700);
    outer_->addWidget(summary_);
}
