/*
 * Decodes picture bytes in memory, shrinks them when they exceed a pixel bound and encodes them
 * again as JPEG, PNG or their own format. Nothing is ever enlarged, and a picture that cannot be
 * decoded or encoded gives nullopt.
 */
#include "foundation/picture_preparation.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace PicturePreparation {

std::optional<QByteArray> narrowedJpeg(const QByteArray& bytes, int max, int quality, JpegBound bound) {
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes)) return std::nullopt;
    bool resized = false;
    if (bound.side == JpegBound::Side::width) {
        if (image.width() > max) {
            image = image.scaledToWidth(max, Qt::SmoothTransformation);
            resized = true;
        }
    } else if (qMax(image.width(), image.height()) > max) {
        // Scaling the longer side keeps both within max: 3000x4000 with max 1000 scales the height
        // and becomes 750x1000.
        image = image.width() < image.height() ? image.scaledToHeight(max, Qt::SmoothTransformation)
                                               : image.scaledToWidth(max, Qt::SmoothTransformation);
        resized = true;
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", quality) || out.isEmpty()) return std::nullopt;
    // Applies only when the size in pixels is unchanged: a resized picture is returned even if its
    // JPEG takes more bytes than the input.
    if (bound.onlyWhenSmaller && !resized && out.size() >= bytes.size()) return std::nullopt;
    return out;
}

std::optional<QByteArray> boundedPng(const QByteArray& bytes, int maxSide) {
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes)) return std::nullopt;
    // Without this test scaled() would enlarge a small picture up to maxSide.
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || out.isEmpty()) return std::nullopt;
    return out;
}

std::optional<QByteArray> widthBounded(const QByteArray& bytes, int maxWidth, int quality) {
    if (bytes.isEmpty()) return std::nullopt;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    // Asked before read(), while the reader can still recognise the format from the unread data.
    const QByteArray format = reader.format();
    QImage image = reader.read();
    // nullopt covers both an unreadable picture and one already narrow enough, so the caller
    // cannot tell them apart.
    if (image.isNull() || format.isEmpty() || image.width() <= maxWidth) return std::nullopt;
    image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format.constData(), quality) || out.isEmpty()) return std::nullopt;
    return out;
}

}  // namespace PicturePreparation
