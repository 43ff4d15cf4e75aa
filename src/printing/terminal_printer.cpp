#include "printing/terminal_printer.h"

#include "errors/error.h"
#include "foundation/device_helpers.h"

namespace {

// The device's own channel and service: there is none on these platforms.
class AbsentNyxChannel : public NyxChannel {
public:
    QCoro::Task<std::optional<qint64>> invokeMethod(QString method, docdb::Map) override {
        throw dorvik::Error(QStringLiteral("unavailable"), QStringLiteral("printer_connect_error"),
                            QStringLiteral("no nyx_printer channel on this device: ") + method);
        // Never reached, but it makes this function a coroutine, so the error is kept in the task
        // and thrown where it is awaited rather than at the call.
        co_return std::nullopt;
    }
};

class AbsentSunmiPrinter : public SunmiPrinter {
public:
    QCoro::Task<void> printEscPos(QByteArray) override {
        throw dorvik::Error(QStringLiteral("unavailable"), QStringLiteral("printer_connect_error"),
                            QStringLiteral("no Sunmi printer service on this device"));
        // Needed for the same reason as in AbsentNyxChannel.
        co_return;
    }
};

// Shared by deviceKind and setDeviceKind; empty means that the device is asked.
std::optional<TerminalPrinters::Kind>& kindSlot() {
    static std::optional<TerminalPrinters::Kind> k;
    return k;
}

}  // namespace

QString toString(NyxAlign v) {
    switch (v) {
    case NyxAlign::left: return QStringLiteral("NyxAlign.left");
    case NyxAlign::center: return QStringLiteral("NyxAlign.center");
    case NyxAlign::right: return QStringLiteral("NyxAlign.right");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}
QString toString(NyxFontStyle v) {
    switch (v) {
    case NyxFontStyle::normal: return QStringLiteral("NyxFontStyle.normal");
    case NyxFontStyle::bold: return QStringLiteral("NyxFontStyle.bold");
    case NyxFontStyle::italic: return QStringLiteral("NyxFontStyle.italic");
    }
    return {};
}
QString toString(NyxFont) { return QStringLiteral("NyxFont.defaultFont"); }

docdb::Map NyxTextFormat::toMap() const {
    // This starting value survives only if style matches none of the three cases.
    qint64 styleCode = 3;
    switch (style) {
    case NyxFontStyle::normal: styleCode = 0; break;
    case NyxFontStyle::bold: styleCode = 1; break;
    case NyxFontStyle::italic: styleCode = 2; break;
    }
    // "align" is sent as the enumerator's position, so reordering NyxAlign would change what the
    // printer receives, while "style" is mapped by the switch above. "font" is sent as 0 whatever
    // the field holds.
    return docdb::Map{{QStringLiteral("textSize"), qint64(textSize)},
                      {QStringLiteral("underline"), underline},
                      {QStringLiteral("textScaleX"), textScaleX},
                      {QStringLiteral("textScaleY"), textScaleY},
                      {QStringLiteral("letterSpacing"), letterSpacing},
                      {QStringLiteral("lineSpacing"), lineSpacing},
                      {QStringLiteral("topPadding"), qint64(topPadding)},
                      {QStringLiteral("leftPadding"), qint64(leftPadding)},
                      {QStringLiteral("align"), qint64(align)},
                      {QStringLiteral("style"), styleCode},
                      {QStringLiteral("font"), qint64(0)}};
}

MethodChannelNyxPrinter::MethodChannelNyxPrinter(std::shared_ptr<NyxChannel> channel) : channel_(std::move(channel)) {}

QCoro::Task<std::optional<qint64>> MethodChannelNyxPrinter::printText(QString text, NyxTextFormat format) {
    docdb::Map args{{QStringLiteral("text"), text}};
    // The format's keys lie beside "text" in one flat map, twelve entries in all, not in a nested
    // one.
    for (const auto& [key, value] : format.toMap()) args.insert(key, value);
    auto call = channel_->invokeMethod(QStringLiteral("printText"), std::move(args));
    co_return co_await call;
}

QCoro::Task<std::optional<qint64>> MethodChannelNyxPrinter::printBarcode(QString text, int width, int height) {
    docdb::Map args{{QStringLiteral("text"), text}, {QStringLiteral("width"), qint64(width)}, {QStringLiteral("height"), qint64(height)}};
    auto call = channel_->invokeMethod(QStringLiteral("printBarcode"), std::move(args));
    co_return co_await call;
}

QCoro::Task<std::optional<qint64>> MethodChannelNyxPrinter::printBitmap(QByteArray png) {
    docdb::Map args{{QStringLiteral("bytes"), docdb::Value(png)}};
    auto call = channel_->invokeMethod(QStringLiteral("printBitmap"), std::move(args));
    co_return co_await call;
}

namespace NyxPrinter {
// These wrappers drop the returned integer, so a failure shows only as an exception. The platform
// is held by reference and must live until the task has finished.
QCoro::Task<void> printText(NyxPrinterPlatform& nyx, QString text, NyxTextFormat textFormat) {
    auto call = nyx.printText(std::move(text), textFormat);
    co_await call;
}
QCoro::Task<void> printBarcode(NyxPrinterPlatform& nyx, QString text, int height) {
    // Callers choose only the height; the width is always barcodeWidth, 300.
    auto call = nyx.printBarcode(std::move(text), barcodeWidth, height);
    co_await call;
}
QCoro::Task<void> printImage(NyxPrinterPlatform& nyx, QByteArray png) {
    auto call = nyx.printBitmap(std::move(png));
    co_await call;
}
}  // namespace NyxPrinter

namespace TerminalPrinters {
QCoro::Task<Kind> deviceKind() {
    // An installed Kind::none also ends the search here, unlike an empty slot.
    if (kindSlot()) co_return *kindSlot();
    // Sunmi is asked first, and Nyx only if that answer is no. The result is not stored, so each
    // call without an installed kind asks again.
    auto sunmi = isSunmiV2();
    if (co_await sunmi) co_return Kind::sunmi;
    auto nyx = isNyxPrinter();
    if (co_await nyx) co_return Kind::nyx;
    co_return Kind::none;
}
// Passing nullopt removes the installed kind and returns to asking the device.
void setDeviceKind(std::optional<Kind> kind) { kindSlot() = kind; }
std::shared_ptr<SunmiPrinter> makeSystemSunmi() { return std::make_shared<AbsentSunmiPrinter>(); }
std::shared_ptr<NyxPrinterPlatform> makeSystemNyx() {
    // Uses the real argument packing over the absent channel, so a call builds its map before it
    // fails.
    return std::make_shared<MethodChannelNyxPrinter>(std::make_shared<AbsentNyxChannel>());
}
}  // namespace TerminalPrinters
