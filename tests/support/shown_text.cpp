#include "shown_text.h"

#include "foundation/app_translations.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>

namespace renders {
namespace {

const QRegularExpression& keyShape() {
    static const QRegularExpression re(QStringLiteral("^[a-z][a-z0-9]*(_[a-zA-Z0-9]+)+$"));
    return re;
}

bool anyTableHas(const QString& key) {
    for (const QString& l : AppTranslations::locales())
        if (AppTranslations::contains(l, key)) return true;
    return false;
}

// The locale's texts that end in or hold an ellipsis themselves, "@name" filled by anything.
QList<QRegularExpression> ellipsisTexts(const QString& locale) {
    static QString cachedFor;
    static QList<QRegularExpression> cached;
    if (cachedFor == locale && !cached.isEmpty()) return cached;
    cached.clear();
    for (const auto& [key, text] : AppTranslations::keys(locale)) {
        if (!text.contains(QChar(0x2026)) && !text.contains(QStringLiteral("..."))) continue;
        QString pattern = QRegularExpression::escape(text);
        pattern.replace(QRegularExpression(QStringLiteral("@[A-Za-z0-9_]+")), QStringLiteral(".*"));
        cached << QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"),
                                     QRegularExpression::DotMatchesEverythingOption);
    }
    cachedFor = locale;
    return cached;
}

}  // namespace

QString rawKeyIn(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    if (anyTableHas(t) && AppTranslations::tr(t) != t) return t;
    if (keyShape().match(t).hasMatch()) return t;
    static const QRegularExpression words(QStringLiteral("[A-Za-z0-9_]+"));
    for (auto it = words.globalMatch(t); it.hasNext();) {
        const QString w = it.next().captured();
        if (w.contains(QLatin1Char('_')) && anyTableHas(w)) return w;
    }
    return {};
}

bool cutWithEllipsis(const QString& text) {
    const QString t = text.trimmed();
    if (!t.contains(QChar(0x2026)) || t == QString(QChar(0x2026))) return false;
    for (const QRegularExpression& re : ellipsisTexts(AppTranslations::locale()))
        if (re.match(t).hasMatch()) return false;
    return true;
}

}  // namespace renders
