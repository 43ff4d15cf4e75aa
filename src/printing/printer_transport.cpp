/*
 * Hands out one transport that serves USB, serial, Bluetooth and network printers alike. Each call
 * picks the transport for its kind from a map filled at construction, either by the kind passed in
 * or by the device's type, and awaits that transport's own task, so failures reach the caller
 * unchanged. Discovery results travel the other way, from signal to signal.
 */
#include "printing/printer_transport.h"

#include "printing/ble_transport.h"
#include "printing/network_transport.h"
#include "printing/serial_transport.h"
#include "printing/usb_transport.h"

#include <map>

// Default for transports that hold nothing open between tickets; the co_return is what makes this
// empty body a coroutine.
QCoro::Task<void> PrinterTransport::finishTicket(PrinterDevice) { co_return; }

namespace {

// Each kind's transport behind one; discovery results are passed on as they come.
class RoutingTransport : public PrinterTransport {
public:
    RoutingTransport() {
        add(ConnectionType::USB, std::make_shared<UsbTransport>(UsbBackends::makeLibusb()));
        add(ConnectionType::SERIAL, std::make_shared<SerialTransport>());
        add(ConnectionType::BLE, std::make_shared<BleTransport>());
        add(ConnectionType::NET, std::make_shared<NetworkTransport>());
    }

    QCoro::Task<void> discover(ConnectionType kind) override {
        auto task = of(kind).discover(kind);
        co_await task;
    }
    void stopDiscovery() override {
        // No kind is passed in, so all of them are told; those that don't override stopDiscovery
        // do nothing.
        for (auto& [kind, t] : kinds_) t->stopDiscovery();
    }
    QCoro::Task<bool> connectDevice(PrinterDevice device) override {
        auto task = of(device.type).connectDevice(device);
        co_return co_await task;
    }
    QCoro::Task<void> printData(PrinterDevice device, QByteArray data) override {
        auto task = of(device.type).printData(device, std::move(data));
        co_await task;
    }
    QCoro::Task<void> finishTicket(PrinterDevice device) override {
        auto task = of(device.type).finishTicket(device);
        co_await task;
    }
    QCoro::Task<void> disconnectDevice(PrinterDevice device) override {
        auto task = of(device.type).disconnectDevice(device);
        co_await task;
    }

private:
    void add(ConnectionType kind, std::shared_ptr<PrinterTransport> t) {
        // The pointer is read here before the next line moves it into the map.
        QObject::connect(t.get(), &PrinterTransport::devicesFound, this, &PrinterTransport::devicesFound);
        kinds_[kind] = std::move(t);
    }
    // A kind without an entry throws std::out_of_range, so a new ConnectionType also needs an
    // add() in the constructor.
    PrinterTransport& of(ConnectionType kind) { return *kinds_.at(kind); }

    std::map<ConnectionType, std::shared_ptr<PrinterTransport>> kinds_;
};

}  // namespace

namespace PrinterTransports {

std::shared_ptr<PrinterTransport> makeSystemTransport() { return std::make_shared<RoutingTransport>(); }

}  // namespace PrinterTransports
