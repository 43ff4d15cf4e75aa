#pragma once

#include <QColor>
#include <QString>

// A colour from hexadecimal text: "#1e88e5" is opaque, "#801E88E5" carries its own alpha,
// and a text of any other length is read as ARGB bits as it stands ("FFF" is transparent).
// Throws std::invalid_argument for text that is not hexadecimal.
class HexColor : public QColor {
public:
    explicit HexColor(const QString& hex);
    static quint32 argbFromHex(const QString& hex);
};
