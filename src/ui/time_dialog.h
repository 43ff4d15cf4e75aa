#pragma once

#include "ui/modal_overlay.h"

#include <QString>
#include <QTime>

class QLabel;
class QSpinBox;

// An hour and minute in a dialog card, opening at the given time. Closes with the QTime on
// OK, with nothing on cancel.
class TimeDialog : public ModalOverlay {
    Q_OBJECT
public:
    TimeDialog(QTime initial, const QString& helpText = {}, QWidget* host = nullptr);
    QTime time() const;
    void setTime(const QTime& time);
    QSpinBox* hours() const { return hours_; }
    QSpinBox* minutes() const { return minutes_; }

protected:
    void layoutContent() override;
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* card_;
    QSpinBox* hours_;
    QSpinBox* minutes_;
};
