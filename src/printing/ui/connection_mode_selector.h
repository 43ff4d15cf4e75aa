#pragma once

#include "printing/printer_station.h"

#include <QList>
#include <QWidget>

class QPushButton;

// The kinds of printer the page looks for, side by side; the chosen one filled. Every tap, the
// chosen kind's included, is told: it restarts the scan.
class ConnectionModeSelector : public QWidget {
    Q_OBJECT
public:
    ConnectionModeSelector(const QList<ConnectionType>& kinds, ConnectionType chosen, QWidget* parent = nullptr);

    QPushButton* half(ConnectionType kind) const;
    // A kind's name as the selector and the printers' chips show it.
    static QString label(ConnectionType kind);

signals:
    void picked(ConnectionType kind);

private:
    QList<std::pair<ConnectionType, QPushButton*>> halves_;
};
