/*
 * Converts amounts between their stored integers and major units, writes them as grouped text, and
 * reads and writes exchange rates. One short list of currency codes decides the scale: amounts in
 * those are stored as hundredths, amounts in other codes as whole units. Integer amounts are
 * formatted without floating point, while real ones are scaled and rounded first. round throws
 * std::domain_error for what it cannot represent; moneyFormat and formatCurrency catch exceptions
 * and give a substitute text, but the conversions let them through.
 */
#include "foundation/money.h"

#include "foundation/app_translations.h"
#include "foundation/currencies.h"

#include <QHash>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace Money {

namespace {

// Adding or removing a code here changes how amounts already stored in that currency are read:
// 1250 is 12,50 with cents and 1 250 without.
const QStringList& centsCurrencies() {
    static const QStringList codes = {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                                      QStringLiteral("CHF"), QStringLiteral("CAD"), QStringLiteral("AUD")};
    return codes;
}

// Built from currencies() on first use. Codes must be unique there, as a later duplicate would
// replace the earlier symbol.
const QHash<QString, QString>& symbols() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const CurrencyInfo& c : currencies()) t.insert(c.code, c.symbol);
        return t;
    }();
    return table;
}

// Must agree with the two decimals used for these currencies in getCurrencyDecimals and the
// formatters.
constexpr int kCentsPerUnit = 100;
const QChar kNarrowNoBreakSpace(0x202F);
const QChar kNoBreakSpace(0x00A0);

// A whole number of hundredths (or units when decimals is 0), written with grouped digits,
// then after, onto text in one growth.
void appendScaled(QString& text, qint64 scaled, int decimals, QChar groupSeparator, QStringView after) {
    const bool negative = scaled < 0;
    // Work on the magnitude as unsigned so that the most negative value does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    quint64 divisor = 1;
    for (int i = 0; i < decimals; ++i) divisor *= 10;
    // The largest quint64 has 20 digits, so 24 characters are enough.
    char whole[24];
    const qsizetype n = std::to_chars(whole, whole + sizeof whole, magnitude / divisor).ptr - whole;
    const bool sign = negative && magnitude != 0;
    // Counts the exact length ahead. For 123456789 with 2 decimals the whole part 1234567 has 7
    // digits, plus 2 separators, plus 3 for the comma and cents: 12 characters, "1 234 567,89".
    const qsizetype digits = qsizetype(sign) + n + (n - 1) / 3 + (decimals > 0 ? 1 + decimals : 0);
    const qsizetype at = text.size();
    text.resize(at + digits + after.size());
    // Taken after the resize, which may move the buffer. For the same reason, after must not point
    // into text.
    QChar* out = text.data() + at;
    if (sign) *out++ = QLatin1Char('-');
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes in whenever the digits left are a multiple of three: for 7 digits,
        // before index 1 and index 4.
        if (i > 0 && (n - i) % 3 == 0) *out++ = groupSeparator;
        *out++ = QLatin1Char(whole[i]);
    }
    if (decimals > 0) {
        *out++ = QLatin1Char(',');
        quint64 fraction = magnitude % divisor;
        // Filled from the right so that leading zeros are kept: a fraction of 5 with 2 decimals
        // becomes "05".
        for (int i = decimals - 1; i >= 0; --i) {
            out[i] = QLatin1Char(char('0' + fraction % 10));
            fraction /= 10;
        }
        out += decimals;
    }
    std::copy(after.begin(), after.end(), out);
}

// The same as a text of its own, of its final length.
QString formatScaled(qint64 scaled, int decimals, QChar groupSeparator) {
    QString text;
    appendScaled(text, scaled, decimals, groupSeparator, {});
    return text;
}

qint64 scaleAndRound(double value, int decimals) {
    double scaled = value;
    for (int i = 0; i < decimals; ++i) scaled *= 10;
    return roundHalfAwayFromZero(scaled);
}

// A number as the money texts read it: numbers unchanged, everything else through its text.
std::optional<double> readAmount(const docdb::Value& amount) {
    if (amount.isNumber()) return amount.toDouble();
    if (!amount.isString()) return std::nullopt;
    bool ok = false;
    const double d = amount.toString().trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

}  // namespace

// The modes differ on negatives too: -2.5 gives -2 with Up, -3 with HalfAwayFromZero and -2 with
// Truncate.
qint64 round(double value, Rounding rounding) {
    if (!std::isfinite(value)) throw std::domain_error("cannot round a value that is not finite");
    double r = 0;
    switch (rounding) {
    case Rounding::Up: r = std::ceil(value); break;
    case Rounding::HalfAwayFromZero: r = std::round(value); break;
    case Rounding::Truncate: r = std::trunc(value); break;
    }
    // 2^63 is exactly representable; anything at or past it does not fit.
    if (r >= 9223372036854775808.0 || r < -9223372036854775808.0)
        throw std::domain_error("rounded value does not fit a 64-bit integer");
    // The range test above must come before this cast, because converting an out-of-range double
    // to an integer is undefined behaviour.
    return qint64(r);
}

