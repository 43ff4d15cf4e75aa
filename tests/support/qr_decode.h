#pragma once

#include <QImage>
#include <QStringList>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

// Tests: the texts of the QR codes a picture shows, as a phone's reader decodes them.
inline QStringList decodeQrCodes(const QImage& image, bool inverted = false) {
    // A quiet zone around the code, which the pictures themselves may not leave.
    QImage framed(image.width() + 80, image.height() + 80, QImage::Format_Grayscale8);
    framed.fill(255);
    {
        QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        if (inverted) gray.invertPixels();
        for (int y = 0; y < gray.height(); ++y)
            memcpy(framed.scanLine(y + 40) + 40, gray.constScanLine(y), size_t(gray.width()));
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::ImageView view(framed.constBits(), framed.width(), framed.height(), ZXing::ImageFormat::Lum,
                                int(framed.bytesPerLine()));
    QStringList out;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints))
        if (r.isValid()) out << QString::fromStdString(r.text());
    // Light modules on a dark ground (a code on a coloured band): read as their negative.
    if (out.isEmpty() && !inverted) return decodeQrCodes(image, true);
    return out;
}
