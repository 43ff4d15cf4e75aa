/*
 * Shows and hides one application-wide wait through static calls: setShown(true) builds an overlay
 * on the host and opens it, setShown(false) closes it and lets go of it, with a guarded pointer
 * shared between the calls. The card is a bare child holding the spinner; paintEvent() draws its
 * face and shadow on the overlay below it.
 */
#include "ui/wait_overlay.h"

#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
QPointer<WaitOverlay>& current() {
    static QPointer<WaitOverlay> w;
    return w;
}
}  // namespace

WaitOverlay::WaitOverlay(QWidget* host) : ModalOverlay(host, QColor(15, 23, 42, 90)) {
    setDismissible(false);
    card_ = new QWidget(this);
    card_->setFixedSize(88, 88);
    auto* l = new QVBoxLayout(card_);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new Spinner(40, 4, Theme::brand, card_), 0, Qt::AlignCenter);
}

void WaitOverlay::setShown(bool shown, QWidget* host) {
    if (shown) {
        if (current() && current()->isOpen()) return;
        // Tested before the constructor runs, so without a host window nothing is created and
        // isShown() stays false.
        if (!ModalOverlay::hostWindow(host)) return;
        current() = new WaitOverlay(host);
        current()->open();
    } else if (current()) {
        current()->close();
        current() = nullptr;
    }
}

bool WaitOverlay::isShown() { return current() && current()->isOpen(); }

void WaitOverlay::layoutContent() { card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2); }

void WaitOverlay::paintEvent(QPaintEvent* e) {
    ModalOverlay::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = card_->geometry();
    Paint::shadow(p, r, 20, QColor(0, 0, 0, 50), 6, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::surface);
    p.drawRoundedRect(r, 20, 20);
}
