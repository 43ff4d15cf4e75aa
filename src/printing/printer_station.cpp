/*
 * Turns printer stations into the map they are stored as and back, and into the device and ticket
 * format that printing works from. Each enum has a fixed text or code, and the texts go through
 * the converters here in both directions. Reading is lenient about an unknown role, connection or
 * paper code, which falls back to a default, but strict about the id and the list of categories.
 * USB ids come from their own fields first and from the "vendor:product" address second, both when
 * a station is read and when it becomes a device.
 */
#include "printing/printer_station.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"

namespace K = PrinterStationKeys;

namespace PrinterRoles {

// Also the table fromString searches. A role left out of it would still be written by name(), but
// would read back as none, and fromJson would then turn its station into a caisse one.
const QList<PrinterRole>& all() {
    static const QList<PrinterRole> roles{PrinterRole::caisse, PrinterRole::cuisine, PrinterRole::bar,
                                          PrinterRole::etiquette, PrinterRole::livraison};
    return roles;
}

QString name(PrinterRole role) {
    switch (role) {
    case PrinterRole::caisse: return QStringLiteral("caisse");
    case PrinterRole::cuisine: return QStringLiteral("cuisine");
    case PrinterRole::bar: return QStringLiteral("bar");
    case PrinterRole::etiquette: return QStringLiteral("etiquette");
    case PrinterRole::livraison: return QStringLiteral("livraison");
    }
    return QStringLiteral("caisse");
}

// Compares with the texts of name(), so writing and reading cannot drift apart. The match is
// exact: "Bar" gives none.
std::optional<PrinterRole> fromString(const QString& text) {
    for (PrinterRole r : all())
        if (name(r) == text) return r;
    return std::nullopt;
}

QString labelKey(PrinterRole role) {
    switch (role) {
    case PrinterRole::caisse: return trKey("printer_role_caisse");
    case PrinterRole::cuisine: return trKey("printer_role_cuisine");
    case PrinterRole::bar: return trKey("printer_role_bar");
    case PrinterRole::etiquette: return trKey("printer_role_etiquette");
    case PrinterRole::livraison: return trKey("printer_role_livraison");
    }
    return trKey("printer_role_caisse");
}

QString label(PrinterRole role) { return AppTranslations::tr(labelKey(role)); }

bool isKitchen(PrinterRole role) { return role == PrinterRole::cuisine || role == PrinterRole::bar; }

}  // namespace PrinterRoles

namespace ConnectionTypes {

// These texts are stored by toJson and must stay those fromText knows; a renamed one would make
// saved stations read back as BLE.
QString name(ConnectionType type) {
    switch (type) {
    case ConnectionType::USB: return QStringLiteral("USB");
    case ConnectionType::BLE: return QStringLiteral("BLE");
    case ConnectionType::NET: return QStringLiteral("NET");
    case ConnectionType::SERIAL: return QStringLiteral("SERIAL");
    }
    return QStringLiteral("BLE");
}

// Case counts, so "usb" reads as BLE. fromJson relies on the last line for a station stored
// without a connection type.
ConnectionType fromText(const QString& text) {
    if (text == QLatin1String("USB")) return ConnectionType::USB;
    if (text == QLatin1String("NET")) return ConnectionType::NET;
    if (text == QLatin1String("SERIAL")) return ConnectionType::SERIAL;
    return ConnectionType::BLE;
}

bool opensWhenPrinting(ConnectionType type) { return type != ConnectionType::BLE; }

}  // namespace ConnectionTypes

namespace PaperSizes {

// The code must match exactly: "80mm" or " 80" gives 58 mm. An empty code does too, which
// paperSizeFromPrinter uses for a device without a product id.
PaperSize fromCode(const QString& code) {
    if (code == QLatin1String("80")) return PaperSize::mm80;
    if (code == QLatin1String("72")) return PaperSize::mm72;
    return PaperSize::mm58;
}

QString code(PaperSize size) {
    switch (size) {
    case PaperSize::mm58: return QStringLiteral("58");
    case PaperSize::mm72: return QStringLiteral("72");
    case PaperSize::mm80: return QStringLiteral("80");
    }
    return QStringLiteral("58");
}

// Goes together with dotsPerLine: 384 / 32 and 576 / 48 both give 12 dots a character, while 42
// characters of 12 dots take 504 of the 512. Change the two tables together.
int charsPerLine(PaperSize size) {
    switch (size) {
    case PaperSize::mm58: return 32;
    case PaperSize::mm72: return 42;
    case PaperSize::mm80: return 48;
    }
    return 32;
}

int dotsPerLine(PaperSize size) {
    switch (size) {
    case PaperSize::mm58: return 384;
    case PaperSize::mm72: return 512;
    case PaperSize::mm80: return 576;
    }
    return 384;
}

}  // namespace PaperSizes

namespace UsbAddress {

// "0416:5011" gives "0416". Without a colon the whole trimmed text counts as the vendor id, so
// "0416" gives "0416" here and no product id below.
std::optional<QString> vendorIdFromAddress(const QString& address) {
    const QString a = address.trimmed();
    if (a.isEmpty()) return std::nullopt;
    const qsizetype colon = a.indexOf(QLatin1Char(':'));
    return colon >= 0 ? a.left(colon) : a;
}

// Takes the part between the first colon and the next one, if there is one: "0416:5011:1" gives
// "5011". Nothing after the colon gives none, not an empty id.
std::optional<QString> productIdFromAddress(const QString& address) {
    const QString a = address.trimmed();
    if (!a.contains(QLatin1Char(':'))) return std::nullopt;
    const QStringList parts = a.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.at(1).isEmpty()) return std::nullopt;
    return parts.at(1);
}

