/*
 * Encodes text into a QR matrix with libqrencode and paints it as a square block of filled
 * rectangles. The matrix is made once, when the block is constructed, and copied into the paint
 * closure, so painting needs nothing from the block. An empty matrix marks text that could not be
 * encoded and takes no height.
 */
#include "pdf/pdf_qr.h"

#include "pdf/pdf_canvas.h"

#include <qrencode.h>

namespace pdf {

QrMatrix QrMatrix::encode(const QString& text, Level level) {
    QrMatrix m;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return m;
    const QRecLevel lv = level == Level::L ? QR_ECLEVEL_L : level == Level::M ? QR_ECLEVEL_M : level == Level::Q ? QR_ECLEVEL_Q : QR_ECLEVEL_H;
    // Version 0 leaves the choice of size to the library. The length is passed along, so it counts
    // UTF-8 bytes, not characters.
    QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, lv);
    if (!code) return m;
    m.size_ = code->width;
    m.version_ = code->version;
    m.dark_.resize(size_t(code->width) * size_t(code->width));
    // The lowest bit of each byte says dark or light; the other bits describe the module's role.
    // The order is row by row, as dark() expects.
    for (size_t i = 0; i < m.dark_.size(); ++i) m.dark_[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return m;
}

namespace {
class PdfQrBlock : public Block {
public:
    PdfQrBlock(QString text, double size, QColor color, QrMatrix::Level level)
        : matrix_(QrMatrix::encode(text, level)), size_(size), color_(color) {}

    double naturalWidth(LayoutContext&, double maxWidth) const override { return std::min(size_, maxWidth); }

    Slices layout(LayoutContext&, double width) const override {
        Slice s;
        // A narrower column shrinks the whole code, so it stays square.
        const double side = std::min(size_, width);
        s.height = matrix_.isEmpty() ? 0 : side;
        if (matrix_.isEmpty()) return {std::move(s)};
        s.paint = [m = matrix_, side, color = color_](Canvas& c, double x, double y) {
            // A code of 21 modules on a side of 63 points gets modules of 3 points; a dark run
            // over columns 2 to 4 becomes one rectangle 9 points wide, starting at x + 6.
            const double module = side / double(m.size());
            // Each row's runs as one rectangle, so neighbouring modules show no seams.
            for (int row = 0; row < m.size(); ++row) {
                for (int col = 0; col < m.size();) {
                    if (!m.dark(col, row)) {
                        ++col;
                        continue;
                    }
                    int end = col;
                    while (end < m.size() && m.dark(end, row)) ++end;
                    c.fillRect(QRectF(x + col * module, y + row * module, (end - col) * module, module), color);
                    col = end;
                }
            }
        };
        return {std::move(s)};
    }

private:
    QrMatrix matrix_;
    double size_;
    QColor color_;
};
}  // namespace

BlockPtr qrCode(QString text, double size, QColor color, QrMatrix::Level level) {
    return std::make_shared<PdfQrBlock>(std::move(text), size, color, level);
}

}  // namespace pdf
