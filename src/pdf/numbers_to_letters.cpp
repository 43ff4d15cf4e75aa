/*
 * Spells whole numbers in French or English. Base::toLetters checks the digits, cuts them into
 * groups of three and asks the language's convertHundreds() for each group with its scale word,
 * most significant first, then joins what comes back. A language therefore supplies its words and
 * the spelling of 0 to 999. The free toLetters() picks a speller from a registry whose mutex also
 * covers the separator; nombreEnLettresFr() uses a French speller of its own outside it.
 */
#include "pdf/numbers_to_letters.h"

#include <QMutex>
#include <QRegularExpression>

namespace NumbersToLetters {

// "007" gives "7" and "000" gives "0"; blank text stays empty, which Base::toLetters then rejects.
// A leading minus stops the scan, so "-007" keeps its zeros here.
QString removeLeadingZero(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return t;
    qsizetype i = 0;
    while (i < t.size() && t[i] == QLatin1Char('0')) ++i;
    return i == t.size() ? QStringLiteral("0") : t.mid(i);
}

// Cuts from the right so that only the first group can be short: "1234567" yields 567, 234 and 1,
// each put in front of the last, hence {1, 234, 567}.
QList<int> divideIntoHundreds(const QString& digits) {
    QList<int> groups;
    for (qsizetype end = digits.size(); end > 0; end -= 3) {
        const qsizetype start = std::max<qsizetype>(0, end - 3);
        groups.prepend(digits.mid(start, end - start).toInt());
    }
    return groups;
}

HundredsTensUnits divideIntoHundredsTensUnits(qint64 value) {
    // The remainder is taken before the sign is turned, so even the smallest qint64 does not
    // overflow. -1234 leaves 234, hence {2, 3, 4}.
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
    // Tells the last group that something larger precedes it: 1005 is {1, 5}, and English then
    // writes "one thousand and five".
    for (qsizetype g = 0; g + 1 < count; ++g) andFlag = andFlag || groups[g] != 0;  // any group above group 0
    andFlag = andFlag && count > 1;

    QString out;
    for (qsizetype g = 0; g < count; ++g) {
        const qsizetype index = count - 1 - g;  // group 0 is the least significant
        const QString scale = index < scales.size() ? scales[index] : QString();
        const QString words = convertHundreds(groups[g], scale, andFlag);
        // Zero groups add no words unless zero is the whole number: 1000000 is {1, 0, 0}, where
        // the middle group comes back empty and the last one as the zero word, and both are
        // skipped.
        if (words.isEmpty() || (words == zeroWord() && count > 1)) continue;
        out += words.trimmed() + QLatin1Char(' ');
    }
    out = out.trimmed();
    if (negative) out = minusWord() + QLatin1Char(' ') + out;
    return out;
}

// ---- French
// French spelling does not follow the separator: hyphens join tens and units below a hundred
// ("dix-sept", "quatre-vingt-un") except where "et" does ("vingt et un", "soixante et onze"),
// blanks join everything else.

QStringList French::unitsWords() const {
    return {QString(), QStringLiteral("un"), QStringLiteral("deux"), QStringLiteral("trois"), QStringLiteral("quatre"),
            QStringLiteral("cinq"), QStringLiteral("six"), QStringLiteral("sept"), QStringLiteral("huit"),
            QStringLiteral("neuf"), QStringLiteral("dix"), QStringLiteral("onze"), QStringLiteral("douze"),
            QStringLiteral("treize"), QStringLiteral("quatorze"), QStringLiteral("quinze"), QStringLiteral("seize"),
            QStringLiteral("dix-sept"), QStringLiteral("dix-huit"), QStringLiteral("dix-neuf")};
}

// 70 and 90 repeat the words for 60 and 80, since convertHundreds() adds ten to nineteen to them.
QStringList French::tensWords() const {
    return {QString(), QStringLiteral("dix"), QStringLiteral("vingt"), QStringLiteral("trente"),
            QStringLiteral("quarante"), QStringLiteral("cinquante"), QStringLiteral("soixante"),
            QStringLiteral("soixante"), QStringLiteral("quatre-vingt"), QStringLiteral("quatre-vingt")};
}

// Indexed by group, 1 for thousands and 2 for millions. convertHundreds() compares with "mille"
// literally, so the word must stay the same in both places.
QStringList French::scaleWords() const {
    return {QString(), QStringLiteral("mille"), QStringLiteral("million"), QStringLiteral("milliard"),
            QStringLiteral("billion"), QStringLiteral("billiard"), QStringLiteral("trillion"),
            QStringLiteral("trilliard"), QStringLiteral("quadrillion"), QStringLiteral("quadrilliard"),
            QStringLiteral("quintillion"), QStringLiteral("quintilliard"), QStringLiteral("sextillion"),
            QStringLiteral("sextilliard"), QStringLiteral("septillion"), QStringLiteral("septilliard"),
            QStringLiteral("octillion"), QStringLiteral("octilliard"), QStringLiteral("nonillion"),
            QStringLiteral("nonilliard"), QStringLiteral("decillion"), QStringLiteral("decilliard")};
}

// "cents" and "quatre-vingts" take their "s" when multiplied and nothing but a noun follows:
// at the end of the number or before "millions", never before "mille", which is invariable.
QString French::convertHundreds(int value, const QString& scaleWord, bool) const {
    if (value == 0) return scaleWord.isEmpty() ? zeroWord() : QString();
    const QStringList units = unitsWords();
    const QStringList tens = tensWords();
    const bool agrees = scaleWord != QStringLiteral("mille");
    const auto [h, t, u] = divideIntoHundredsTensUnits(value);
    QString below100;
    if (t <= 1) {
        below100 = units[10 * t + u];
    } else if (t == 7 || t == 9) {
        // 71 is "soixante", " et " and units[11], so "soixante et onze"; 91 takes the hyphen,
        // "quatre-vingt-onze", and 70 gives "soixante-dix".
        below100 = tens[t] + (t == 7 && u == 1 ? QStringLiteral(" et ") : QStringLiteral("-")) + units[10 + u];
    } else if (u == 0) {
        below100 = tens[t] + (t == 8 && agrees ? QStringLiteral("s") : QString());
    } else {
        below100 = tens[t] + (u == 1 && t != 8 ? QStringLiteral(" et ") : QStringLiteral("-")) + units[u];
    }
    QString words;
    // 100 has no "un" before it. 200 is "deux cents", 201 "deux cent un" and 200000 "deux cent
    // mille".
    if (h == 1) words = QStringLiteral("cent");
    else if (h > 1) words = units[h] + QStringLiteral(" cent") + (t == 0 && u == 0 && agrees ? QStringLiteral("s") : QString());
    if (!below100.isEmpty()) words += (words.isEmpty() ? QString() : QStringLiteral(" ")) + below100;
    if (scaleWord.isEmpty()) return words;
    // 1000 is "mille" without "un", 2000 "deux mille". The other scales keep the "un" and take a
    // plural from 2 on: "un million", "deux millions".
    if (!agrees) return value == 1 ? scaleWord : words + QStringLiteral(" ") + scaleWord;
    return words + QStringLiteral(" ") + scaleWord + (value > 1 ? QStringLiteral("s") : QString());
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
    // The separator goes in only between a ten and a unit: 42 is "forty", the separator, then
    // "two".
    QString unitsPiece = (t > 0 && u != 0) ? separator + units[u] : units[u];
    QString tensPiece;
    if (t == 1 && u > 0) {
        // 11 to 19 are single words, so the units piece is dropped; 10 itself takes tens[1].
        tensPiece = units[10 + u];
        unitsPiece.clear();
    } else {
        tensPiece = tens[t];
    }
    QString words = h >= 1 ? units[h] + QStringLiteral(" hundred") : QString();
    if (!tensPiece.isEmpty()) {
        // One "and" follows the hundreds: here before the tens, as in "three hundred and forty",
        // or below before a lone unit, as in "three hundred and five".
        if (h != 0 && t != 0) words += QStringLiteral(" and");
        words += QLatin1Char(' ') + tensPiece;
    }
    if (!unitsPiece.isEmpty()) {
        if (h != 0 && u != 0 && t == 0) words += QStringLiteral(" and ");
        words += unitsPiece;
    }
    // Without hundreds the words may start with a blank, which Base::toLetters trims; the last
    // group trims its own because "and " may go in front.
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
    // Held through the spelling as well, because setSeparator() could otherwise change the
    // plugin's separator meanwhile.
    QMutexLocker lock(&r.mutex);
    const auto it = r.plugins.find(code);
    // After lower-casing, the code must equal a key: "EN-GB" is found, while "fr-FR" is not and
    // throws.
    if (it == r.plugins.end())
        throw std::logic_error(
            (QStringLiteral("Language ") + code + QStringLiteral(" is not yet supported\nyou can add it as plugin"))
                .toStdString());
    return it->second->toLetters(number);
}

// Changes the shared plugins, so it affects later toLetters() calls from anywhere in the process
// until it is set again.
void setSeparator(const QString& separator) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (auto& [code, plugin] : r.plugins) plugin->separator = separator;
}

}  // namespace NumbersToLetters

// ---- nombreEnLettresFr

QString nombreEnLettresFr(qint64 n) {
    // The one French speller: the lease, the contracts and the invoices write the same words.
    static const NumbersToLetters::French french;
    // This speller is not in the registry, so no lock is taken and setSeparator() does not reach
    // it.
    return french.toLetters(n);
}
