/*
 * Turns a text into a picture of its Code 128 bars with the same text printed underneath. The text
 * is checked first, ZXing then gives the bar pattern as a single row of modules, and QPainter
 * draws that row at the asked size; a refused text or an encoder exception comes back as nullopt.
 */
#include "catalogue/ui/code128_image.h"

#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <stdexcept>

namespace {
constexpr int kQuietModules = 10;
constexpr int kMaxLength = 80;

bool printableAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}
}  // namespace

std::optional<QImage> code128Image(const QString& text, int barHeight, int moduleWidth) {
    if (text.isEmpty() || text.size() > kMaxLength || !printableAscii(text)) return std::nullopt;
    barHeight = std::max(barHeight, 8);
    moduleWidth = std::max(moduleWidth, 1);
    ZXing::BitMatrix modules;
    try {
        // One pixel per module, one row: the bars are drawn at the asked width below.
        modules = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128).setMargin(0).encode(text.toStdString(), 0, 1);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const int count = modules.width();
    if (count <= 0) return std::nullopt;

    const int fontPx = std::max(10, barHeight / 4);
    const int gap = std::max(2, fontPx / 3);
    const int textHeight = fontPx + gap * 2;
    // For 100 modules at the default sizes the image is (100 + 20) * 2 = 240 pixels wide. The font
    // is 56 / 4 = 14, the gap 14 / 3 = 4 and the text band 22, so the height is 56 + 22 + 4 = 82.
    const int width = (count + 2 * kQuietModules) * moduleWidth;
    QImage image(width, barHeight + textHeight + gap, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const int left = kQuietModules * moduleWidth;
    for (int x = 0; x < count; ++x)
        if (modules.get(x, 0)) p.fillRect(left + x * moduleWidth, gap, moduleWidth, barHeight, Qt::black);
    QFont font = p.font();
    font.setPixelSize(fontPx);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, gap + barHeight, width, textHeight), Qt::AlignCenter, text);
    return image;
}
