#include "foundation/count_text.h"

namespace CountText {

namespace {

QString chosenKey(const QString& key, qint64 count) {
    const QString locale = AppTranslations::locale();
    const QString one = key + QStringLiteral("_one");
    const bool hasOne = AppTranslations::contains(locale, one) || AppTranslations::contains(AppTranslations::fallbackLocale, one);
    return singular(locale, count) && hasOne ? one : key;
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
