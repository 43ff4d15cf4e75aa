#pragma once

#include <QByteArray>

#include <optional>

// A picture made small enough to send: the product assistant's photo and an expense's receipt
// each name their own width and quality.
namespace PicturePreparation {

// Narrowed to maxWidth pixels when wider (height in proportion) and encoded as JPEG at quality
// (0-100); none for bytes that are no picture or that fail to encode.
std::optional<QByteArray> narrowedJpeg(const QByteArray& bytes, int maxWidth, int quality);
// Shrunk so that its longer side is at most maxSide pixels and encoded as PNG (a signature or a
// logo keeps its transparency); none for bytes that are no picture.
std::optional<QByteArray> boundedPng(const QByteArray& bytes, int maxSide);

}  // namespace PicturePreparation
