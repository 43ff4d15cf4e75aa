/*
 * Shows one picture in a graphics view on a card inside a modal overlay, and lets it be zoomed and
 * dragged. The zoom is a factor over the fitted size, so zoom_ and the view's transform have to
 * move together: fit() rebuilds the transform from zoom_, and zoomBy() changes both by the same
 * ratio. Wheel, pinch and resize events reach the class through its event filter on the view's
 * viewport.
 */
#include "expenses/ui/receipt_viewer.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QGestureEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPinchGesture>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
constexpr int kMargin = 24;
constexpr double kWheelStep = 1.15;
}  // namespace

ReceiptViewer::ReceiptViewer(const QImage& picture, QWidget* host) : ModalOverlay(host) {
    setObjectName(QStringLiteral("receiptViewer"));
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("receiptViewerCard"));
    auto* v = new QVBoxLayout(card_);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(4);
    close_ = new QToolButton(card_);
    close_->setObjectName(QStringLiteral("receiptViewerClose"));
    close_->setIcon(Icons::icon(QStringLiteral("close"), Theme::darkText, 24));
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QToolButton::clicked, this, [this] { close(); });
    v->addWidget(close_, 0, Qt::AlignRight);

    auto* scene = new QGraphicsScene(this);
    auto* item = scene->addPixmap(QPixmap::fromImage(picture));
    item->setTransformationMode(Qt::SmoothTransformation);
    view_ = new QGraphicsView(scene, card_);
    view_->setObjectName(QStringLiteral("receiptViewerPicture"));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setDragMode(QGraphicsView::ScrollHandDrag);
    view_->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    view_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Hidden bars still hold the scroll position, so hand dragging pans without them.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->viewport()->grabGesture(Qt::PinchGesture);
    view_->viewport()->installEventFilter(this);
    v->addWidget(view_, 1);
}

void ReceiptViewer::layoutContent() {
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    card_->setGeometry(area);
    fit();
}

void ReceiptViewer::fit() {
    if (!view_->scene()) return;
    view_->resetTransform();
    view_->fitInView(view_->scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    // fitInView leaves the plain fit behind, so the kept zoom must be applied after it.
    if (zoom_ != 1.0) view_->scale(zoom_, zoom_);
}

// The view already carries the old zoom, so only the ratio of new to old is applied. At 5.5 a
// factor of 1.15 asks for 6.325, is cut to 6, and scales the view by 6 / 5.5, about 1.09.
void ReceiptViewer::zoomBy(double factor) {
    const double next = qBound(kMinZoom, zoom_ * factor, kMaxZoom);
    if (qFuzzyCompare(next, zoom_)) return;
    view_->scale(next / zoom_, next / zoom_);
    zoom_ = next;
}

bool ReceiptViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport()) {
        // Fitted to the room it finally gets, the zoom kept.
        if (event->type() == QEvent::Resize) fit();
        if (event->type() == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            zoomBy(wheel->angleDelta().y() > 0 ? kWheelStep : 1.0 / kWheelStep);
            // Consumed, or the view would scroll as well as zoom.
            return true;
        }
        if (event->type() == QEvent::Gesture) {
            auto* g = static_cast<QGestureEvent*>(event);
            if (auto* pinch = static_cast<QPinchGesture*>(g->gesture(Qt::PinchGesture))) {
                // scaleFactor is the change since the previous pinch event, which suits a method
                // that multiplies; the total factor would compound.
                zoomBy(pinch->scaleFactor());
                return true;
            }
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

void ReceiptViewer::paintEvent(QPaintEvent* e) {
    ModalOverlay::paintEvent(e);
    paintCard(card_);
}
