/*
 * In a currency without decimals it strips thousands separators from the trimmed text, then leaves
 * the actual reading to MoneyField::parse.
 */
#include "storefront/storefront_typed_money.h"

#include "foundation/money_field.h"

#include <QRegularExpression>

std::optional<qint64> StorefrontTypedMoney::parse(const QString& text, const QString& devise) {
    QString t = text.trimmed();
    if (MoneyField::decimalsOf(devise) == 0) {
        // "12,500" matches and becomes 12500; "12,50" lacks a full group of three, so it goes on
        // unchanged.
        static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}([,.]\\d{3})+$"));
        if (grouped.match(t).hasMatch()) t.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    }
    return MoneyField::parse(t, devise);
}
