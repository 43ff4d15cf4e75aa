/*
 * Drives the printers page: scanning by kind, connecting a chosen device, storing it as a station
 * and dropping it again. A scan subscribes to the shared transport, filters what it reports into
 * the list and, for Bluetooth, ends by connecting the default printer. Methods that wait hold a
 * QPointer to the page, because it may be destroyed before they resume; after a wait they check it
 * before touching members. State changes are announced through changed(), and the generation
 * counter rises along with each request to rebuild the stations.
 */
#include "printing/printers_page_state.h"

#include "docdb/json.h"
#include "foundation/offline_safe.h"
#include "printing/network_transport.h"
#include "printing/printer_config_store.h"
#include "printing/printer_io.h"
#include "printing/printer_devices.h"
#include "printing/printer_transport.h"

#include <QDebug>
#include <QPointer>

PrintersPageState::PrintersPageState(PrintersPageSources sources, QObject* parent) : QObject(parent), sources_(sources) {}

PrintersPageState::~PrintersPageState() {
    // Unhooked first, so that nothing emitted while discovery stops can reach a page that is being
    // destroyed.
    disconnect(discovery_);
    // Only a Bluetooth discovery runs on past its scan.
    if (mode_ == ConnectionType::BLE) sources_.printers.transport().stopDiscovery();
}

const QList<ConnectionType>& PrintersPageState::modes() {
    static const QList<ConnectionType> kinds{ConnectionType::BLE, ConnectionType::USB, ConnectionType::SERIAL, ConnectionType::NET};
    return kinds;
}

const QStringList& PrintersPageState::ignoredNames() {
    static const QStringList names{QStringLiteral("USB 2.0 Hub"), QStringLiteral("Mass Storage Device"),
                                   QStringLiteral("USB 10/100 LAN"), QStringLiteral("Disk 2.0")};
    return names;
}

QList<PrinterDevice> PrintersPageState::filterDiscovered(const QList<PrinterDevice>& devices) {
    QList<PrinterDevice> kept;
    for (const PrinterDevice& d : devices) {
        const QString name = d.name.trimmed();
        // Compared after trimming, and the whole name must match: " Disk 2.0 " is dropped, "Disk
        // 2.0 B" is kept. The kept device retains its untrimmed name.
        if (name.isEmpty() || ignoredNames().contains(name)) continue;
        // Matches anywhere in the name, so "USB Hub 4" goes while "usb hub" stays.
        if (name.contains(QLatin1String("Hub")) || name.contains(QLatin1String("TV"))) continue;
        kept.append(d);
    }
    return kept;
}

QString PrintersPageState::readPaperSize() const {
    // The legacy key mirrors the till's station only: a kitchen printer connected here, or a
    // device without a till station, would be shown with another printer's paper.
    if (connected_)
        if (const auto station = PrinterIo::stationOfDevice(sources_.stations(), *connected_))
            return station->paperSize + QStringLiteral(" mm");
    // Reached when no printer is connected or the connected one has no station. A stored
    // {"type":"80"} reads as "80 mm"; text that is not a JSON map, or a type that is neither text
    // nor null, falls through to the last return.
    const docdb::Value legacy = sources_.stations().legacyPrinter();
    if (legacy.isString()) {
        QString error;
        const docdb::Value parsed = docdb::json::read(legacy.toString().toUtf8(), &error);
        if (parsed.isMap()) {
            const docdb::Value type = parsed.toMap().value(QStringLiteral("type"));
            if (type.isString()) return type.toString() + QStringLiteral(" mm");
            if (type.isNull()) return QStringLiteral("58 mm");
        }
    }
    return QStringLiteral("58 mm");
}

QCoro::Task<void> PrintersPageState::open() {
    // Migration comes before the scan because a Bluetooth scan goes on to read the stations for
    // the default printer.
    sources_.stations().ensureMigrated();
    auto scan = startScan();
    co_await scan;
}

QCoro::Task<void> PrintersPageState::selectMode(ConnectionType kind) {
    if (mode_ == ConnectionType::BLE && kind != ConnectionType::BLE) sources_.printers.transport().stopDiscovery();
    // Tapping the current mode keeps the old list on screen until the new scan reports; another
    // kind empties it at once.
    if (kind != mode_) found_.clear();
    // Must be set before startScan, which takes the kind to look for from mode_.
    mode_ = kind;
    auto scan = startScan();
    co_await scan;
}

QCoro::Task<void> PrintersPageState::startScan() {
    QPointer<PrintersPageState> self(this);
    const ConnectionType kind = mode_;
    PrinterTransport& transport = sources_.printers.transport();
    // Only this run's listening feeds the list, and only with devices of the kind looked for.
    disconnect(discovery_);
    // Connected before discover() is called, since a transport may report during that call, as the
    // serial one does. The first test below drops reports of other kinds sharing this transport;
    // the second drops late ones after the mode has changed.
    discovery_ = connect(&transport, &PrinterTransport::devicesFound, this, [this, kind](ConnectionType found, QList<PrinterDevice> devices) {
        if (found != kind || kind != mode_) return;
        found_ = filterDiscovered(devices);  // events replace the list, never merge
        emit changed();
    });
    // Numbers the run so that an older timer cannot end a newer scan's indicator. If run 1 starts
    // at 0 s and run 2 at 4 s, a callback from run 1 at 6 s finds 1 != 2 and does nothing; run 2
    // ends its own at 10 s.
    const int run = ++scanRuns_;
    // A network printer is typed: nothing to look for.
    scanning_ = kind != ConnectionType::NET;
    emit changed();
    if (!scanning_) {
        scanTimer_.reset();
        co_return;
    }
    // The indicator lasts a fixed time, whether discovery ends sooner, later or with an error.
    scanTimer_ = sources_.clock.singleShot(scanIndicatorMs, [self, run] {
        if (!self || run != self->scanRuns_) return;
        self->scanning_ = false;
        emit self->changed();
    });
    try {
        auto discovering = transport.discover(kind);
        co_await discovering;
    } catch (const std::exception& e) {
        // A failed discovery is only logged; the page shows no toast for it.
        qWarning().noquote() << "printers: discovery failed" << ConnectionTypes::name(kind) << e.what();
        if (kind == ConnectionType::BLE) transport.stopDiscovery();
        co_return;
    }
    // Only a Bluetooth scan reads the connected printer again: its link may have dropped.
    if (!self || kind != ConnectionType::BLE) co_return;
    // Started in the background so the scan's task completes without waiting for the printer to
    // connect.
    runInBackground(self->initConnectPrinter(), logBackgroundFailure(QStringLiteral("printers.initConnect")));
}

