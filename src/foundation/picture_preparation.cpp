#include "foundation/picture_preparation.h"

#include <QBuffer>
#include <QImage>

namespace PicturePreparation {

std::optional<QByteArray> narrowedJpeg(const QByteArray& bytes, int maxWidth, int quality) {
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes)) return std::nullopt;
    if (image.width() > maxWidth) image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", quality) || out.isEmpty()) return std::nullopt;
    return out;
}

std::optional<QByteArray> boundedPng(const QByteArray& bytes, int maxSide) {
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes)) return std::nullopt;
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || out.isEmpty()) return std::nullopt;
    return out;
}

}  // namespace PicturePreparation
