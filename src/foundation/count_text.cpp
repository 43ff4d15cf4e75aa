#include "foundation/count_text.h"

namespace CountText {

namespace {

// The singular only where the table that says the key has one: an English text without its
// own singular is never given the French one.
QString chosenKey(const QString& key, qint64 count) {
    const QString locale = AppTranslations::locale();
    if (!singular(locale, count)) return key;
    QStringList tables{locale};
    for (const QString& l : AppTranslations::locales())
        if (l != locale && l.left(2) == locale.left(2)) tables << l;
    tables << AppTranslations::fallbackLocale;
    const QString one = key + QStringLiteral("_one");
    for (const QString& l : tables)
        if (AppTranslations::contains(l, key)) return AppTranslations::contains(l, one) ? one : key;
    return key;
}

}  // namespace

bool singular(const QString& locale, qint64 count) {
    if (locale.startsWith(QLatin1String("fr"))) return count == 0 || count == 1;
    return count == 1;
}

QString tr(const QString& key, qint64 count) {
    QString text = AppTranslations::tr(chosenKey(key, count));
    text.replace(QStringLiteral("{count}"), QString::number(count));
    return AppTranslations::fillParams(text, {{QStringLiteral("count"), QString::number(count)}});
}

QString trParams(const QString& key, const QString& name, qint64 count, TrParams params) {
    if (!params.contains(name)) params.insert(name, QString::number(count));
    return AppTranslations::fillParams(AppTranslations::tr(chosenKey(key, count)), params);
}

}  // namespace CountText
