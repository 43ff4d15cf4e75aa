/*
 * Builds CSV text in three steps: csvNumber and csvField prepare single values, and csvFile
 * encodes lines the caller has already joined, without quoting anything itself.
 */
#include "foundation/file_texts.h"

#include <QRegularExpression>

#include <cmath>

namespace FileTexts {

QString getFileExtension(const QString& nameOrUrl) {
    const qsizetype dot = nameOrUrl.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? nameOrUrl : nameOrUrl.mid(dot + 1)).toLower();
}

QString csvField(const QString& text, QChar separator) {
    // Only a minus sign is accepted: "-5000" stays as it is, while "+5000" and "-5+3" get the
    // apostrophe.
    static const QRegularExpression number(QStringLiteral("^-?\\d+([.,]\\d+)?$"));
    QString out = text;
    if (!out.isEmpty()) {
        const QChar first = out.front();
        if ((first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') || first == QLatin1Char('@')) &&
            !number.match(out).hasMatch())
            out.prepend(QLatin1Char('\''));
    }
    const bool quoted = out.contains(separator) || out.contains(QLatin1Char('"')) || out.contains(QLatin1Char('\r')) ||
                        out.contains(QLatin1Char('\n'));
    if (!quoted) return out;
    // Inner quotes are doubled before the outer pair is added; the other order would double the
    // enclosing quotes as well.
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString csvNumber(double value, int decimals) {
    // A negative count is treated as 0. With 2 decimals the limit below is 0.005, so -0.004 prints
    // as "0,00".
    decimals = std::max(0, decimals);
    // Not finite, or too small to show: 0, never "-0".
    if (!std::isfinite(value) || std::abs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QByteArray csvFile(const QStringList& lines) {
    QByteArray out("\xEF\xBB\xBF");
    for (const QString& line : lines) out += line.toUtf8() + "\r\n";
    return out;
}

}  // namespace FileTexts
