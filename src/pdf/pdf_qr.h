#pragma once

#include "pdf/pdf_layout.h"

#include <QColor>
#include <QString>

#include <vector>

namespace pdf {

// The modules of a QR code of the smallest version that holds the text (UTF-8, 8-bit mode) at
// the level, with no quiet zone; empty when the text cannot be encoded.
class QrMatrix {
public:
    enum class Level { L, M, Q, H };
    static QrMatrix encode(const QString& text, Level level);
    int size() const { return size_; }
    int version() const { return version_; }
    bool isEmpty() const { return size_ == 0; }
    bool dark(int x, int y) const { return dark_[size_t(y) * size_t(size_) + size_t(x)]; }

private:
    int size_ = 0;
    int version_ = 0;
    std::vector<bool> dark_;
};

// A QR code size x size points in color on a transparent ground, no text under it; nothing for
// a text it cannot carry.
BlockPtr qrCode(QString text, double size, QColor color = Qt::black, QrMatrix::Level level = QrMatrix::Level::L);

}  // namespace pdf
