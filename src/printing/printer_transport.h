#pragma once

#include "printing/printer_station.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>

// The thermal-printer transport: discovery by kind, connection (Bluetooth), bytes, disconnection.
// Implementations never block the UI thread; a failure is thrown as a dorvik::Error.
class PrinterTransport : public QObject {
    Q_OBJECT
public:
    ~PrinterTransport() override = default;

    // Looks for printers of one kind; every finding comes as devicesFound with the whole list of
    // that kind. Network printers are typed by hand and never discovered.
    virtual QCoro::Task<void> discover(ConnectionType kind) = 0;
    virtual void stopDiscovery() {}
    // Bluetooth only: the others open when they print. Whether the link is up.
    virtual QCoro::Task<bool> connectDevice(PrinterDevice device) = 0;
    // One chunk of a ticket, written whole before it returns.
    virtual QCoro::Task<void> printData(PrinterDevice device, QByteArray data) = 0;
    // After a ticket's last chunk, or its failure: transports opened for the ticket close here.
    virtual QCoro::Task<void> finishTicket(PrinterDevice device);
    virtual QCoro::Task<void> disconnectDevice(PrinterDevice device) = 0;

signals:
    void devicesFound(ConnectionType kind, QList<PrinterDevice> devices);
};

namespace PrinterTransports {
// The real transports of each kind behind one.
std::shared_ptr<PrinterTransport> makeSystemTransport();
}  // namespace PrinterTransports
