#pragma once

#include "ui/modal_overlay.h"

class QLabel;
class QProgressBar;

// The blocking wait of a long task that knows how far it is: a card with a text and a bar
// over the scrim, taking every input until closed.
class ProgressOverlay : public ModalOverlay {
    Q_OBJECT
public:
    explicit ProgressOverlay(QWidget* host = nullptr);

    void setProgress(int done, int total, const QString& text);
    int done() const;
    int total() const;
    QString text() const;

protected:
    void layoutContent() override;
    bool onScrim(const QPoint&) const override { return false; }
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* card_;
    QLabel* label_;
    QProgressBar* bar_;
};
