/*
 * Fits one panel into the page. Page resizes and layout requests from the scrolling body both end
 * in place(), which picks phone or desktop from the current size, restyles the panel when that
 * choice changes, and computes its geometry.
 */
#include "trucks/ui/camion_form_frame.h"

#include "foundation/device_helpers.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

CamionFormFrame::CamionFormFrame(int maxWidth, QWidget* parent) : QWidget(parent), maxWidth_(maxWidth) {
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("camionFormPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(panel_, "dialogCard");
    layout_ = new QVBoxLayout(panel_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    handle_ = HeadingKit::sheetHandle();
    handle_->setVisible(false);
    layout_->addWidget(handle_);
}

// The scroll area must already hold its widget: the filter goes on that widget here, so one set
// later is not watched.
void CamionFormFrame::setBody(QScrollArea* body) {
    body_ = body;
    if (body_ && body_->widget()) body_->widget()->installEventFilter(this);
}

// place() runs from the event loop, once the request has been handled; the timer is dropped if the
// frame dies first.
bool CamionFormFrame::eventFilter(QObject* watched, QEvent* event) {
    // A field shown or hidden (the "autre" field, a step) changes the height the form wants.
    if (body_ && watched == body_->widget() && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { place(); });
    return QWidget::eventFilter(watched, event);
}

void CamionFormFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void CamionFormFrame::place() {
    const bool phone = isMobile(ScreenMetrics{QSizeF(size()), 1.0});
    // placed_ makes the first pass apply a look even on a desktop, where phone_ is already false.
    if (!placed_ || phone != phone_) {
        placed_ = true;
        phone_ = phone;
        Theme::setLook(panel_, phone ? "sheetTop" : "dialogCard");
        handle_->setVisible(phone);
        layoutChanged();
    }
    // What the form wants: the panel with its body at full length.
    int wanted = panel_->sizeHint().height();
    // Swaps the scroll area's own hint for its content's: a panel hint of 400 with 200 for the
    // area and 500 for the content gives 700.
    if (body_ && body_->widget()) wanted += body_->widget()->sizeHint().height() - body_->sizeHint().height();
    if (phone_) {
        // A sheet as tall as the form needs, at most 92 % of the screen.
        const int h = std::min(height() * 92 / 100, std::max(wanted, height() / 2));
        panel_->setGeometry(0, height() - h, width(), h);
        return;
    }
    const int w = std::max(0, std::min(width() - 2 * dialogMargin, maxWidth_));
    // The cap wins over the minimum of 200: a page 200 high gives a panel of 184.
    const int h = std::min(height() * 92 / 100, std::max(wanted, 200));
    panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}
