#pragma once

#include "storefront/site_web_color_field_state.h"
#include "ui/modal_overlay.h"

#include <QColor>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QSlider;
class QWidget;

// The colour dialog: the saturation-value box, the hue slider, the colour with its text and the
// six presets. Closes with the QColor on confirm, with nothing on cancel.
class SiteWebColorPickerDialog : public ModalOverlay {
    Q_OBJECT
public:
    SiteWebColorPickerDialog(const QColor& initial, QWidget* host = nullptr);
    SiteWebColorPickerState& state() { return state_; }
    QWidget* box() const { return box_; }
    QSlider* hueSlider() const { return hue_; }

protected:
    void layoutContent() override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    SiteWebColorPickerState state_;
    QWidget* card_;
    QWidget* box_;
    QSlider* hue_;
    QWidget* preview_;
    QLabel* hex_;
    QList<QWidget*> presets_;
};

// The chosen colour, or nothing when the dialog is cancelled or dismissed.
QCoro::Task<std::optional<QColor>> showSiteWebColorPickerDialog(QPointer<QWidget> context, QColor initial);
