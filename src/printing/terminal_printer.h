#pragma once

#include "docdb/value.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The built-in printers of payment terminals. A Sunmi terminal takes ESC/POS chunks through its
// printer service's "printEscPos"; a Nyx terminal takes one text, barcode or picture per call on
// the "nyx_printer" channel. No terminal runs this build: the device questions answer false and
// the channels fail unless a test or a port installs its own.

enum class NyxAlign { left, center, right };
enum class NyxFontStyle { normal, bold, italic };
enum class NyxFont { defaultFont };

// "NyxAlign.center", "NyxFontStyle.bold", "NyxFont.defaultFont".
QString toString(NyxAlign v);
QString toString(NyxFontStyle v);
QString toString(NyxFont v);

// The format of one text; every text starts from these defaults.
struct NyxTextFormat {
    int textSize = 24;
    bool underline = false;
    double textScaleX = 1.0;
    double textScaleY = 1.0;
    double letterSpacing = 0.0;
    double lineSpacing = 0.0;
    int topPadding = 0;
    int leftPadding = 0;
    NyxAlign align = NyxAlign::left;
    NyxFontStyle style = NyxFontStyle::normal;
    NyxFont font = NyxFont::defaultFont;

    // The eleven keys in field order; "align" left 0, center 1, right 2; "style" normal 0,
    // bold 1, italic 2; "font" 0.
    docdb::Map toMap() const;
};

// The "nyx_printer" platform channel: a method name and its argument map (texts, integers,
// reals, booleans, byte arrays); an optional integer back, which callers ignore.
class NyxChannel {
public:
    virtual ~NyxChannel() = default;
    virtual QCoro::Task<std::optional<qint64>> invokeMethod(QString method, docdb::Map arguments) = 0;
};

// The replaceable printer platform; the system's is a MethodChannelNyxPrinter over the device's channel.
class NyxPrinterPlatform {
public:
    virtual ~NyxPrinterPlatform() = default;
    virtual QCoro::Task<std::optional<qint64>> printText(QString text, NyxTextFormat format) = 0;
    virtual QCoro::Task<std::optional<qint64>> printBarcode(QString text, int width, int height) = 0;
    virtual QCoro::Task<std::optional<qint64>> printBitmap(QByteArray png) = 0;
};

// "printText" {"text", then the format's map}, "printBarcode" {"text", "width", "height"},
// "printBitmap" {"bytes"}.
class MethodChannelNyxPrinter : public NyxPrinterPlatform {
public:
    explicit MethodChannelNyxPrinter(std::shared_ptr<NyxChannel> channel);
    QCoro::Task<std::optional<qint64>> printText(QString text, NyxTextFormat format) override;
    QCoro::Task<std::optional<qint64>> printBarcode(QString text, int width, int height) override;
    QCoro::Task<std::optional<qint64>> printBitmap(QByteArray png) override;

private:
    std::shared_ptr<NyxChannel> channel_;
};

// What the documents call, on the platform given (which outlives the call).
namespace NyxPrinter {
inline constexpr int barcodeWidth = 300;
QCoro::Task<void> printText(NyxPrinterPlatform& nyx, QString text, NyxTextFormat textFormat = {});
QCoro::Task<void> printBarcode(NyxPrinterPlatform& nyx, QString text, int height);
QCoro::Task<void> printImage(NyxPrinterPlatform& nyx, QByteArray png);
}  // namespace NyxPrinter

// A Sunmi terminal's printer service.
class SunmiPrinter {
public:
    virtual ~SunmiPrinter() = default;
    // One chunk of ESC/POS bytes, printed before it returns.
    virtual QCoro::Task<void> printEscPos(QByteArray chunk) = 0;
};

namespace TerminalPrinters {
enum class Kind { none, sunmi, nyx };
// The device's answer (isSunmiV2, isNyxPrinter), unless a kind was installed.
QCoro::Task<Kind> deviceKind();
void setDeviceKind(std::optional<Kind> kind);
// This build's own: no terminal printer answers (their calls fail "unavailable").
std::shared_ptr<SunmiPrinter> makeSystemSunmi();
std::shared_ptr<NyxPrinterPlatform> makeSystemNyx();
}  // namespace TerminalPrinters
