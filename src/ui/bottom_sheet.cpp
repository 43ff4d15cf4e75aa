/*
 * Places a panel at the bottom of a modal overlay and lets a drag move or resize it. Keyboard
 * changes, drags and layout requests all lead to layoutContent, which applies what panelGeometry
 * works out from the current fields. The event filter on the panel tracks the drag, with
 * dragStartY_ at -1 while none is running.
 */
#include "ui/bottom_sheet.h"

#include "ui/theme.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// The white panel with its top corners rounded.
class SheetPanel : public QWidget {
public:
    QColor color = Theme::surface;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = 24;
        QPainterPath path;
        const QRectF rc = rect();
        path.moveTo(rc.left(), rc.bottom() + 1);
        path.lineTo(rc.left(), rc.top() + r);
        path.quadTo(rc.left(), rc.top(), rc.left() + r, rc.top());
        path.lineTo(rc.right() + 1 - r, rc.top());
        path.quadTo(rc.right() + 1, rc.top(), rc.right() + 1, rc.top() + r);
        path.lineTo(rc.right() + 1, rc.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, color);
    }
};
}  // namespace

BottomSheet::BottomSheet(QWidget* host, double heightFactor, Height mode)
    : ModalOverlay(host), factor_(qBound(0.1, heightFactor, 1.0)), mode_(mode) {
    panel_ = new SheetPanel(this);
    layout_ = new QVBoxLayout(panel_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    panel_->installEventFilter(this);
    // The sheet is the connection's context, so Qt drops the connection when the sheet is
    // destroyed.
    if (auto* im = QGuiApplication::inputMethod())
        connect(im, &QInputMethod::keyboardRectangleChanged, this, [this] { layoutContent(); });
}

void BottomSheet::setPanelColor(const QColor& c) {
    // The cast holds because the constructor makes panel_ a SheetPanel.
    static_cast<SheetPanel*>(panel_)->color = c;
    panel_->update();
}

void BottomSheet::setKeyboardInset(int px) {
    keyboardOverride_ = px;
    layoutContent();
}

int BottomSheet::keyboardInset() const {
    // Zero is a valid override meaning no keyboard; a negative one goes back to asking the input
    // method.
    if (keyboardOverride_ >= 0) return keyboardOverride_;
    auto* im = QGuiApplication::inputMethod();
    return im && im->isVisible() ? int(im->keyboardRectangle().height()) : 0;
}

QRect BottomSheet::panelGeometry() const {
    const int h = height();
    const int w = qMin(width(), maxWidth_);
    const int inset = keyboardInset();
    // The keyboard limits the height too. In a window 1000 high with factor 0.5, a keyboard of 600
    // leaves min(500, 400) = 400 and the panel's top at 0; with no keyboard the height and the top
    // are both 500.
    const int maxH = qMax(0, qMin(int(h * factor_), h - inset));
    int panelH = maxH;
    if (mode_ == Height::FitContent) panelH = qMin(maxH, qMax(layout_->minimumSize().height(), layout_->sizeHint().height()));
    return QRect((width() - w) / 2, h - inset - panelH + dragOffset_, w, panelH);
}

void BottomSheet::layoutContent() { panel_->setGeometry(panelGeometry()); }

bool BottomSheet::onScrim(const QPoint& pos) const { return !panel_->geometry().contains(pos); }

void BottomSheet::setDragRange(double minFactor, double maxFactor) {
    minFactor_ = qBound(0.1, minFactor, 1.0);
    // The lower limit is settled first because it bounds the upper one: (0.5, 0.3) becomes 0.5 to
    // 0.5. The upper limit ends above zero, which switches eventFilter from dismissing to
    // resizing.
    maxFactor_ = qBound(minFactor_, maxFactor, 1.0);
    factor_ = qBound(minFactor_, factor_, maxFactor_);
    layoutContent();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_) {
        const bool resizes = maxFactor_ > 0;
        // Dragging the top band of the panel down dismisses the sheet, or sizes it within its range.
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->position().y() < 48) {
                dragStartY_ = int(e->globalPosition().y());
                dragStartFactor_ = factor_;
            }
        } else if (event->type() == QEvent::MouseMove && dragStartY_ >= 0 && resizes && height() > 0) {
            // Global positions are used because the panel changes under the pointer, which would
            // shift local ones. Dragging up 100 in a window 1000 high raises a factor of 0.5 to
            // 0.6, if the range allows it.
            const int dy = int(static_cast<QMouseEvent*>(event)->globalPosition().y()) - dragStartY_;
            factor_ = qBound(minFactor_, dragStartFactor_ - double(dy) / height(), maxFactor_);
            layoutContent();
        } else if (event->type() == QEvent::MouseButtonRelease && dragStartY_ >= 0 && resizes) {
            dragStartY_ = -1;
        } else if (event->type() == QEvent::MouseMove && dragStartY_ >= 0) {
            dragOffset_ = qMax(0, int(static_cast<QMouseEvent*>(event)->globalPosition().y()) - dragStartY_);
            layoutContent();
        } else if (event->type() == QEvent::MouseButtonRelease && dragStartY_ >= 0) {
            // Decided before the offset is cleared. A panel 400 high needs a drag of more than
            // 100, one 600 high more than 120; after a shorter drag, or when the sheet isn't
            // dismissible, it snaps back.
            const bool dismiss = dismissible() && dragOffset_ > qMin(120, panel_->height() / 4);
            dragStartY_ = -1;
            dragOffset_ = 0;
            if (dismiss) close();
            else layoutContent();
        } else if (event->type() == QEvent::LayoutRequest) {
            // Content that changed size may need another panel height under FitContent.
            layoutContent();
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}
