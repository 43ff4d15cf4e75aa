#pragma once

#include "printing/printer_auto_print_section_state.h"

#include <QList>
#include <QWidget>

class QCheckBox;

// The printers page's first card: the six auto-print switches with their help texts.
class PrinterAutoPrintSection : public QWidget {
    Q_OBJECT
public:
    explicit PrinterAutoPrintSection(platform::KeyValueStore& store, QWidget* parent = nullptr);
    PrinterAutoPrintSectionState& state() { return *state_; }
    const QList<QCheckBox*>& switches() const { return switches_; }

private:
    void sync();

    PrinterAutoPrintSectionState* state_;
    QList<QCheckBox*> switches_;
};
