/*
 * Finds USB printers and sends them bytes, keeping the blocking USB calls on a worker thread while
 * the coroutine awaits the result. Printing turns the device's ids into numbers, then opens,
 * claims, writes and releases within one call, so no handle stays open between two prints. When
 * the backend gives no handle, the bytes go to the device's lp node instead. An error thrown on
 * the worker is carried back as a value and thrown again to the awaiting caller.
 */
#include "printing/usb_transport.h"

#include "printing/printer_errors.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The worker's error, carried back to the UI thread.
struct WorkerOutcome {
    // Null when the write went through.
    std::exception_ptr failure;
};

// Reads base 16 and refuses what does not fit 16 bits: "00ff" gives 255, while "10000", "xyz" or
// no text at all give nullopt.
std::optional<quint16> hexId(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    bool ok = false;
    const uint v = text->trimmed().toUInt(&ok, 16);
    if (!ok || v > 0xFFFF) return std::nullopt;
    return quint16(v);
}

}  // namespace

UsbTransport::UsbTransport(std::shared_ptr<UsbBackend> backend, Options options)
    : backend_(std::move(backend)), options_(std::move(options)) {}

QCoro::Task<void> UsbTransport::discover(ConnectionType kind) {
    // The worker's lambda takes its own share of the backend, which keeps it alive until the
    // listing ends.
    std::shared_ptr<UsbBackend> backend = backend_;
    auto future = QtConcurrent::run([backend] { return backend->printers(); });
    auto listing = qCoro(future).waitForFinished();
    const QList<UsbBackend::Device> devices = co_await listing;
    QList<PrinterDevice> found;
    for (const UsbBackend::Device& d : devices) {
        PrinterDevice p;
        p.type = ConnectionType::USB;
        p.vendorId = UsbAddress::hexId(d.vendorId);
        p.productId = UsbAddress::hexId(d.productId);
        p.address = UsbAddress::usbAddressKey(*p.vendorId, *p.productId);
        p.name = d.product.isEmpty() ? QStringLiteral("USB ") + p.address : d.product;
        found.append(p);
    }
    // The kind asked for is handed back unchanged, though each device listed is typed USB. An
    // empty list is announced too, so a listener learns that the search is over.
    emit devicesFound(kind, found);
}

// Nothing to set up here: printData opens the device itself each time.
QCoro::Task<bool> UsbTransport::connectDevice(PrinterDevice) { co_return true; }

void UsbTransport::writeBlocking(UsbBackend& backend, const Options& options, quint16 vendorId, quint16 productId,
                                 const QByteArray& data) {
    const QString who = UsbAddress::usbAddressKey(UsbAddress::hexId(vendorId), UsbAddress::hexId(productId));
    std::unique_ptr<UsbPrinterHandle> handle = backend.open(vendorId, productId);
    if (!handle) {
        const QString node = UsbBackends::lpNodeFor(vendorId, productId, options.sysRoot, options.devRoot);
        if (node.isEmpty()) throw PrinterErrors::unreachable(who + QStringLiteral(": cannot open the USB device"));
        QFile lp(node);
        // Unbuffered, so the count returned by write is what the node accepted, not what Qt put
        // aside; a short write counts as a failure.
        if (!lp.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || lp.write(data) != data.size())
            throw PrinterErrors::unreachable(node + QStringLiteral(": ") + lp.errorString());
        return;
    }
    if (!handle->claim()) throw PrinterErrors::unreachable(who + QStringLiteral(": the printer interface is busy"));
    qsizetype at = 0;
    int rc = 0;
    // A transfer may take only part of the data: with 10000 bytes and 4096 accepted, the next one
    // starts at 4096. The time-out applies to each transfer, not to the whole job. A result of 0
    // also ends the loop, which would otherwise never advance.
    while (at < data.size()) {
        rc = handle->bulkOut(data.mid(at), chunkTimeoutMs);
        if (rc <= 0) break;
        at += rc;
    }
    // Given back before either throw below, so a failed write does not keep the interface claimed.
    handle->release();
    // Tested before the general failure, because a time-out also leaves at short of the size.
    if (rc == -2) throw PrinterErrors::timeout(who + QStringLiteral(": USB write timed out"));
    if (at < data.size()) throw PrinterErrors::unreachable(who + QStringLiteral(": USB write failed"));
}

QCoro::Task<void> UsbTransport::printData(PrinterDevice device, QByteArray data) {
    // The device's own ids win; the address is parsed only for an id that is missing.
    std::optional<quint16> vid = hexId(device.vendorId ? device.vendorId : UsbAddress::vendorIdFromAddress(device.address));
    std::optional<quint16> pid = hexId(device.productId ? device.productId : UsbAddress::productIdFromAddress(device.address));
    if (!vid || !pid) throw PrinterErrors::unreachable(QStringLiteral("bad USB address: ") + device.address);
    std::shared_ptr<UsbBackend> backend = backend_;
    const Options options = options_;
    const quint16 v = *vid;
    const quint16 p = *pid;
    auto future = QtConcurrent::run([backend, options, v, p, data]() -> WorkerOutcome {
        try {
            writeBlocking(*backend, options, v, p, data);
        } catch (...) {
            // Kept as an exception_ptr so that the caller catches the very type writeBlocking
            // threw.
            return {std::current_exception()};
        }
        return {};
    });
    auto writing = qCoro(future).waitForFinished();
    const WorkerOutcome outcome = co_await writing;
    if (outcome.failure) std::rethrow_exception(outcome.failure);
}

QCoro::Task<void> UsbTransport::disconnectDevice(PrinterDevice) { co_return; }
