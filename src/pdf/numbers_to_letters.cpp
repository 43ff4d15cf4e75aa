#include "pdf/numbers_to_letters.h"

#include <QMutex>
#include <QRegularExpression>

namespace NumbersToLetters {

QString removeLeadingZero(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return t;
    qsizetype i = 0;
    while (i < t.size() && t[i] == QLatin1Char('0')) ++i;
    return i == t.size() ? QStringLiteral("0") : t.mid(i);
}

QList<int> divideIntoHundreds(const QString& digits) {
    QList<int> groups;
    for (qsizetype end = digits.size(); end > 0; end -= 3) {
        const qsizetype start = std::max<qsizetype>(0, end - 3);
        groups.prepend(digits.mid(start, end - start).toInt());
    }
    return groups;
}

HundredsTensUnits divideIntoHundredsTensUnits(qint64 value) {
    const qint64 v = (value < 0 ? -(value % 1000) : value % 1000);
    return {int(v / 100), int(v / 10 % 10), int(v % 10)};
}

QString Base::toLetters(const QString& input) const {
    QString digits = removeLeadingZero(input).trimmed();
    static const QRegularExpression signedDigits(QStringLiteral("^-?\\d+$"));
    if (!signedDigits.match(digits).hasMatch())
        throw std::invalid_argument("value contains not digits characters or is an empty string");
    if (digits.size() > maxNumberLength()) throw std::length_error("value length exceed the max number length");
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) digits.remove(0, 1);

    const QList<int> groups = divideIntoHundreds(digits);
    const QStringList scales = scaleWords();
    const qsizetype count = groups.size();
    bool andFlag = false;
    for (qsizetype g = 0; g + 1 < count; ++g) andFlag = andFlag || groups[g] != 0;  // any group above group 0
    andFlag = andFlag && count > 1;

    QString out;
    for (qsizetype g = 0; g < count; ++g) {
        const qsizetype index = count - 1 - g;  // group 0 is the least significant
        const QString scale = index < scales.size() ? scales[index] : QString();
        const QString words = convertHundreds(groups[g], scale, andFlag);
        if (words.isEmpty() || (words == zeroWord() && count > 1)) continue;
        out += words.trimmed() + QLatin1Char(' ');
    }
    out = out.trimmed();
    if (negative) out = minusWord() + QLatin1Char(' ') + out;
    return out;
}

// ---- French

QStringList French::unitsWords() const {
    const QString& s = separator;
    return {QString(), QStringLiteral("un"), QStringLiteral("deux"), QStringLiteral("trois"), QStringLiteral("quatre"),
            QStringLiteral("cinq"), QStringLiteral("six"), QStringLiteral("sept"), QStringLiteral("huit"),
            QStringLiteral("neuf"), QStringLiteral("dix"), QStringLiteral("onze"), QStringLiteral("douze"),
            QStringLiteral("treize"), QStringLiteral("quatorze"), QStringLiteral("quinze"), QStringLiteral("seize"),
            QStringLiteral("dix") + s + QStringLiteral("sept"), QStringLiteral("dix") + s + QStringLiteral("huit"),
            QStringLiteral("dix") + s + QStringLiteral("neuf")};
}

QStringList French::tensWords() const {
    const QString& s = separator;
    return {QString(), QStringLiteral("dix"), QStringLiteral("vingt"), QStringLiteral("trente"),
            QStringLiteral("quarante"), QStringLiteral("cinquante"), QStringLiteral("soixante"),
            QStringLiteral("soixante"), QStringLiteral("quatre") + s + QStringLiteral("vingt"),
            QStringLiteral("quatre") + s + QStringLiteral("vingt")};
}

QStringList French::scaleWords() const {
    return {QString(), QStringLiteral("mille"), QStringLiteral("million"), QStringLiteral("milliard"),
            QStringLiteral("billion"), QStringLiteral("billiard"), QStringLiteral("trillion"),
            QStringLiteral("trilliard"), QStringLiteral("quadrillion"), QStringLiteral("quadrilliard"),
            QStringLiteral("quintillion"), QStringLiteral("quintilliard"), QStringLiteral("sextillion"),
            QStringLiteral("sextilliard"), QStringLiteral("septillion"), QStringLiteral("septilliard"),
            QStringLiteral("octillion"), QStringLiteral("octilliard"), QStringLiteral("nonillion"),
            QStringLiteral("nonilliard"), QStringLiteral("decillion"), QStringLiteral("decilliard")};
}

QString French::convertHundreds(int value, const QString& scaleWord, bool) const {
    const QString& sep = separator;
    const QStringList units = unitsWords();
    const QStringList tens = tensWords();
    QString words;
    if (value == 0) {
        words = zeroWord();
    } else {
        const auto [h, t, u] = divideIntoHundredsTensUnits(value);
        QString unitsPiece = (u == 1 && t > 0) ? QStringLiteral("et") + sep + QStringLiteral("un") : units[u];
        QString tensPiece;
        if (t == 1 && u > 0) {
            tensPiece = units[10 + u];
            unitsPiece.clear();
        } else if (t == 7 || t == 9) {
            tensPiece = tens[t] + sep + ((t == 7 && u == 1) ? QStringLiteral("et") + sep : QString()) + units[10 + u];
            unitsPiece.clear();
        } else {
            tensPiece = tens[t];
        }
        if (t == 8 && u == 0) tensPiece += QLatin1Char('s');
        const QString hundredsPiece = h == 0   ? QString()
                                      : h == 1 ? QStringLiteral("cent")
                                               : units[h] + sep + QStringLiteral("cent");
        for (const QString& piece : {hundredsPiece, tensPiece, unitsPiece}) {
            if (piece.isEmpty()) continue;
            if (!words.isEmpty() && !words.endsWith(sep)) words += sep;
            words += piece;
        }
    }
    if (words == zeroWord() && !scaleWord.isEmpty()) return {};
    if (words == QStringLiteral("un") && scaleWord == QStringLiteral("mille")) return scaleWord;
    return scaleWord.isEmpty() ? words : words + sep + scaleWord;
}