const std::vector<CurrencyInfo>& currencies() {
    static const std::vector<CurrencyInfo> list = {
        {QStringLiteral("USD"), QStringLiteral("$"), QStringLiteral("Dollar américain (USD)")},
        {QStringLiteral("EUR"), QStringLiteral("€"), QStringLiteral("Euro (EUR)")},
        {QStringLiteral("GBP"), QStringLiteral("£"), QStringLiteral("Livre sterling (GBP)")},
        {QStringLiteral("CHF"), QStringLiteral("CHF"), QStringLiteral("Franc suisse (CHF)")},
        {QStringLiteral("CAD"), QStringLiteral("CA$"), QStringLiteral("Dollar canadien (CAD)")},
        {QStringLiteral("AUD"), QStringLiteral("A$"), QStringLiteral("Dollar australien (AUD)")},
        {QStringLiteral("XOF"), QStringLiteral("CFA"), QStringLiteral("Franc CFA (UEMOA)")},
        {QStringLiteral("XAF"), QStringLiteral("FCFA"), QStringLiteral("Franc CFA (CEMAC)")},
        {QStringLiteral("GNF"), QStringLiteral("FG"), QStringLiteral("Franc guinéen")},
        {QStringLiteral("NGN"), QStringLiteral("₦"), QStringLiteral("Naira nigérian")},
        {QStringLiteral("ZAR"), QStringLiteral("R"), QStringLiteral("Rand sud-africain")},
        {QStringLiteral("EGP"), QStringLiteral("£"), QStringLiteral("Livre égyptienne")},
        {QStringLiteral("SLE"), QStringLiteral("Le"), QStringLiteral("Sierra Leonean Leone")},
        {QStringLiteral("KES"), QStringLiteral("KSh"), QStringLiteral("Shilling kényan")},
        {QStringLiteral("GHS"), QStringLiteral("₵"), QStringLiteral("Cedi ghanéen")},
        {QStringLiteral("MAD"), QStringLiteral("د.م."), QStringLiteral("Dirham marocain")},
        {QStringLiteral("DZD"), QStringLiteral("دج"), QStringLiteral("Dinar algérien")},
        {QStringLiteral("TND"), QStringLiteral("د.ت"), QStringLiteral("Dinar tunisien")},
        {QStringLiteral("UGX"), QStringLiteral("USh"), QStringLiteral("Shilling ougandais")},
        {QStringLiteral("BWP"), QStringLiteral("P"), QStringLiteral("Pula botswanais")},
        {QStringLiteral("ETB"), QStringLiteral("Br"), QStringLiteral("Birr éthiopien")},
        {QStringLiteral("MZN"), QStringLiteral("MT"), QStringLiteral("Metical mozambicain")},
        {QStringLiteral("SCR"), QStringLiteral("SR"), QStringLiteral("Roupie seychelloise")},
    };
    return list;
}

// The translation is used only if the fallback locale has the key, such as "currency_name_XOF";
// otherwise the name from the list serves.
QString currencyName(const CurrencyInfo& currency) {
    const QString key = QStringLiteral("currency_name_") + currency.code;
    return AppTranslations::contains(AppTranslations::fallbackLocale, key) ? AppTranslations::tr(key) : currency.name;
}

// The comparison is case-sensitive: "eur" counts as a currency without decimals, as does an
// unknown or empty code.
bool currencyHasDecimals(const QString& code) {
    // Exact codes, by length first: asked for every amount written.
    for (const QString& c : centsCurrencies())
        if (c == code) return true;
    return false;
}

int getCurrencyDecimals(const QString& code) { return currencyHasDecimals(code) ? 2 : 0; }

// An unknown code stands in for its own symbol.
QString currencySymbol(const QString& code) { return symbols().value(code, code); }

// 12.5 becomes 1250 for EUR, while 1500 stays 1500 for XOF. The rounding applies after scaling, so
// it acts on hundredths for currencies with cents.
qint64 montantMajeurToStored(double amount, const QString& code, Rounding rounding) {
    if (currencyHasDecimals(code)) return round(amount * kCentsPerUnit, rounding);
    return round(amount, rounding);
}

double montantStoredToMajeur(double stored, const QString& code) {
    return currencyHasDecimals(code) ? stored / kCentsPerUnit : stored;
}

// 1234.5 with 2 decimals is scaled to 123450 and written "1 234,50".
QString formatFrenchNumber(double value, int decimals) {
    return formatScaled(scaleAndRound(value, decimals), decimals, QLatin1Char(' '));
}

QString formatFrenchNumber(qint64 value) { return formatScaled(value, 0, QLatin1Char(' ')); }

// The caller passes the cents flag, so it can look the currency up once for a run of amounts.
void appendStoredAmount(QString& out, qint64 amount, bool cents, QStringView after) {
    appendScaled(out, amount, cents ? 2 : 0, QLatin1Char(' '), after);
}

