#include "foundation/file_texts.h"

namespace FileTexts {

QString getFileExtension(const QString& nameOrUrl) {
    const qsizetype dot = nameOrUrl.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? nameOrUrl : nameOrUrl.mid(dot + 1)).toLower();
}

QString csvField(const QString& text, QChar separator) {
    QString out = text;
    if (!out.isEmpty()) {
        const QChar first = out.front();
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') || first == QLatin1Char('@'))
            out.prepend(QLatin1Char('\''));
    }
    const bool quoted = out.contains(separator) || out.contains(QLatin1Char('"')) || out.contains(QLatin1Char('\r')) ||
                        out.contains(QLatin1Char('\n'));
    if (!quoted) return out;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

}  // namespace FileTexts
