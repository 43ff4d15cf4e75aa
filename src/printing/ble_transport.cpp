/*
 * Finds Bluetooth Low Energy printers and sends them data over links kept by device address. A
 * scan gathers devices in found_ and announces the growing list. printData reuses a live link or
 * has connectDevice open one, which connects, discovers services and picks a writable
 * characteristic; the bytes then go out in MTU-sized parts. The waits on Qt signals use a
 * SignalGate with a time limit. Links are shared pointers, so one in use survives its removal from
 * the map.
 */
#include "printing/ble_transport.h"

#include "printing/printer_errors.h"
#include "printing/signal_gate.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QPointer>

namespace {

// One printer connection. open must succeed before write can be used, since it sets the service,
// the characteristic and the write mode.
class QtBleLink : public BleLink {
public:
    ~QtBleLink() override {
        // createServiceObject hands ownership to the caller, so the services are deleted here,
        // before the controller is disconnected.
        for (QLowEnergyService* s : std::as_const(services_)) delete s;
        if (controller_) {
            controller_->disconnectFromDevice();
            controller_->deleteLater();
        }
    }

    int mtu() const override { return controller_ ? controller_->mtu() : BleWriting::defaultMtu; }
    bool connected() const override {
        // The controller's state alone isn't enough: service_ stays null until open has chosen a
        // characteristic.
        return controller_ && controller_->state() == QLowEnergyController::DiscoveredState && service_;
    }

    QCoro::Task<bool> open(const PrinterDevice& device) {
        QBluetoothDeviceInfo info(QBluetoothAddress(device.address), device.name, 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        controller_ = QLowEnergyController::createCentral(info);
        {
            // The gate is also the context object of both connections, so leaving the block
            // disconnects them and a later error can't reach a destroyed gate. The next step gets
            // a gate of its own.
            SignalGate gate;
            QObject::connect(controller_, &QLowEnergyController::connected, &gate, [&gate] { emit gate.done(true); });
            QObject::connect(controller_, &QLowEnergyController::errorOccurred, &gate, [&gate] { emit gate.done(false); });
            controller_->connectToDevice();
            auto connecting = passGate(gate, BleTransport::connectTimeoutMs);
            if (!co_await connecting) co_return false;
        }
        {
            SignalGate gate;
            QObject::connect(controller_, &QLowEnergyController::discoveryFinished, &gate, [&gate] { emit gate.done(true); });
            QObject::connect(controller_, &QLowEnergyController::errorOccurred, &gate, [&gate] { emit gate.done(false); });
            controller_->discoverServices();
            auto discovering = passGate(gate, BleTransport::connectTimeoutMs);
            if (!co_await discovering) co_return false;
        }
        QList<BleWriting::Candidate> candidates;
        // Filled in step with candidates, so the index that choose returns fits both lists.
        QList<QPair<QLowEnergyService*, QLowEnergyCharacteristic>> found;
        for (const QBluetoothUuid& uuid : controller_->services()) {
            QLowEnergyService* service = controller_->createServiceObject(uuid);
            if (!service) continue;
            // Stored before the wait, so the destructor frees the service even when its details
            // can't be read.
            services_.append(service);
            SignalGate gate;
            QObject::connect(service, &QLowEnergyService::stateChanged, &gate, [&gate](QLowEnergyService::ServiceState s) {
                // Other states, such as discovery being under way, must not open the gate.
                if (s == QLowEnergyService::RemoteServiceDiscovered) emit gate.done(true);
            });
            QObject::connect(service, &QLowEnergyService::errorOccurred, &gate, [&gate] { emit gate.done(false); });
            service->discoverDetails();
            auto details = passGate(gate, BleTransport::connectTimeoutMs);
            // A service that fails is skipped rather than ending the connection, as another one
            // may hold a writable characteristic.
            if (!co_await details) continue;
            for (const QLowEnergyCharacteristic& c : service->characteristics()) {
                candidates.append({uuid, c.uuid(), bool(c.properties() & QLowEnergyCharacteristic::Write),
                                   bool(c.properties() & QLowEnergyCharacteristic::WriteNoResponse)});
                found.append({service, c});
            }
        }
        const std::optional<int> chosen = BleWriting::choose(candidates);
        if (!chosen) co_return false;
        service_ = found.at(*chosen).first;
        characteristic_ = found.at(*chosen).second;
        // Where the characteristic offers both modes, the unacknowledged one is used.
        withoutResponse_ = candidates.at(*chosen).writeWithoutResponse;
        co_return true;
    }

    QCoro::Task<void> write(QByteArray part) override {
        if (!connected()) throw PrinterErrors::unreachable(QStringLiteral("Bluetooth printer disconnected"));
        QPointer<QLowEnergyService> service = service_;
        // This mode has no acknowledgement to wait for, so the task completes once the part is
        // handed to Qt.
        if (withoutResponse_) {
            service->writeCharacteristic(characteristic_, part, QLowEnergyService::WriteWithoutResponse);
            co_return;
        }
        // Waiting for the acknowledgement makes writeChunk send its parts one at a time.
        SignalGate gate;
        QObject::connect(service, &QLowEnergyService::characteristicWritten, &gate, [&gate] { emit gate.done(true); });
        QObject::connect(service, &QLowEnergyService::errorOccurred, &gate, [&gate] { emit gate.done(false); });
        service->writeCharacteristic(characteristic_, part, QLowEnergyService::WriteWithResponse);
        auto writing = passGate(gate, BleTransport::writeTimeoutMs);
        if (!co_await writing) throw PrinterErrors::timeout(QStringLiteral("Bluetooth write not acknowledged"));
    }

private:
    QLowEnergyController* controller_ = nullptr;
    // Owned here; service_ points to one of these.
    QList<QLowEnergyService*> services_;
    QLowEnergyService* service_ = nullptr;
    QLowEnergyCharacteristic characteristic_;
    bool withoutResponse_ = false;
};

}  // namespace

BleTransport::BleTransport() = default;

BleTransport::~BleTransport() { delete agent_; }

QCoro::Task<void> BleTransport::discover(ConnectionType kind) {
    // The agent is made once and reused, so repeated scans don't connect the handler twice.
    if (!agent_) {
        agent_ = new QBluetoothDeviceDiscoveryAgent();
        QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                         [this](const QBluetoothDeviceInfo& info) {
                             // Devices that speak only classic Bluetooth are dropped; those with
                             // both modes carry this flag too and stay.
                             if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) return;
                             PrinterDevice d{info.address().toString(), info.name(), ConnectionType::BLE, {}, {}};
                             // A device can be reported more than once in a scan, but is listed
                             // once.
                             if (std::find(found_.begin(), found_.end(), d) != found_.end()) return;
                             found_.append(d);
                             emit devicesFound(ConnectionType::BLE, found_);
                         });
    }
    // The empty list goes out first, so the results of an earlier scan disappear at once.
    found_.clear();
    emit devicesFound(kind, found_);
    // Without an adapter the agent reports an error and finds nothing: the list stays empty.
    agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    // Completes when the scan has been started, not when it ends; devices arrive through
    // devicesFound.
    co_return;
}

