#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// The shop's styled QR code: level H, no quiet zone, data modules merged into rounded runs,
// finder patterns as rounded squares, alignment patterns as dots, and the round centre dot over
// 16 % of the code with the modules under it left out. Drawn in the module colour on white.
namespace StyledShopQrCode {
inline const QColor moduleColor = QColor(0xFF111111u);
inline constexpr double centerScale = 0.16;
// Paints the code filling rect (a square); false when the data cannot be encoded.
bool paint(QPainter& painter, const QRectF& rect, const QString& data, const QColor& color = moduleColor);
// The white square with the code, side x side pixels at the pixel ratio (720 x 720 for 240 at 3).
QImage render(const QString& data, int side, double pixelRatio, const QColor& color = moduleColor);
// 120 x 120, opaque white, a disc of (17, 17, 17) at (60, 60) with radius 56; made once.
const QImage& centerDotImage();
QByteArray centerDotPng();
}  // namespace StyledShopQrCode
