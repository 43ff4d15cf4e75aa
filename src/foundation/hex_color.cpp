/*
 * Reads hexadecimal text into ARGB bits and builds the colour from them.
 */
#include "foundation/hex_color.h"

#include <stdexcept>

quint32 HexColor::argbFromHex(const QString& hex) {
    QString text = hex.toUpper().remove(QLatin1Char('#'));
    if (text.size() == 6) text.prepend(QStringLiteral("FF"));
    bool ok = !text.isEmpty();
    quint64 value = 0;
    for (const QChar c : text) {
        const int digit = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0'
                          : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                                            : -1;
        // Beyond 2^60 - 1, another multiplication by 16 would lose high bits. Leading zeros do not
        // count towards this limit.
        if (digit < 0 || value > (~quint64(0) >> 4)) {
            ok = false;
            break;
        }
        value = value * 16 + quint64(digit);
    }
    if (!ok) throw std::invalid_argument(("Invalid hexadecimal colour: " + hex).toStdString());
    // Only the low 32 bits make the colour.
    return quint32(value & 0xFFFFFFFFu);
}

// fromRgba keeps the alpha byte, which QColor's constructor from a QRgb ignores: "801E88E5" stays
// half transparent.
HexColor::HexColor(const QString& hex) : QColor(QColor::fromRgba(argbFromHex(hex))) {}
