#pragma once

#include "ui/modal_overlay.h"

class QScrollArea;
class QVBoxLayout;

// A centred dialog holding a short form on wide windows: at most maxWidth wide and a share of
// the window's height, its content scrolling past that; a tap outside closes it.
class FormDialog : public ModalOverlay {
    Q_OBJECT
public:
    FormDialog(QWidget* host, int maxWidth, double maxHeightFactor);
    // The card's layout: the caller adds the header, the body and the actions.
    QVBoxLayout* cardLayout() const { return layout_; }
    QWidget* card() const { return card_; }

protected:
    void layoutContent() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool onScrim(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* card_;
    QScrollArea* scroll_;
    QWidget* body_;
    QVBoxLayout* layout_;
    int maxWidth_;
    double factor_;
};