QString usbAddressKey(const QString& vendorId, const QString& productId) {
    return vendorId + QLatin1Char(':') + productId;
}

// Pads with zeros to four digits, so 0x416 becomes "0416" and compares equal, as text, to an
// address written that way.
QString hexId(quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')); }

}  // namespace UsbAddress

namespace {

std::optional<QString> nullableText(const docdb::Map& map, const QString& key) {
    return records::optionalText(map, key);
}

}  // namespace

PrinterStation PrinterStation::fromJson(const docdb::Map& map) {
    PrinterStation s;
    s.id = records::requiredText(map, K::id);
    // A missing role and an unknown one both end as caisse; the station is kept, not refused.
    s.role = PrinterRoles::fromString(records::textOr(map, K::role, QString())).value_or(PrinterRole::caisse);
    s.name = records::textOr(map, K::name, QString());
    s.address = records::textOr(map, K::address, QString());
    s.paperSize = records::textOr(map, K::paperSize, QStringLiteral("58"));
    s.connectionType = ConnectionTypes::fromText(records::textOr(map, K::connectionType, QString()));
    s.customLabel = nullableText(map, K::customLabel);
    // No list leaves the station without categories, but a value of another kind throws, so a
    // damaged routing is not taken for an empty one. An element that has no text form is skipped.
    const docdb::Value cats = map.value(K::categoryIds);
    if (!cats.isNull()) {
        if (!cats.isArray()) throw records::RecordError(records::ErrorKeys::invalidField, K::categoryIds);
        for (const docdb::Value& c : cats.toArray()) {
            const std::optional<QString> text = records::textForm(c);
            if (text) s.categoryIds.append(*text);
        }
    }
    s.isInternal = records::boolOr(map, K::isInternal, false);
    s.enabled = records::boolOr(map, K::enabled, true);
    s.vendorId = nullableText(map, K::vendorId);
    s.usbProductId = nullableText(map, K::usbProductId);
    if (const std::optional<QString> page = nullableText(map, K::codePage)) s.codePage = EscPos::CodePages::fromName(*page);
    // Fills only the ids that are not stored; a stored id wins over the address. Since toJson
    // writes ids that are set, a station read with just the address "0416:5011" is saved next time
    // with "0416" and "5011" as fields of their own.
    if (s.connectionType == ConnectionType::USB) {
        if (!s.vendorId) s.vendorId = UsbAddress::vendorIdFromAddress(s.address);
        if (!s.usbProductId) s.usbProductId = UsbAddress::productIdFromAddress(s.address);
    }
    return s;
}

docdb::Map PrinterStation::toJson() const {
    docdb::Array cats;
    for (const QString& c : categoryIds) cats.push_back(c);
    docdb::Map m{{K::id, id},
                 {K::role, PrinterRoles::name(role)},
                 {K::name, name},
                 {K::address, address},
                 {K::paperSize, paperSize},
                 {K::connectionType, ConnectionTypes::name(connectionType)},
                 {K::customLabel, records::nullable(customLabel)},
                 {K::categoryIds, cats},
                 {K::isInternal, isInternal},
                 {K::enabled, enabled}};
    // Left out when unset, unlike customLabel, which is written as null.
    if (vendorId) m.insert(K::vendorId, *vendorId);
    if (usbProductId) m.insert(K::usbProductId, *usbProductId);
    if (codePage) m.insert(K::codePage, EscPos::CodePages::name(*codePage));
    return m;
}

// A label of spaces counts as none and shows the name. The label is trimmed, the name is shown as
// stored.
QString PrinterStation::displayName() const {
    const QString label = customLabel.value_or(QString()).trimmed();
    return label.isEmpty() ? name : label;
}

// Replaces the categories, adding nothing to the old ones; the id and all other fields stay, so
// saving the copy concerns the same station.
PrinterStation PrinterStation::copyWith(const QStringList& categories) const {
    PrinterStation s = *this;
    s.categoryIds = categories;
    return s;
}

PrinterDevice PrinterStation::toPrinter() const {
    PrinterDevice d;
    d.address = address;
    d.name = name;
    d.type = connectionType;
    // The product id has two meanings. A USB device needs it for its real id, so the paper size is
    // lost on the way; the other types carry the paper code there. The address is consulted again
    // because a station built in code has not been through fromJson.
    if (connectionType == ConnectionType::USB) {
        d.vendorId = vendorId ? vendorId : UsbAddress::vendorIdFromAddress(address);
        d.productId = usbProductId ? usbProductId : UsbAddress::productIdFromAddress(address);
    } else {
        d.productId = paperSize;
    }
    return d;
}

PaperSize paperSizeFromStation(const PrinterStation& station) { return PaperSizes::fromCode(station.paperSize); }

// The only place here where a missing code page becomes the standard one; the station itself keeps
// none.
TicketFormat ticketFormatFromStation(const PrinterStation& station) {
    return {paperSizeFromStation(station), station.codePage.value_or(EscPos::CodePages::standard)};
}

// A USB product id must not be read as paper: an id of "80" would pass for 80 mm. Use
// paperSizeFromStation when the station is at hand, as it knows the real size for USB too.
PaperSize paperSizeFromPrinter(const PrinterDevice& device) {
    if (device.type == ConnectionType::USB) return PaperSize::mm58;
    return PaperSizes::fromCode(device.productId.value_or(QString()));
}
