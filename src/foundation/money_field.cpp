#include "foundation/money_field.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace MoneyField {

namespace {
constexpr int maxDigits = 15;  // stays exact in a double and far from qint64 overflow

bool isGroupBlank(QChar c) { return c == QChar(0x202F) || c == QChar(0x00A0); }

QString groupSeparator() {
    static const QString sep = QLocale(QLocale::French, QLocale::France).groupSeparator();
    return sep;
}

bool isSeparator(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('.'); }

qsizetype separatorCount(const QString& text) { return std::count_if(text.begin(), text.end(), isSeparator); }

QString digitsOf(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c.isDigit() && c.unicode() <= '9') digits += c;
    return digits;
}

QString groupDigits(const QString& digits) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += groupSeparator();
        out += digits[i];
    }
    return out;
}

// Digits enter from the right until a separator is typed: what was typed so far is then the whole
// part and the digits that follow fill the decimals ("12," then "12,5"), so a cashier typing 12.5
// gets 12,50 and not 1,25. The field only shows a partial decimal part while in that entry, which
// is how the next edit knows it; once the decimals are full, digits enter from the right again.
std::optional<QString> decimalEntry(const QString& before, const QString& after, int decimals) {
    const qsizetype beforeMark = before.indexOf(QLatin1Char(','));
    const bool entering = beforeMark >= 0 && before.size() - beforeMark - 1 < decimals;
    const qsizetype marks = separatorCount(after);
    if (entering && marks > 1) return before;
    if (!entering && marks <= separatorCount(before)) return std::nullopt;
    qsizetype mark = -1;
    for (qsizetype i = after.size() - 1; i >= 0 && mark < 0; --i)
        if (isSeparator(after[i])) mark = i;
    if (mark < 0) return std::nullopt;  // the separator was erased: digits from the right again
    QString whole = digitsOf(after.left(mark));
    const QString frac = digitsOf(after.mid(mark + 1)).left(decimals);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    if (whole.size() + decimals > maxDigits) return before;
    const QString sign = after.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString();
    return sign + groupDigits(whole) + QLatin1Char(',') + frac;
}
}  // namespace

int decimalsOf(const QString& code) { return Money::getCurrencyDecimals(code); }

QString textOfStored(qint64 stored, int decimals) {
    const bool negative = stored < 0;
    QString digits = QString::number(negative ? -stored : stored);
    QString out;
    if (decimals > 0) {
        while (digits.size() <= decimals) digits.prepend(QLatin1Char('0'));
        out = groupDigits(digits.left(digits.size() - decimals)) + QLatin1Char(',') + digits.right(decimals);
    } else {
        out = groupDigits(digits);
    }
    return negative ? QLatin1Char('-') + out : out;
}

QString initialText(const QString& initialValue, const QString& currencyCode, bool hasCurrency) {
    if (initialValue.isEmpty()) return QString();
    bool ok = false;
    const qint64 stored = initialValue.trimmed().toLongLong(&ok);
    if (!ok) return initialValue;
    return textOfStored(stored, hasCurrency ? decimalsOf(currencyCode) : 0);
}

std::optional<qint64> parse(const QString& text, const QString& currencyCode) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Grouping blanks of every kind are allowed. The decimal mark is the French comma, or a point
    // where the currency has decimals; in a whole-number currency "1.500" is refused, not read as 1,5.
    const int decimals = decimalsOf(currencyCode);
    QString compact;
    for (QChar c : t)
        if (!(c.isSpace() || isGroupBlank(c))) compact += decimals > 0 && c == QLatin1Char('.') ? QLatin1Char(',') : c;
    bool negative = false;
    if (compact.startsWith(QLatin1Char('-'))) {
        negative = true;
        compact.remove(0, 1);
    }
    const QStringList parts = compact.split(QLatin1Char(','));
    if (parts.size() > 2) return std::nullopt;
    const QString whole = parts[0];
    const QString frac = parts.size() == 2 ? parts[1] : QString();
    if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;
    for (const QString& p : {whole, frac})
        for (QChar c : p)
            if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
    QString kept = frac.left(decimals);
    while (kept.size() < decimals) kept += QLatin1Char('0');
    QString digits = whole + kept;
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    if (digits.isEmpty()) digits = QStringLiteral("0");
    if (digits.size() > maxDigits) return std::nullopt;
    qint64 amount = digits.toLongLong();
    const bool remainder = frac.mid(decimals).contains(QRegularExpression(QStringLiteral("[1-9]")));
    // Rounded up: a positive remainder adds one unit; a negative one moves towards zero.
    if (remainder && !negative) amount += 1;
    return negative ? -amount : amount;
}

qint64 read(const QVariant& value, const QString& currencyCode) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9e15) return 0;
        return Money::roundHalfAwayFromZero(d);
    }
    default:
        break;
    }
    if (!value.isValid() || value.isNull()) return 0;
    return parse(value.toString(), currencyCode).value_or(0);
}

std::function<QString(const QString&)> minValidator(const QString& currencyCode) {
    return [currencyCode](const QString& text) -> QString {
        const auto amount = parse(text, currencyCode);
        if (!amount) return text.trimmed().isEmpty() ? QString() : AppTranslations::tr(QStringLiteral("montant_invalide"));
        if (*amount < 1) return AppTranslations::tr(QStringLiteral("montant_min_un"));
        return QString();
    };
}

QString formatEdit(const QString& before, const QString& after, int decimals) {
    // A typed blank is refused: the formatted text only ever holds group separators.
    for (QChar c : after)
        if (c.isSpace() && !isGroupBlank(c) && !before.contains(c)) return before;
    if (decimals > 0) {
        if (const auto text = decimalEntry(before, after, decimals)) return *text;
    }
    const bool negative = after.startsWith(QLatin1Char('-'));
    QString digits = digitsOf(after);
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (digits.isEmpty() || digits == QStringLiteral("00") || digits == QStringLiteral("000")) return sign;
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    if (digits.size() > maxDigits) return before;
    const QString body = textOfStored(digits.toLongLong(), decimals);
    return sign + body;
}

}  // namespace MoneyField
