/*
 * Turns a downward drag or a touchpad scroll at the top of a scroll area into the pulled signal.
 * An application-wide event filter feeds two separate paths: the mouse path goes from press
 * through an arming move to release, while the touchpad path sums scroll deltas between phases.
 * Presses and wheel events always pass on; mouse moves and the release are swallowed once a pull
 * is armed.
 */
#include "ui/pull_to_refresh.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

PullToRefresh* PullToRefresh::attach(QAbstractScrollArea* area) { return new PullToRefresh(area); }

PullToRefresh::PullToRefresh(QAbstractScrollArea* area) : QObject(area), area_(area) {
    // A press lands on the row or button under it, never on the viewport itself: the
    // application's events are watched, and those on this page's viewport kept.
    qApp->installEventFilter(this);
}

bool PullToRefresh::onPage(QObject* watched) const {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    return w == area_->viewport() || area_->viewport()->isAncestorOf(w);
}

bool PullToRefresh::atTop() const {
    const QScrollBar* bar = area_->verticalScrollBar();
    return bar->value() <= bar->minimum();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Any press in the application drops the previous gesture, even one outside this page.
        start_.reset();
        armed_ = false;
        if (e->button() == Qt::LeftButton && onPage(watched) && atTop()) {
            start_ = e->globalPosition();
            pressedOn_ = static_cast<QWidget*>(watched);
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (!start_ || !onPage(watched)) return false;
        auto* e = static_cast<QMouseEvent*>(event);
        if (!(e->buttons() & Qt::LeftButton)) {
            start_.reset();
            return false;
        }
        const QPointF moved = e->globalPosition() - *start_;
        // The drag must be steeper than it is wide: 90 down with 100 across never arms. Once
        // armed, it stays so until release, even if the pointer goes back up.
        if (!armed_ && moved.y() >= thresholdPx && qAbs(moved.x()) < moved.y()) {
            armed_ = true;
            // Lifts the pressed button so that the drag does not end as a click on it.
            if (auto* b = qobject_cast<QAbstractButton*>(pressedOn_.data())) b->setDown(false);
        }
        return armed_;
    }
    case QEvent::MouseButtonRelease: {
        if (!start_ || !onPage(watched)) return false;
        // Remembered before the state is cleared, so slots run with the gesture already finished.
        const bool pull = armed_;
        start_.reset();
        armed_ = false;
        if (pull) emit pulled();
        return pull;
    }
    case QEvent::Wheel: {
        // Counted once, where the page's children let it through to the viewport.
        if (watched != area_->viewport()) return false;
        auto* e = static_cast<QWheelEvent*>(event);
        // A mouse wheel has no phases: only a touchpad's scroll pulls.
        switch (e->phase()) {
        case Qt::ScrollBegin:
            touchpadPull_ = atTop() ? std::optional<double>(0.0) : std::nullopt;
            break;
        case Qt::ScrollUpdate:
            // Downward pulls add and reversals subtract: 40, 30 and -10 make 60. One update away
            // from the top cancels the pull until the next ScrollBegin.
            if (touchpadPull_ && atTop()) *touchpadPull_ += e->pixelDelta().y();
            else touchpadPull_.reset();
            break;
        case Qt::ScrollEnd:
        case Qt::ScrollMomentum:
            // Fires at whichever comes first, momentum or end; clearing the sum keeps the later
            // phases from firing again. A sum still too small survives momentum and is dropped at
            // the end.
            if (touchpadPull_ && *touchpadPull_ >= thresholdPx) {
                touchpadPull_.reset();
                emit pulled();
            } else if (e->phase() == Qt::ScrollEnd) {
                touchpadPull_.reset();
            }
            break;
        case Qt::NoScrollPhase: break;
        }
        return false;
    }
    default: return false;
    }
}
