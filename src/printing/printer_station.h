#pragma once

#include "docdb/value.h"
#include "printing/code_page.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a configured printer is for. Only caisse, cuisine and bar are chosen by the print paths;
// labels and delivery printers are kept and listed like the others.
enum class PrinterRole { caisse, cuisine, bar, etiquette, livraison };

namespace PrinterRoles {
// caisse, cuisine, bar, etiquette, livraison: the order they are offered in.
const QList<PrinterRole>& all();
QString name(PrinterRole role);
// None for a missing, empty or unknown name.
std::optional<PrinterRole> fromString(const QString& text);
QString labelKey(PrinterRole role);  // "printer_role_<name>"
QString label(PrinterRole role);     // translated
bool isKitchen(PrinterRole role);    // cuisine or bar
}  // namespace PrinterRoles

// How the bytes reach the printer. Bluetooth is kept open between tickets; the others are
// opened when a ticket is printed.
enum class ConnectionType { USB, BLE, NET, SERIAL };

namespace ConnectionTypes {
QString name(ConnectionType type);
// "USB", "NET" and "SERIAL" exactly; every other value reads as BLE.
ConnectionType fromText(const QString& text);
// Opened at print time, never asked to connect beforehand.
bool opensWhenPrinting(ConnectionType type);
}  // namespace ConnectionTypes

// The transport's description of one printer. For a Bluetooth, network or serial device made
// from a station, the product id holds the paper code ("58", "72", "80").
struct PrinterDevice {
    QString address;
    QString name;
    ConnectionType type = ConnectionType::BLE;
    std::optional<QString> vendorId;
    std::optional<QString> productId;

    bool operator==(const PrinterDevice&) const = default;
};

enum class PaperSize { mm58, mm72, mm80 };

namespace PaperSizes {
PaperSize fromCode(const QString& code);  // "80", "72", else 58 mm
QString code(PaperSize size);
int charsPerLine(PaperSize size);         // 32, 42, 48
int dotsPerLine(PaperSize size);          // 384, 512, 576
}  // namespace PaperSizes

// The USB address of a station: the vendor and product ids joined by ":".
namespace UsbAddress {
std::optional<QString> vendorIdFromAddress(const QString& address);
std::optional<QString> productIdFromAddress(const QString& address);
QString usbAddressKey(const QString& vendorId, const QString& productId);
// Four-digit lower-case hex, as discovery names devices ("0416:5011").
QString hexId(quint16 id);
}  // namespace UsbAddress

namespace PrinterStationKeys {
inline const QString id = QStringLiteral("id");
inline const QString role = QStringLiteral("role");
inline const QString name = QStringLiteral("name");
inline const QString address = QStringLiteral("address");
inline const QString paperSize = QStringLiteral("paperSize");
inline const QString connectionType = QStringLiteral("connectionType");
inline const QString customLabel = QStringLiteral("customLabel");
inline const QString categoryIds = QStringLiteral("categoryIds");
inline const QString isInternal = QStringLiteral("isInternal");
inline const QString enabled = QStringLiteral("enabled");
inline const QString vendorId = QStringLiteral("vendorId");
inline const QString usbProductId = QStringLiteral("usbProductId");
inline const QString codePage = QStringLiteral("codePage");
inline const QString internalAddress = QStringLiteral("internal");
}  // namespace PrinterStationKeys

// One configured printer of the device.
class PrinterStation {
public:
    QString id;
    PrinterRole role = PrinterRole::caisse;
    QString name;
    QString address;
    QString paperSize = QStringLiteral("58");
    ConnectionType connectionType = ConnectionType::BLE;
    std::optional<QString> customLabel;
    QStringList categoryIds;
    bool isInternal = false;
    bool enabled = true;
    std::optional<QString> vendorId;
    std::optional<QString> usbProductId;
    // The character table its tickets are encoded in; none (stations stored before it, or an
    // unknown name) prints on the standard one.
    std::optional<EscPos::CodePage> codePage;

    // Throws records::RecordError without an "id" text or for a member of the wrong kind.
    static PrinterStation fromJson(const docdb::Map& map);
    // The keys in stored order; "customLabel" always (null without one), the USB ids and the code
    // page only when set.
    docdb::Map toJson() const;

    QString displayName() const;
    PrinterStation copyWith(const QStringList& categories) const;
    PrinterDevice toPrinter() const;
    bool isTerminalPrinter() const { return isInternal || address == PrinterStationKeys::internalAddress; }

    bool operator==(const PrinterStation&) const = default;
};

PaperSize paperSizeFromStation(const PrinterStation& station);

// What a ticket is laid out and encoded for: its printer's paper and code page.
struct TicketFormat {
    PaperSize paper = PaperSize::mm58;
    EscPos::CodePage codePage = EscPos::CodePages::standard;
    // A paper alone takes the standard page: a printer known only as a device.
    TicketFormat(PaperSize p = PaperSize::mm58, EscPos::CodePage page = EscPos::CodePages::standard) : paper(p), codePage(page) {}
};
TicketFormat ticketFormatFromStation(const PrinterStation& station);
// Only when no station is known: USB gives 58 mm, others read the paper code of the product id.
PaperSize paperSizeFromPrinter(const PrinterDevice& device);
