#pragma once

#include <QByteArray>

#include <optional>

// A picture made small enough to send: the product assistant's photo, an expense's receipt and
// a supplier's delivery note each name their own bound and quality.
namespace PicturePreparation {

// What narrowedJpeg holds the picture to.
struct JpegBound {
    enum class Side {
        width,   // narrowed to max pixels wide, height in proportion
        longer,  // the longer side brought to max (a square by its width), the other in proportion
    };
    Side side = Side::width;
    // Without resizing, none when the JPEG is not smaller than the bytes given, so that the
    // caller keeps them as they are.
    bool onlyWhenSmaller = false;
};

// Bounded to max pixels (see JpegBound) and encoded as JPEG at quality (0-100); none for bytes
// that are no picture or that fail to encode.
std::optional<QByteArray> narrowedJpeg(const QByteArray& bytes, int max, int quality, JpegBound bound = {});
// Shrunk so that its longer side is at most maxSide pixels and encoded as PNG (a signature or a
// logo keeps its transparency); none for bytes that are no picture.
std::optional<QByteArray> boundedPng(const QByteArray& bytes, int maxSide);
// Narrowed to maxWidth pixels and re-encoded in its own format at quality (0-100); none for a
// picture no wider (kept as it is), bytes that are no picture or a format that cannot be written.
std::optional<QByteArray> widthBounded(const QByteArray& bytes, int maxWidth, int quality);

}  // namespace PicturePreparation
