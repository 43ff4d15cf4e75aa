#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// A small picture of one colour as PNG bytes, for logos, photos and receipts in tests.
inline QByteArray pngBytes(const QColor& color, QSize size = QSize(8, 8), QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
