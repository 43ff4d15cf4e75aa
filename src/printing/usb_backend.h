#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// A thin seam over libusb, so that the USB transport is tested with a fake device. Calls block:
// the transport makes them on a worker thread.
class UsbPrinterHandle {
public:
    virtual ~UsbPrinterHandle() = default;
    // Claims the printer interface, detaching the kernel's usblp meanwhile. False when refused.
    virtual bool claim() = 0;
    // One bulk OUT transfer; the bytes written, or -1 on failure, -2 on time-out.
    virtual int bulkOut(const QByteArray& data, int timeoutMs) = 0;
    // Gives the interface back (and to usblp).
    virtual void release() = 0;
};

class UsbBackend {
public:
    struct Device {
        quint16 vendorId = 0;
        quint16 productId = 0;
        QString product;  // the product string, or empty when it could not be read
    };
    virtual ~UsbBackend() = default;
    // Devices with a printer-class interface.
    virtual QList<Device> printers() = 0;
    // Null when the device is absent or cannot be opened (permissions).
    virtual std::unique_ptr<UsbPrinterHandle> open(quint16 vendorId, quint16 productId) = 0;
};

namespace UsbBackends {
// libusb-1.0; a backend that finds nothing when libusb cannot start.
std::shared_ptr<UsbBackend> makeLibusb();
// The /dev/usb/lpN node that usblp made for the device, found through sysfs under sysRoot; empty when none.
QString lpNodeFor(quint16 vendorId, quint16 productId, const QString& sysRoot = QStringLiteral("/sys"),
                  const QString& devRoot = QStringLiteral("/dev/usb"));
}  // namespace UsbBackends