void BleTransport::stopDiscovery() {
    if (agent_ && agent_->isActive()) agent_->stop();
}

QCoro::Task<bool> BleTransport::connectDevice(PrinterDevice device) {
    if (auto existing = links_.value(device.address); existing && existing->connected()) co_return true;
    auto link = std::make_shared<QtBleLink>();
    // Takes the place of a dead link to the same address, if there is one.
    links_.insert(device.address, link);
    auto opening = link->open(device);
    // The local pointer keeps the link alive during the wait, even if disconnectDevice removes the
    // entry.
    const bool ok = co_await opening;
    if (!ok) {
        links_.remove(device.address);
        throw PrinterErrors::unreachable(QStringLiteral("Bluetooth printer not reachable: ") + device.address);
    }
    co_return true;
}

QCoro::Task<void> BleTransport::printData(PrinterDevice device, QByteArray data) {
    std::shared_ptr<BleLink> link = links_.value(device.address);
    if (!link || !link->connected()) {
        auto connecting = connectDevice(device);
        // Throws when the printer can't be reached, so nothing is written then.
        co_await connecting;
        link = links_.value(device.address);
    }
    auto writing = BleWriting::writeChunk(*link, data);
    co_await writing;
}

QCoro::Task<void> BleTransport::disconnectDevice(PrinterDevice device) {
    // Only the map's share is dropped: the link disconnects in its destructor, once no running
    // call holds it.
    links_.remove(device.address);
    co_return;
}
