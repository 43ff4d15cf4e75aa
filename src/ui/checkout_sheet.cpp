/*
 * Applies the base sheet's geometry, then narrows and recentres the panel on larger windows.
 */
#include "ui/checkout_sheet.h"

#include "foundation/device_helpers.h"

CheckoutSheet::CheckoutSheet(QWidget* host, double heightFactor, int desktopWidth)
    : BottomSheet(host, heightFactor, Height::FitContent), desktopWidth_(desktopWidth) {}

bool CheckoutSheet::mobileWindow(const QWidget* window) {
    if (!window) return isMobile();
    return isMobile(ScreenMetrics{QSizeF(window->size()), 1.0});
}

bool CheckoutSheet::mobile() const { return mobileWindow(parentWidget() ? parentWidget() : this); }

void CheckoutSheet::layoutContent() {
    QRect g = panelGeometry();
    if (!mobile() && desktopWidth_ > 0 && g.width() > desktopWidth_) {
        // setLeft also changes the width, so setWidth comes after. A window of 1200 and a desktop
        // width of 500 give a left of 350.
        g.setLeft((width() - desktopWidth_) / 2);
        g.setWidth(desktopWidth_);
    }
    panel()->setGeometry(g);
}
