/*
 * Edits, reads and previews the text of a numeric keypad, and converts it to and from stored
 * amounts. Editing, parsing and preview all begin with normalizeKeyPadInput, so later steps meet
 * no spaces and only the comma as a mark. In money mode the text becomes a double in main units,
 * then Money::montantMajeurToStored turns it into the stored unit; without a currency, stored
 * amounts are read straight as integers. Nothing is kept between calls: the caller holds the text
 * and passes it back with the next key.
 */
#include "foundation/money_keypad.h"

#include "foundation/money.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <exception>

namespace MoneyKeypad {

namespace {
const QChar kNarrowNoBreakSpace(0x202F);
const QChar kNoBreakSpace(0x00A0);

QString normalizedCode(const QString& code) { return code.trimmed().toUpper(); }

// The bound lies below 2^53, up to which a double holds integers exactly, so a value that passes
// can be cast to qint64 without loss.
bool isWhole(double v) { return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15; }

std::optional<double> readNumber(const QString& text) {
    const auto v = Money::parseTaux(docdb::Value(text));
    if (!v) return std::nullopt;
    if (v->isInt()) return double(v->toInt());
    const double d = v->toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// "2,5" for a number that is not whole, the digits otherwise.
QString plainNumberText(double v) {
    if (isWhole(v)) return QString::number(qint64(v));
    return Money::shortestDoubleText(v).replace(QLatin1Char('.'), QLatin1Char(','));
}
}  // namespace

QString normalizeKeyPadInput(const QString& text) {
    QString t = text;
    t.remove(kNarrowNoBreakSpace).remove(kNoBreakSpace).remove(QLatin1Char(' '));
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

bool keyPadAllowsDecimals(const QString& currencyCode, bool money) {
    const QString code = normalizedCode(currencyCode);
    return money && !code.isEmpty() && Money::currencyHasDecimals(code);
}

std::optional<qsizetype> decimalSeparatorIndex(const QString& text) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (comma < 0 && dot < 0) return std::nullopt;
    if (comma < 0) return dot;
    if (dot < 0) return comma;
    return std::min(comma, dot);
}

QString applyKeyPadDigit(const QString& text, const QString& key, bool decimalsAllowed, int maxDecimals) {
    const QString t = normalizeKeyPadInput(text);
    if (key == QLatin1String("C")) return QString();
    if (key == QLatin1String("BACKSPACE")) return t.isEmpty() ? t : t.chopped(1);
    const auto mark = decimalSeparatorIndex(t);
    if (key == QLatin1String(",") || key == QLatin1String(".")) {
        // A second mark is ignored, which keeps the text to one mark at most; on empty text the
        // mark brings its own zero.
        if (!decimalsAllowed || mark) return t;
        return t.isEmpty() ? QStringLiteral("0,") : t + QLatin1Char(',');
    }
    const QString digit = key.isEmpty() ? QStringLiteral("0") : key;
    if (digit.size() != 1 || digit[0] < QLatin1Char('0') || digit[0] > QLatin1Char('9')) return t;
    // With maxDecimals at 2, "12,50" has 5 - 2 - 1 = 2 digits after the mark, so one more digit
    // leaves the text unchanged.
    if (decimalsAllowed && mark && t.size() - *mark - 1 >= maxDecimals) return t;
    return t + digit;
}

std::optional<double> parseKeyPadMajorAmount(const QString& text) {
    QString t = normalizeKeyPadInput(text);
    if (t.isEmpty()) return std::nullopt;
    const auto mark = decimalSeparatorIndex(t);
    // A mark with nothing after it is cut before reading. A lone "," is then empty but counts as
    // zero, unlike text that was empty from the start.
    if (mark && *mark == t.size() - 1) {
        t.chop(1);
        if (t.isEmpty()) return 0.0;
    }
    return readNumber(t);
}

qint64 moneyToInt(const QString& text, const QString& currencyCode) {
    if (text.isEmpty()) return 0;
    const auto major = parseKeyPadMajorAmount(text);
    if (!major) return 0;
    try {
        return Money::montantMajeurToStored(*major, normalizedCode(currencyCode));
    } catch (const std::exception&) {
        return 0;  // beyond what an amount can hold
    }
}

std::optional<qint64> readKeyPadStoredAmount(const QString& text, const QString& currencyCode, bool moneyMode) {
    const QString t = normalizeKeyPadInput(text);
    if (t.isEmpty()) return 0;
    // Unreadable text becomes 0 on this path, so in money mode with a currency the caller cannot
    // tell it from a typed zero.
    if (moneyMode && !normalizedCode(currencyCode).isEmpty()) return moneyToInt(t, currencyCode);
    // The pattern refuses a sign, which toLongLong would accept; the ok flag then catches digits
    // that overflow 64 bits.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

qint64 parseKeyPadStoredAmount(const QString& typed, const QString& currencyCode, bool moneyMode) {
    return readKeyPadStoredAmount(typed, currencyCode, moneyMode).value_or(0);
}

QString formatKeyPadPreview(const QString& typed, const QString& currencyCode, bool moneyMode) {
    const QString t = normalizeKeyPadInput(typed);
    const QString code = normalizedCode(currencyCode);
    const bool withCurrency = moneyMode && !code.isEmpty();
    if (t.isEmpty()) return withCurrency ? Money::moneyFormat(docdb::Value(qint64(0)), code) : QStringLiteral("0");
    if (!withCurrency) {
        const auto v = readNumber(t);
        return v ? plainNumberText(*v) : t;
    }
    const auto mark = decimalSeparatorIndex(t);
    if (mark && *mark == t.size() - 1) {
        // Going through the stored amount would show "12," as "12,00 $" while the decimals are
        // still being typed, so this text is put together by hand.
        const auto whole = readNumber(t.left(*mark));
        const qint64 integer = whole && isWhole(*whole) ? qint64(*whole) : 0;
        // The symbol is the last word of the formatted zero amount.
        const QString zero = Money::moneyFormat(docdb::Value(qint64(0)), code);
        const QString symbol = zero.split(QLatin1Char(' ')).last();
        return QLocale(Money::defaultNumberLocale).toString(integer) + QStringLiteral(", ") + symbol;
    }
    const auto major = parseKeyPadMajorAmount(t);
    if (!major) return t;
    try {
        return Money::moneyFormat(docdb::Value(Money::montantMajeurToStored(*major, code)), code);
    } catch (const std::exception&) {
        return t;
    }
}

QString keyPadDigitsFromStored(qint64 stored, const QString& currencyCode) {
    if (stored < 1) return QString();
    if (!Money::currencyHasDecimals(currencyCode)) return QString::number(stored);
    // Whole amounts drop their decimals. Otherwise the remainder is padded to two digits: 1205
    // gives 12 and 5, written "12,05", where "12,5" would read back as 1250.
    if (stored % 100 == 0) return QString::number(stored / 100);
    return QStringLiteral("%1,%2").arg(stored / 100).arg(stored % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace MoneyKeypad
