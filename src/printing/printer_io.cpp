/*
 * Finds the printer for a ticket, connects to it, sends the ESC/POS bytes in chunks, and turns a
 * chosen device into a stored station. printEscPosBytes runs the full path from the terminal check
 * through the queue lease and the connection to the sending, and reports a PrintOutcome;
 * sendEscPosQueued does only the lease and the sending and lets exceptions through. The functions
 * that save or remove a printer run ensureMigrated first and identify the device by the address
 * from addressOf, so stored and discovered USB printers compare alike.
 */
#include "printing/printer_io.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "foundation/device_helpers.h"
#include "foundation/record_fields.h"
#include "printing/device_queue.h"
#include "printing/printer_config_store.h"
#include "printing/printer_devices.h"
#include "printing/printer_transport.h"
#include "printing/terminal_printer.h"

#include <QDebug>

namespace {

// One queue for the whole process, made on first use. Callers with queues of their own would not
// see each other's leases.
DeviceQueue& queue() {
    static DeviceQueue q;
    return q;
}

// The connection type is part of the key, so the same address under two types counts as two
// printers.
QString queueKey(const PrinterDevice& d) { return ConnectionTypes::name(d.type) + QLatin1Char('|') + d.address; }

// Address of a discovered device, the USB key when both ids are known; its ids beside it.
struct Addressed {
    QString address;
    std::optional<QString> vendorId;
    std::optional<QString> productId;
};

// Ids carried by the device win over those read from its address. One id alone makes no USB key:
// the address then stays as given, but the id found is still returned.
Addressed addressOf(const PrinterDevice& device) {
    Addressed a{device.address, std::nullopt, std::nullopt};
    if (device.type != ConnectionType::USB) return a;
    a.vendorId = device.vendorId ? device.vendorId : UsbAddress::vendorIdFromAddress(device.address);
    a.productId = device.productId ? device.productId : UsbAddress::productIdFromAddress(device.address);
    if (a.vendorId && a.productId) a.address = UsbAddress::usbAddressKey(*a.vendorId, *a.productId);
    return a;
}

// The address gives the same suffix whenever the same printer is chosen; the time stands in only
// when there is no address.
QString idSuffix(const QString& address, platform::Clock& clock) {
    return address.isEmpty() ? QString::number(clock.nowMs()) : address;
}

}  // namespace

