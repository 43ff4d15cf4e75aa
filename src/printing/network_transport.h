#pragma once

#include "printing/printer_transport.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class QTcpSocket;

// Raw TCP printers ("host:port", 9100 by default; "[::1]:9100" for IPv6): a ticket opens the
// connection (3 s), each chunk is written whole, the last closes it.
class NetworkTransport : public PrinterTransport {
public:
    NetworkTransport();
    ~NetworkTransport() override;

    struct Endpoint {
        QString host;
        quint16 port = 9100;
    };
    // None for an empty host or a port that is not 1..65535.
    static std::optional<Endpoint> parseAddress(const QString& address);

    static constexpr int connectTimeoutMs = 3000;
    static constexpr int writeTimeoutMs = 5000;

    QCoro::Task<void> discover(ConnectionType kind) override;
    QCoro::Task<bool> connectDevice(PrinterDevice device) override;
    QCoro::Task<void> printData(PrinterDevice device, QByteArray data) override;
    QCoro::Task<void> finishTicket(PrinterDevice device) override;
    QCoro::Task<void> disconnectDevice(PrinterDevice device) override;

private:
    QHash<QString, QTcpSocket*> open_;  // by address, while a ticket is being written
};
