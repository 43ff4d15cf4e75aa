#pragma once

#include "ui/modal_overlay.h"

// The blocking wait: a scrim with a spinner card that takes every input until dismissed.
// One per application; showing it again while shown does nothing.
class WaitOverlay : public ModalOverlay {
    Q_OBJECT
public:
    static void setShown(bool shown, QWidget* host = nullptr);
    static bool isShown();

protected:
    void layoutContent() override;
    void paintEvent(QPaintEvent*) override;

private:
    explicit WaitOverlay(QWidget* host);
    QWidget* card_;
};
