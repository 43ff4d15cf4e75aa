#pragma once

#include "ui/modal_overlay.h"

#include <QImage>

class QGraphicsView;
class QToolButton;

// The receipt's whole picture fitted inside a dialog, which the person zooms (wheel, pinch,
// the zoom keys) and pans (drag); a close button at its top right.
class ReceiptViewer : public ModalOverlay {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 6.0;
    ReceiptViewer(const QImage& picture, QWidget* host = nullptr);
    // Relative to the picture fitted in the dialog; kept within the bounds.
    double zoom() const { return zoom_; }
    void zoomBy(double factor);
    QGraphicsView* view() const { return view_; }

protected:
    void layoutContent() override;
    bool onScrim(const QPoint&) const override { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void fit();
    QWidget* card_;
    QGraphicsView* view_;
    QToolButton* close_;
    double zoom_ = 1.0;
};