namespace PrinterIo {

// The legacy entry is read only when no station is enabled at all, since caisseStation already
// falls back to a station of any role. An entry that is not JSON text of a map gives no printer.
std::optional<PrinterDevice> getCurrentPrinter(const PrinterConfigStore& stations) {
    stations.ensureMigrated();
    if (const auto station = stations.caisseStation()) return station->toPrinter();
    const docdb::Value legacy = stations.legacyPrinter();
    if (!legacy.isString()) return std::nullopt;
    QString error;
    const docdb::Value parsed = docdb::json::read(legacy.toString().toUtf8(), &error);
    if (!parsed.isMap()) return std::nullopt;
    const docdb::Map& m = parsed.toMap();
    try {
        PrinterDevice d;
        d.address = records::textOr(m, QStringLiteral("adresse"), QString());
        d.name = records::textOr(m, QStringLiteral("name"), QString());
        // productId carries the entry's "type" here, the value that ensureMigrated stores as the
        // paper size.
        d.productId = records::textOr(m, QStringLiteral("type"), QStringLiteral("58"));
        d.type = ConnectionTypes::fromText(records::textOr(m, QStringLiteral("connectionType"), QString()));
        return d;
    } catch (const records::RecordError&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<PrinterDevice>> connectDefaultPrinter(const PrinterDevices& printers, PrinterConfigStore stations) {
    auto task = connectForRole(printers, stations, PrinterRole::caisse);
    co_return co_await task;
}

// Falls back twice: with a cuisine station as the only one, asking for bar finds no bar station
// and no caisse station, and connects to the cuisine one. None means that no station is enabled or
// that connecting failed. No queue lease is taken here.
QCoro::Task<std::optional<PrinterDevice>> connectForRole(const PrinterDevices& printers, PrinterConfigStore stations,
                                                         PrinterRole role) {
    stations.ensureMigrated();
    std::optional<PrinterStation> station = stations.primaryForRole(role);
    if (!station) station = stations.caisseStation();
    if (!station) co_return std::nullopt;
    auto task = connectStation(printers, *station);
    co_return co_await task;
}

// A returned device does not prove that the printer answers: terminal printers and types that open
// when printing are handed back unopened, and their failures show only when the ticket is sent.
QCoro::Task<std::optional<PrinterDevice>> connectStation(const PrinterDevices& printers, PrinterStation station) {
    const PrinterDevice device = station.toPrinter();
    if (station.isTerminalPrinter()) co_return device;
    if (ConnectionTypes::opensWhenPrinting(device.type)) co_return device;
    try {
        auto task = printers.transport().connectDevice(device);
        co_await task;
    } catch (const std::exception& e) {
        qWarning().noquote() << "printer: cannot connect" << device.address << e.what();
        co_return std::nullopt;
    }
    co_return device;
}

// Each send is awaited before the next, which keeps the bytes in order. The last chunk may be
// shorter: two and a half chunks of data take three sends. Empty input calls send not at all.
QCoro::Task<void> sendEscPosInChunks(QByteArray bytes, std::function<QCoro::Task<void>(QByteArray)> send) {
    for (qsizetype at = 0; at < bytes.size(); at += chunkSize) {
        auto task = send(bytes.mid(at, chunkSize));
        co_await task;
    }
}

QCoro::Task<void> sendEscPosToPrinter(const PrinterDevices& printers, PrinterDevice device, QByteArray bytes) {
    if (bytes.isEmpty()) co_return;
    PrinterTransport& transport = printers.transport();
    // finishTicket has to run after a failed write too, or a transport such as NetworkTransport
    // would keep the socket open. C++ does not allow co_await inside a catch block, so the
    // exception is kept here and thrown again after the closing.
    std::exception_ptr failure;
    try {
        auto task = sendEscPosInChunks(bytes, [&transport, device](QByteArray chunk) {
            return transport.printData(device, std::move(chunk));
        });
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        auto closing = transport.finishTicket(device);
        co_await closing;
    } catch (...) {
        // The first failure is the one reported; an error while closing counts only if the sending
        // went well.
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<PrintOutcome> printEscPosBytes(const PrinterDevices& printers, PrinterConfigStore stations, QByteArray bytes,
                                           std::optional<PrinterStation> station) {
    auto asking = TerminalPrinters::deviceKind();
    const TerminalPrinters::Kind terminal = co_await asking;
    // A Nyx terminal takes no ESC/POS: its callers print through its own forms.
    if (terminal == TerminalPrinters::Kind::nyx) co_return PrintOutcome::noStation;
    // A Sunmi terminal prints on its own printer whatever station was passed, so the queue key is
    // a fixed word instead of a type and address.
    if (terminal == TerminalPrinters::Kind::sunmi) {
        auto leaseTask = queue().acquire(QStringLiteral("sunmi"));
        DeviceQueue::Lease lease = co_await leaseTask;
        try {
            auto sending = sendToSunmi(printers, bytes);
            co_await sending;
        } catch (const std::exception& e) {
            qWarning().noquote() << "printer: ticket not sent to the terminal's printer" << e.what();
            co_return PrintOutcome::failed;
        }
        co_return PrintOutcome::sent;
    }
    // A station given by the caller is used as it is; only without one does the ticket go to the
    // caisse station.
    if (!station) station = stations.caisseStation();
    if (!station) co_return PrintOutcome::noStation;
    // Taken before connecting and held in a local until the function returns, so it spans the
    // connection, all the chunks and the closing of the ticket.
    auto leaseTask = queue().acquire(queueKey(station->toPrinter()));
    DeviceQueue::Lease lease = co_await leaseTask;
    auto connecting = connectStation(printers, *station);
    const std::optional<PrinterDevice> device = co_await connecting;
    if (!device) co_return PrintOutcome::notConnected;
    try {
        auto sending = sendEscPosToPrinter(printers, *device, bytes);
        co_await sending;
    } catch (const std::exception& e) {
        qWarning().noquote() << "printer: ticket not sent to" << device->address << e.what();
        co_return PrintOutcome::failed;
    }
    co_return PrintOutcome::sent;
}

// For a caller that already has its device: there is no terminal check and no connectStation, and
// a failure arrives as an exception instead of a PrintOutcome.
QCoro::Task<void> sendEscPosQueued(const PrinterDevices& printers, PrinterDevice device, QByteArray bytes) {
    auto leaseTask = queue().acquire(queueKey(device));
    DeviceQueue::Lease lease = co_await leaseTask;
    auto sending = sendEscPosToPrinter(printers, device, bytes);
    co_await sending;
}

// Takes no lease itself; printEscPosBytes holds the "sunmi" one around this call, and another
// caller has to do the same to keep tickets apart.
QCoro::Task<void> sendToSunmi(const PrinterDevices& printers, QByteArray bytes) {
    SunmiPrinter& sunmi = printers.sunmi();
    auto sending = sendEscPosInChunks(bytes, [&sunmi](QByteArray chunk) { return sunmi.printEscPos(std::move(chunk)); });
    co_await sending;
}

// Sets the caisse printer. The first enabled caisse station lends its id, so saveStation replaces
// it instead of adding another; without one the id is "caisse_" and the suffix from idSuffix.
PrinterStation savePrinterToLocal(const PrinterConfigStore& stations, platform::Clock& clock, const PrinterDevice& device,
                                  const QString& paperSize) {
    stations.ensureMigrated();
    const QList<PrinterStation> caisses = stations.forRole(PrinterRole::caisse);
    const std::optional<PrinterStation> existing =
        caisses.isEmpty() ? std::nullopt : std::optional<PrinterStation>(caisses.first());
    Addressed a = addressOf(device);
    // Fills in only ids that are still unknown. The address was settled by addressOf and is not
    // rebuilt from them.
    if (device.type == ConnectionType::USB && existing) {
        if (!a.vendorId) a.vendorId = existing->vendorId;
        if (!a.productId) a.productId = existing->usbProductId;
    }
    PrinterStation s;
    s.id = existing ? existing->id : QStringLiteral("caisse_") + idSuffix(a.address, clock);
    s.role = PrinterRole::caisse;
    s.name = device.name.isEmpty() ? QStringLiteral("Imprimante caisse") : device.name;
    s.address = a.address;
    s.paperSize = paperSize;
    s.connectionType = device.type;
    s.isInternal = device.address == PrinterStationKeys::internalAddress;
    // The name a person gave this printer's station stays with it.
    for (const PrinterStation& held : caisses)
        if (held.address == a.address && held.customLabel) {
            s.customLabel = held.customLabel;
            break;
        }
    if (device.type == ConnectionType::USB) {
        s.vendorId = a.vendorId;
        s.usbProductId = a.productId;
    }
    stations.saveStation(s);
    return s;
}

// A caisse station at the address wins at once. Otherwise the first one without categories is
// kept, or the first match if all have some: a cuisine station for category 3, then a bar and a
// cuisine station without categories, gives the bar one.
std::optional<PrinterStation> stationOfDevice(const PrinterConfigStore& stations, const PrinterDevice& device) {
    const QString address = addressOf(device).address;
    std::optional<PrinterStation> found;
    for (const PrinterStation& s : stations.getAll()) {
        if (s.address != address) continue;
        if (s.role == PrinterRole::caisse) return s;
        if (!found || (!found->categoryIds.isEmpty() && s.categoryIds.isEmpty())) found = s;
    }
    return found;
}

PrinterStation savePrinterStationFromDevice(const PrinterConfigStore& stations, platform::Clock& clock,
                                            const std::optional<QString>& customLabel, const PrinterDevice& device,
                                            const QString& paperSize, PrinterRole role) {
    stations.ensureMigrated();
    const Addressed a = addressOf(device);
    QString id;
    std::optional<EscPos::CodePage> page;  // the same printer chosen again keeps its code page
    // Only a station of the same role and address without categories hands on its id, and
    // saveStation then replaces it.
    for (const PrinterStation& s : stations.forRole(role)) {
        if (s.address == a.address && s.categoryIds.isEmpty()) {
            id = s.id;
            page = s.codePage;
            break;
        }
    }
    // The role is part of a new id, so one printer can hold a station for each of several roles.
    if (id.isEmpty()) id = PrinterRoles::name(role) + QLatin1Char('_') + idSuffix(a.address, clock);
    PrinterStation s;
    s.id = id;
    s.role = role;
    s.name = device.name.isEmpty() ? PrinterRoles::label(role) : device.name;
    s.address = a.address;
    s.paperSize = paperSize;
    s.connectionType = device.type;
    s.customLabel = customLabel;
    s.isInternal = device.address == PrinterStationKeys::internalAddress;
    s.codePage = page;
    if (device.type == ConnectionType::USB) {
        s.vendorId = a.vendorId;
        s.usbProductId = a.productId;
    }
    stations.saveStation(s);
    return s;
}

// Only enabled caisse stations at the address go; the same printer's stations in other roles stay.
// The loop runs over a list already read, so removing from the store does not disturb it.
void removePrinterToLocal(const PrinterConfigStore& stations, const PrinterDevice& device) {
    stations.ensureMigrated();
    const QString address = addressOf(device).address;
    for (const PrinterStation& s : stations.forRole(PrinterRole::caisse))
        if (s.address == address) stations.removeStation(s.id);
}

}  // namespace PrinterIo
