#pragma once

#include "errors/error.h"
#include "printing/printer_transport.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>

// The tests' printer: records every chunk per device address, in order, and every connection
// asked; a device can be set to refuse its connection or its writes. A write may be held until
// the test lets it go, to interleave tickets. A kind's discovery can be set to fail.
class FakePrinterTransport : public PrinterTransport {
public:
    QCoro::Task<void> discover(ConnectionType kind) override {
        discovered.append(kind);
        if (failDiscover.contains(int(kind)))
            throw dorvik::Error(QStringLiteral("printer-unavailable"), QStringLiteral("printer_connect_error"));
        emit devicesFound(kind, found.value(int(kind)));
        co_return;
    }
    void stopDiscovery() override { ++stops; }
    QCoro::Task<bool> connectDevice(PrinterDevice device) override {
        connects.append(device.address);
        if (refuseConnect.contains(device.address))
            throw dorvik::Error(QStringLiteral("printer-unavailable"), QStringLiteral("printer_connect_error"));
        co_return true;
    }
    QCoro::Task<void> printData(PrinterDevice device, QByteArray data) override {
        if (beforeWrite) {
            auto pause = beforeWrite(device, data);
            co_await pause;
        }
        if (failWrites.contains(device.address))
            throw dorvik::Error(QStringLiteral("printer-unavailable"), QStringLiteral("printer_connect_error"));
        chunks[device.address].append(data);
        order.append(device.address);
    }
    QCoro::Task<void> finishTicket(PrinterDevice device) override {
        finished.append(device.address);
        co_return;
    }
    QCoro::Task<void> disconnectDevice(PrinterDevice device) override {
        disconnects.append(device.address);
        co_return;
    }

    // Everything a device received, chunks joined.
    QByteArray received(const QString& address) const {
        QByteArray all;
        for (const QByteArray& c : chunks.value(address)) all += c;
        return all;
    }

    QHash<int, QList<PrinterDevice>> found;  // by ConnectionType
    QList<ConnectionType> discovered;
    QStringList connects, finished, disconnects, order;
    QHash<QString, QList<QByteArray>> chunks;
    QSet<QString> refuseConnect, failWrites;
    QSet<int> failDiscover;  // by ConnectionType
    std::function<QCoro::Task<void>(const PrinterDevice&, const QByteArray&)> beforeWrite;
    int stops = 0;
};
