#pragma once

#include "printing/printer_config_store.h"
#include "printing/printer_station.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class PrinterDevices;

namespace platform {
class Clock;
}

// Whether a ticket reached a transport whole. Callers that record what was printed (the kitchen
// ledger) and the receipt sheets act on it; nothing here is shown to the user.
enum class PrintOutcome { sent, noStation, notConnected, failed };

namespace PrinterIo {

inline constexpr int chunkSize = 512;

// The caisse station's device, else the legacy key's; none when neither reads.
std::optional<PrinterDevice> getCurrentPrinter(const PrinterConfigStore& stations);
QCoro::Task<std::optional<PrinterDevice>> connectDefaultPrinter(const PrinterDevices& printers, PrinterConfigStore stations);
QCoro::Task<std::optional<PrinterDevice>> connectForRole(const PrinterDevices& printers, PrinterConfigStore stations,
                                                         PrinterRole role);
// A terminal's own printer as it is; USB, network and serial at once (they open when printing);
// Bluetooth after the transport's connection, none when it throws.
QCoro::Task<std::optional<PrinterDevice>> connectStation(const PrinterDevices& printers, PrinterStation station);

// 512-byte slices in order, each awaited before the next; the first failure stops and is thrown.
QCoro::Task<void> sendEscPosInChunks(QByteArray bytes, std::function<QCoro::Task<void>(QByteArray)> send);
QCoro::Task<void> sendEscPosToPrinter(const PrinterDevices& printers, PrinterDevice device, QByteArray bytes);
// The same, after the device's earlier tickets: one ticket at a time per device. Throws.
QCoro::Task<void> sendEscPosQueued(const PrinterDevices& printers, PrinterDevice device, QByteArray bytes);
// To a Sunmi terminal's printer service in chunks. Throws.
QCoro::Task<void> sendToSunmi(const PrinterDevices& printers, QByteArray bytes);
// On a Sunmi terminal its printer takes the bytes; on a Nyx terminal nothing is sent (noStation).
// Elsewhere the given station, else the caisse station. One ticket at a time per device, from its
// connection to its last chunk. Never throws. The printers outlive every call.
QCoro::Task<PrintOutcome> printEscPosBytes(const PrinterDevices& printers, PrinterConfigStore stations, QByteArray bytes,
                                           std::optional<PrinterStation> station = std::nullopt);

// A discovered device as the till printer: replaces the first caisse station (its id kept). A
// station without an address is named after the clock's time.
PrinterStation savePrinterToLocal(const PrinterConfigStore& stations, platform::Clock& clock, const PrinterDevice& device,
                                  const QString& paperSize);
// A discovered device as a station of a role; the same device saved again for the role (no
// categories routed to it) replaces its station.
PrinterStation savePrinterStationFromDevice(const PrinterConfigStore& stations, platform::Clock& clock,
                                            const std::optional<QString>& customLabel, const PrinterDevice& device,
                                            const QString& paperSize, PrinterRole role);
// The stored station of a device (its address, a USB one by its ids): its till station first,
// else one without categories, else any; none when the device has no station.
std::optional<PrinterStation> stationOfDevice(const PrinterConfigStore& stations, const PrinterDevice& device);
// The caisse stations of this printer, and with the last the legacy key. Another printer's
// stations, the till's included, stay.
void removePrinterToLocal(const PrinterConfigStore& stations, const PrinterDevice& device);

}  // namespace PrinterIo
