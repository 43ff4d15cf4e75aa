#pragma once

#include "printing/printer_transport.h"

#include <QHash>
#include <QString>

#include <optional>

class QSerialPort;

// Serial printers: the port name with an optional "@speed" (9600 by default), 8N1. A ticket
// opens the port, each chunk is written whole, the last closes it.
class SerialTransport : public PrinterTransport {
public:
    SerialTransport();
    ~SerialTransport() override;

    struct PortSpec {
        QString port;
        qint32 baud = 9600;
    };
    static std::optional<PortSpec> parseAddress(const QString& address);
    static constexpr int writeTimeoutMs = 5000;

    QCoro::Task<void> discover(ConnectionType kind) override;
    QCoro::Task<bool> connectDevice(PrinterDevice device) override;
    QCoro::Task<void> printData(PrinterDevice device, QByteArray data) override;
    QCoro::Task<void> finishTicket(PrinterDevice device) override;
    QCoro::Task<void> disconnectDevice(PrinterDevice device) override;

private:
    QHash<QString, QSerialPort*> open_;
};
