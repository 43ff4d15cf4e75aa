/*
 * Judges a shown text by comparing it with the app's translation tables and with the usual shape
 * of a key. The two checks that need a whole table, for French words and for ellipses, derive what
 * they look up from it and keep that between calls.
 */
#include "shown_text.h"

#include "foundation/app_translations.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>

namespace renders {
namespace {

// Matches "sale_total" but neither "sale", which has no underscore, nor "Sale_total".
const QRegularExpression& keyShape() {
    static const QRegularExpression re(QStringLiteral("^[a-z][a-z0-9]*(_[a-zA-Z0-9]+)+$"));
    return re;
}

// Looks in every locale, so a key the current one lacks is still recognised.
bool anyTableHas(const QString& key) {
    for (const QString& l : AppTranslations::locales())
        if (AppTranslations::contains(l, key)) return true;
    return false;
}

// The locale's texts that end in or hold an ellipsis themselves, "@name" filled by anything.
QList<QRegularExpression> ellipsisTexts(const QString& locale) {
    // Holds one locale at a time: a change of locale rebuilds the list.
    static QString cachedFor;
    static QList<QRegularExpression> cached;
    if (cachedFor == locale && !cached.isEmpty()) return cached;
    cached.clear();
    for (const auto& [key, text] : AppTranslations::keys(locale)) {
        if (!text.contains(QChar(0x2026)) && !text.contains(QStringLiteral("..."))) continue;
        QString pattern = QRegularExpression::escape(text);
        pattern.replace(QRegularExpression(QStringLiteral("@[A-Za-z0-9_]+")), QStringLiteral(".*"));
        cached << QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"),
                                     QRegularExpression::DotMatchesEverythingOption);
    }
    cachedFor = locale;
    return cached;
}

// Parameters are removed first, or their names would count as words: "Total @amount" gives only
// "total".
QSet<QString> wordsOf(const QString& locale) {
    static const QRegularExpression params(QStringLiteral("@[A-Za-z0-9_]+|\\{[a-z_]+\\}"));
    static const QRegularExpression word(QStringLiteral("[\\p{L}]+"));
    QSet<QString> out;
    for (const auto& [key, text] : AppTranslations::keys(locale)) {
        const QString plain = QString(text).remove(params);
        for (auto it = word.globalMatch(plain); it.hasNext();) out.insert(it.next().captured().toLower());
    }
    return out;
}

// The words of the French table that no English text holds.
const QSet<QString>& frenchOnlyWords() {
    // A word both languages spell alike, such as "stock", drops out when English uses it too.
    // Built once, at the first call.
    static const QSet<QString> words = wordsOf(QStringLiteral("fr_FR")) - wordsOf(QStringLiteral("en_US"));
    return words;
}

}  // namespace

QString frenchWordIn(const QString& text) {
    if (!AppTranslations::locale().startsWith(QLatin1String("en"))) return {};
    static const QRegularExpression word(QStringLiteral("[\\p{L}]+"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        // A letter left by an apostrophe, or a language's or currency's code ("EN", "GNF").
        if (w.size() < 2 || (w.size() <= 3 && w == w.toUpper())) continue;
        if (frenchOnlyWords().contains(w.toLower())) return w;
    }
    return {};
}

QString rawKeyIn(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // A key whose translation is spelled the same passes here, though one with an underscore is
    // still caught by its shape below.
    if (anyTableHas(t) && AppTranslations::tr(t) != t) return t;
    if (keyShape().match(t).hasMatch()) return t;
    static const QRegularExpression words(QStringLiteral("[A-Za-z0-9_]+"));
    for (auto it = words.globalMatch(t); it.hasNext();) {
        const QString w = it.next().captured();
        // Inside a longer text the underscore is required, since a key of one plain word could be
        // ordinary prose; a word like "file_name" that no table holds is let through.
        if (w.contains(QLatin1Char('_')) && anyTableHas(w)) return w;
    }
    return {};
}

bool cutWithEllipsis(const QString& text) {
    const QString t = text.trimmed();
    // Only the single ellipsis character counts as a cut, not three dots, and a text that is
    // nothing else is not one.
    if (!t.contains(QChar(0x2026)) || t == QString(QChar(0x2026))) return false;
    for (const QRegularExpression& re : ellipsisTexts(AppTranslations::locale()))
        if (re.match(t).hasMatch()) return false;
    return true;
}

}  // namespace renders
