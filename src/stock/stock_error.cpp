/*
 * Turns a refusal key into an error code and a translated text, both settled when the error is
 * built.
 */
#include "stock/stock_error.h"

#include "foundation/app_translations.h"

namespace {
const char* codeFor(const QString& key) {
    if (key == StockErrors::accessDenied) return dorvik::Code::PermissionDenied;
    if (key == StockErrors::batchFailed) return dorvik::Code::Aborted;
    return dorvik::Code::FailedPrecondition;
}

QString filled(const QString& key, const QHash<QString, QString>& braced) {
    QString text = AppTranslations::tr(key);
    for (auto it = braced.begin(); it != braced.end(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}
}  // namespace

// message_ must stay declared before utf8_, which is converted from it; what() points into utf8_,
// so its text lives only as long as the error.
StockError::StockError(const QString& key, const QHash<QString, QString>& braced)
    : dorvik::Error(QString::fromLatin1(codeFor(key)), key, filled(key, braced)),
      message_(filled(key, braced)),
      utf8_(message_.toUtf8()) {}
