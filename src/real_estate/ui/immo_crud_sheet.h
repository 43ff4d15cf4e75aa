#pragma once

#include "ui/module_sheet_page.h"

// How every real-estate form is shown: a sheet on the navigator's stack, 92 % of the window
// high, the handle, the header (icon, title, subtitle, close) and the form on the light
// background. Closing, the header's close button and a tap outside all leave without an answer;
// a form answers through its screen's answer and then closes (immoCloseModal).
class ImmoCrudSheet : public ModuleSheetPage {
    Q_OBJECT
public:
    static constexpr double kHeightFactor = 0.92;

protected:
    ImmoCrudSheet(Navigator& nav, const QString& name, const QString& icon, const QString& title, const QString& subtitle,
                  QWidget* parent = nullptr);
    // Leaves the stack: after an answer, or without one.
    void immoCloseModal();
    // The form's area: its layout fills the sheet under the header, on the light background.
    QWidget* formArea() const { return area_; }

    int sheetHeight() const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* area_;
    bool closing_ = false;
};
