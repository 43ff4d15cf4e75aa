#pragma once

#include "printing/printer_auto_print_section_state.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class ToastCenter;

// The printers page's first card: the six auto-print switches with their help texts.
class PrinterAutoPrintSection : public QWidget {
    Q_OBJECT
public:
    PrinterAutoPrintSection(platform::KeyValueStore& store, ToastCenter& toasts, QWidget* parent = nullptr);
    PrinterAutoPrintSectionState& state() { return *state_; }
    const QList<QCheckBox*>& switches() const { return switches_; }

private:
    void sync();

    PrinterAutoPrintSectionState* state_;
    ToastCenter& toasts_;
    QList<QCheckBox*> switches_;
};