// ---- English

QString English::zeroWord() const {
    return variant.toLower().contains(QStringLiteral("gb")) ? QStringLiteral("nought") : QStringLiteral("zero");
}

QStringList English::scaleWords() const {
    return {QString(), QStringLiteral("thousand"), QStringLiteral("million"), QStringLiteral("billion"),
            QStringLiteral("trillion"), QStringLiteral("quadrillion"), QStringLiteral("quintillion"),
            QStringLiteral("sextillion"), QStringLiteral("septillion"), QStringLiteral("octillion"),
            QStringLiteral("nonillion"), QStringLiteral("decillion")};
}

QString English::convertHundreds(int value, const QString& scaleWord, bool andFlag) const {
    static const QStringList units{QString(), "one", "two", "three", "four", "five", "six", "seven", "eight",
                                   "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen",
                                   "sixteen", "seventeen", "eighteen", "nineteen"};
    static const QStringList tens{QString(), "ten", "twenty", "thirty", "forty", "fifty", "sixty", "seventy",
                                  "eighty", "ninety"};
    if (value == 0) return scaleWord.isEmpty() ? zeroWord() : QString();
    const auto [h, t, u] = divideIntoHundredsTensUnits(value);
    QString unitsPiece = (t > 0 && u != 0) ? separator + units[u] : units[u];
    QString tensPiece;
    if (t == 1 && u > 0) {
        tensPiece = units[10 + u];
        unitsPiece.clear();
    } else {
        tensPiece = tens[t];
    }
    QString words = h >= 1 ? units[h] + QStringLiteral(" hundred") : QString();
    if (!tensPiece.isEmpty()) {
        if (h != 0 && t != 0) words += QStringLiteral(" and");
        words += QLatin1Char(' ') + tensPiece;
    }
    if (!unitsPiece.isEmpty()) {
        if (h != 0 && u != 0 && t == 0) words += QStringLiteral(" and ");
        words += unitsPiece;
    }
    if (!scaleWord.isEmpty()) return words + QLatin1Char(' ') + scaleWord;
    return (andFlag && h == 0 ? QStringLiteral("and ") : QString()) + words.trimmed();
}

// ---- Registry

namespace {
struct Registry {
    QMutex mutex;
    std::map<QString, std::unique_ptr<Base>> plugins;
    Registry() {
        plugins.emplace(QStringLiteral("fr"), std::make_unique<French>());
        plugins.emplace(QStringLiteral("en"), std::make_unique<English>());
        plugins.emplace(QStringLiteral("en-gb"), std::make_unique<English>(QStringLiteral("gb")));
    }
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

QString toLetters(const QString& languageCode, qint64 number) {
    const QString code = languageCode.toLower();
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.plugins.find(code);
    if (it == r.plugins.end())
        throw std::logic_error(
            (QStringLiteral("Language ") + code + QStringLiteral(" is not yet supported\nyou can add it as plugin"))
                .toStdString());
    return it->second->toLetters(number);
}

void setSeparator(const QString& separator) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (auto& [code, plugin] : r.plugins) plugin->separator = separator;
}

}  // namespace NumbersToLetters

// ---- nombreEnLettresFr

namespace {
const QStringList& frUnits() {
    static const QStringList u{QString(), "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf",
                               "dix", "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept",
                               "dix-huit", "dix-neuf"};
    return u;
}

QString under100(int a) {
    static const QStringList tens{"vingt", "trente", "quarante", "cinquante", "soixante"};
    if (a < 20) return frUnits()[a];
    if (a < 80 && a >= 70) return QStringLiteral("soixante-") + frUnits()[a - 60];
    if (a == 80) return QStringLiteral("quatre-vingts");
    if (a > 80) return QStringLiteral("quatre-vingt-") + frUnits()[a - 80];
    const QString& t = tens[a / 10 - 2];
    const int u = a % 10;
    if (u == 0) return t;
    if (u == 1) return t + QStringLiteral("-et-un");
    return t + QLatin1Char('-') + frUnits()[u];
}

QString under1000(int a) {
    if (a < 100) return under100(a);
    const int d = a / 100;
    const int x = a % 100;
    QString out = d == 1 ? QStringLiteral("cent") : frUnits()[d] + QStringLiteral(" cent") + (x == 0 ? "s" : "");
    if (x != 0) out += QLatin1Char(' ') + under100(x);
    return out;
}

// Words of a non-negative number held as unsigned, so the most negative 64-bit value has one.
QString wordsOf(quint64 n) {
    if (n == 0) return QStringLiteral("zéro");
    const quint64 m = n / 1000000;
    const int k = int(n / 1000 % 1000);
    const int r = int(n % 1000);
    QStringList parts;
    if (m > 0) parts << (m == 1 ? QStringLiteral("un million") : wordsOf(m) + QStringLiteral(" millions"));
    if (k > 0) parts << (k == 1 ? QStringLiteral("mille") : under1000(k) + QStringLiteral(" mille"));
    if (r > 0) parts << under1000(r);
    return parts.join(QLatin1Char(' ')).trimmed();
}
}  // namespace

QString nombreEnLettresFr(qint64 n) {
    if (n < 0) return QStringLiteral("moins ") + wordsOf(quint64(0) - quint64(n));
    return wordsOf(quint64(n));
}