QString moneyFormat(const docdb::Value& amount, const QString& code, bool showSymbol) {
    // The substitute text carries the code and not the symbol: "0 EUR".
    const auto failed = [&] { return showSymbol ? QStringLiteral("0 ") + code : QStringLiteral("0"); };
    QString number;
    try {
        const bool cents = currencyHasDecimals(code);
        if (amount.isInt()) {
            // Stored amounts are integers: write them exactly, without a trip through double,
            // already with plain spaces.
            number = formatScaled(amount.toInt(), cents ? 2 : 0, QLatin1Char(' '));
        } else {
            // Real and text amounts are in stored units as well: the text "1250" in EUR is divided
            // to 12.5 and written "12,50".
            const std::optional<double> value = readAmount(amount);
            if (!value) return failed();
            number = cents ? formatFrenchNumber(montantStoredToMajeur(*value, code), 2)
                           : formatFrenchNumber(*value, 0);
            number.replace(kNarrowNoBreakSpace, QLatin1Char(' ')).replace(kNoBreakSpace, QLatin1Char(' '));
        }
    } catch (const std::exception&) {
        return failed();
    }
    return showSymbol ? number + QLatin1Char(' ') + currencySymbol(code) : number;
}

// Numbers come back unchanged, integer or real. Text loses its spaces and takes a comma as the
// decimal point: "1 655,5" gives the real 1655.5 and "655" the integer 655. Null, blank or
// unreadable input gives nullopt.
std::optional<docdb::Value> parseTaux(const docdb::Value& value) {
    if (value.isNull()) return std::nullopt;
    if (value.isNumber()) return value;
    if (!value.isString()) return std::nullopt;
    QString text = value.toString();
    text.remove(kNarrowNoBreakSpace).remove(kNoBreakSpace).remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    if (integer.match(text).hasMatch()) {
        const qint64 i = text.toLongLong(&ok);
        if (ok) return docdb::Value(i);
    }
    // Also reached by integer text too long for 64 bits, which then becomes a real.
    const double d = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return docdb::Value(d);
}

QString shortestDoubleText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same double. The
    // sign is left out here and added at the end.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const QString sci = QString::fromLatin1(buf, res.ptr - buf);  // "d.ddde±XX"
    const qsizetype ePos = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(ePos);
    digits.remove(QLatin1Char('.'));
    const int exponent = sci.mid(ePos + 1).toInt();
    const int k = int(digits.size());
    const int n = exponent + 1;  // position of the decimal point after the first digit
    QString out;
    // Plain notation covers magnitudes from 1e-6 up to, but not including, 1e21; outside it an
    // exponent is used, as in "1e-7". Digits "12345" with n = 4 give "1234.5", "25" with n = -3
    // gives "0.00025", and "15" with n = 4 is padded to "1500.0".
    if (n > -6 && n <= 21) {
        if (n <= 0)
            out = QStringLiteral("0.") + QString(-n, QLatin1Char('0')) + digits;
        else if (n >= k)
            out = digits + QString(n - k, QLatin1Char('0')) + QStringLiteral(".0");
        else
            out = digits.left(n) + QLatin1Char('.') + digits.mid(n);
    } else {
        out = digits.left(1);
        if (k > 1) out += QLatin1Char('.') + digits.mid(1);
        out += QString(QLatin1Char('e')) + QLatin1Char(exponent < 0 ? '-' : '+') + QString::number(std::abs(exponent));
    }
    // signbit also catches negative zero, which a comparison with 0 would miss: it is written
    // "-0.0".
    if (std::signbit(value)) out.prepend(QLatin1Char('-'));
    return out;
}

QString formatTaux(double rate) {
    if (std::isfinite(rate) && rate == std::floor(rate)) {
        // The limit sits just under 2^63, about 9.22e18, so the cast to qint64 stays in range.
        // Whole rates are written without a point: "655", not "655.0".
        if (std::fabs(rate) < 9.2e18) return QString::number(qint64(rate));
        return QString::number(rate, 'f', 0);
    }
    return shortestDoubleText(rate);
}

// The rate is the number of units of to for one unit of from. 1000 stored in EUR is 10 units; at a
// rate of 650 to XOF it gives 6500. A zero or negative rate gives 0 even between equal currencies,
// as that test comes first.
qint64 convertMontantEntreDevises(const QString& from, qint64 amount, const QString& to, double rate) {
    if (rate <= 0) return 0;
    if (from == to) return amount;
    // A rate that is not a finite number cannot convert anything; treat it like a missing rate.
    if (!std::isfinite(rate)) return 0;
    return montantMajeurToStored(montantStoredToMajeur(double(amount), from) * rate, to);
}

// Here the rate divides: it is the number of GNF for one unit of the target, so 86000 at 8600
// gives 10. The result is in major units and not rounded.
double convertGnfToCurrency(qint64 amount, double rate) {
    if (rate <= 0) return 0;
    return double(amount) / rate;
}

// The amount is in major units, whatever the sign. No-break spaces keep the number and its sign on
// one line, unlike the plain spaces of moneyFormat.
QString formatCurrency(const QString& sign, double amount) {
    QString number;
    try {
        number = formatScaled(scaleAndRound(amount, 2), 2, kNarrowNoBreakSpace);
    } catch (const std::exception&) {
        number = std::isnan(amount) ? QStringLiteral("NaN") : QStringLiteral("∞");
    }
    return number + kNoBreakSpace + sign;
}

}  // namespace Money