QCoro::Task<void> PrintersPageState::initConnectPrinter() {
    QPointer<PrintersPageState> self(this);
    auto connecting = PrinterIo::connectDefaultPrinter(sources_.printers, sources_.stations());
    const std::optional<PrinterDevice> device = co_await connecting;
    // An empty address counts as no printer found.
    if (!self || !device || device->address.isEmpty()) co_return;
    self->connected_ = device;
    emit self->changed();
}

void PrintersPageState::setPending(PrinterRole role, std::optional<QString> label) {
    pendingRole_ = role;
    pendingLabel_ = std::move(label);
    emit changed();
}

void PrintersPageState::clearPending() {
    pendingRole_.reset();
    pendingLabel_.reset();
    emit changed();
}

void PrintersPageState::stationsChanged() {
    // Raised before the signal, so a listener that reads stationsGeneration() already sees the new
    // number.
    ++generation_;
    emit stationsRebuildRequested();
    runInBackground(initConnectPrinter(), logBackgroundFailure(QStringLiteral("printers.initConnect")));
}

std::optional<PrinterDevice> PrintersPageState::networkDevice(const QString& typed) {
    const QString address = typed.trimmed();
    if (!NetworkTransport::parseAddress(address)) return std::nullopt;
    return PrinterDevice{address, address, ConnectionType::NET, std::nullopt, std::nullopt};
}

QCoro::Task<bool> PrintersPageState::choose(PrinterDevice device, PrinterRole role, QString paperCode) {
    QPointer<PrintersPageState> self(this);
    // The store and clock outlive the page, which may close while the device connects.
    const PrinterConfigStore stations = sources_.stations();
    platform::Clock& clock = sources_.clock;
    PrinterTransport& transport = sources_.printers.transport();
    // Taken before the wait: afterwards the page, and mode_ with it, may be gone.
    const bool bluetoothMode = mode_ == ConnectionType::BLE;
    bool ok = true;
    // Other kinds skip this step with ok still true; their connection opens when they print.
    if (device.type == ConnectionType::BLE) {
        emit waitRequested(true);
        try {
            auto connecting = transport.connectDevice(device);
            ok = co_await connecting;
        } catch (const std::exception& e) {
            qWarning().noquote() << "printers: connection failed" << device.address << e.what();
            ok = false;
        }
        // Sent after success and failure alike, to pair with the waitRequested(true) above.
        if (self) emit self->waitRequested(false);
    }
    if (!ok) {
        if (self) emit self->toast(false, QStringLiteral("printer_connect_error"), QStringLiteral("error"));
        co_return false;
    }
    if (bluetoothMode) transport.stopDiscovery();
    // Read after connecting; if the page has closed meanwhile, the station is saved without a
    // label.
    const std::optional<QString> label = self ? self->pendingLabel_ : std::nullopt;
    try {
        PrinterIo::savePrinterStationFromDevice(stations, clock, label, device, paperCode, role);
        // Only the caisse role also writes the local printer entry; other roles store just their
        // station.
        if (role == PrinterRole::caisse) PrinterIo::savePrinterToLocal(stations, clock, device, paperCode);
    } catch (const std::exception& e) {
        qWarning().noquote() << "printers: station not stored" << e.what();
        if (self) emit self->toast(false, QStringLiteral("printer_station_save_error"), QStringLiteral("error"));
        co_return false;
    }
    // The station is already stored, so closing the page early still counts as success. Below here
    // nothing waits, so members can be used directly.
    if (!self) co_return true;
    connected_ = device;
    pendingRole_.reset();
    pendingLabel_.reset();
    ++generation_;
    emit stationsRebuildRequested();
    emit changed();
    emit toast(true, QStringLiteral("printer_connected_success"), QStringLiteral("success"));
    co_return true;
}

QCoro::Task<void> PrintersPageState::disconnectCurrent() {
    if (!connected_) co_return;
    QPointer<PrintersPageState> self(this);
    // Copied because connected_ may change while the disconnection is awaited.
    const PrinterDevice device = *connected_;
    const PrinterConfigStore stations = sources_.stations();
    emit waitRequested(true);
    try {
        auto disconnecting = sources_.printers.transport().disconnectDevice(device);
        co_await disconnecting;
        if (self) emit self->waitRequested(false);
        // Runs even if the page has closed, using the local store copy; it is skipped when the
        // disconnection throws, and connected_ then stays set.
        PrinterIo::removePrinterToLocal(stations, device);
    } catch (const std::exception& e) {
        qWarning().noquote() << "printers: disconnection failed" << e.what();
        if (self) {
            emit self->waitRequested(false);
            emit self->toast(false, QStringLiteral("printer_disconnect_error"), QStringLiteral("error"));
        }
        co_return;
    }
    if (!self) co_return;
    connected_.reset();
    ++generation_;
    emit stationsRebuildRequested();
    emit changed();
}
