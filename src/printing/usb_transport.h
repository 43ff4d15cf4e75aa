#pragma once

#include "printing/printer_transport.h"
#include "printing/usb_backend.h"

#include <memory>

// USB printers through libusb: a chunk claims the printer interface (usblp detached meanwhile),
// goes as bulk OUT transfers with a 5 s time-out and gives the interface back. When libusb cannot
// open the device (no rights on it), the bytes go to usblp's /dev/usb/lpN node instead.
class UsbTransport : public PrinterTransport {
public:
    struct Options {
        QString sysRoot = QStringLiteral("/sys");
        QString devRoot = QStringLiteral("/dev/usb");
    };
    explicit UsbTransport(std::shared_ptr<UsbBackend> backend, Options options);
    explicit UsbTransport(std::shared_ptr<UsbBackend> backend) : UsbTransport(std::move(backend), Options()) {}

    static constexpr int chunkTimeoutMs = 5000;

    QCoro::Task<void> discover(ConnectionType kind) override;
    QCoro::Task<bool> connectDevice(PrinterDevice device) override;
    QCoro::Task<void> printData(PrinterDevice device, QByteArray data) override;
    QCoro::Task<void> disconnectDevice(PrinterDevice device) override;

    // The blocking part, run on a worker thread; throws a dorvik::Error.
    static void writeBlocking(UsbBackend& backend, const Options& options, quint16 vendorId, quint16 productId,
                              const QByteArray& data);

private:
    std::shared_ptr<UsbBackend> backend_;
    Options options_;
};
