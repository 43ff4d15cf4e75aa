#pragma once

#include "printing/ble_link.h"
#include "printing/printer_transport.h"

#include <QHash>

#include <memory>

class QBluetoothDeviceDiscoveryAgent;

// Bluetooth LE printers: a connection finds the first writable characteristic and is kept between
// tickets; it is made again when it was lost.
class BleTransport : public PrinterTransport {
public:
    BleTransport();
    ~BleTransport() override;

    static constexpr int connectTimeoutMs = 10000;
    static constexpr int writeTimeoutMs = 5000;

    QCoro::Task<void> discover(ConnectionType kind) override;
    void stopDiscovery() override;
    QCoro::Task<bool> connectDevice(PrinterDevice device) override;
    QCoro::Task<void> printData(PrinterDevice device, QByteArray data) override;
    QCoro::Task<void> disconnectDevice(PrinterDevice device) override;

private:
    QBluetoothDeviceDiscoveryAgent* agent_ = nullptr;
    QList<PrinterDevice> found_;
    QHash<QString, std::shared_ptr<BleLink>> links_;
};
