#include "foundation/count_text.h"

#include "foundation/app_translations.h"

namespace CountText {

bool singular(const QString& locale, qint64 count) {
    if (locale.startsWith(QLatin1String("fr"))) return count == 0 || count == 1;
    return count == 1;
}

QString tr(const QString& key, qint64 count) {
    const QString locale = AppTranslations::locale();
    const QString one = key + QStringLiteral("_one");
    const bool hasOne = AppTranslations::contains(locale, one) || AppTranslations::contains(AppTranslations::fallbackLocale, one);
    QString text = AppTranslations::tr(singular(locale, count) && hasOne ? one : key);
    text.replace(QStringLiteral("{count}"), QString::number(count));
    return AppTranslations::fillParams(text, {{QStringLiteral("count"), QString::number(count)}});
}

}  // namespace CountText
