#pragma once

#include "printing/printer_auto_print_settings.h"

#include <QList>
#include <QObject>
#include <QString>

// The auto-print panel without widgets: the six switches, read once when it is made; a toggle
// stores all six and then shows.
class PrinterAutoPrintSectionState : public QObject {
    Q_OBJECT
public:
    struct Row {
        QString titleKey;
        QString helpKey;
        bool PrinterAutoPrintSettings::*field;
    };
    // In the order shown; the last (the print dialog) stands apart from the five printing switches.
    static const QList<Row>& rows();

    explicit PrinterAutoPrintSectionState(platform::KeyValueStore& store, QObject* parent = nullptr);
    const PrinterAutoPrintSettings& settings() const { return settings_; }
    bool isOn(int row) const { return settings_.*rows().at(row).field; }
    // False (and nothing shown changed) when the store refused the write.
    bool toggle(int row, bool on);

signals:
    void changed();

private:
    platform::KeyValueStore& store_;
    PrinterAutoPrintSettings settings_;
};
