#include "foundation/search_terms.h"

#include "foundation/money.h"

#include <QHash>
#include <QSet>

namespace SearchTerms {

namespace {

const QHash<char32_t, QString>& foldTable() {
    static const QHash<char32_t, QString> table = [] {
        // Pairs of (accented letter, replacement), 48 in all.
        const QString pairs[][2] = {
            {"à", "a"}, {"â", "a"}, {"ä", "a"}, {"á", "a"}, {"ã", "a"}, {"ç", "c"}, {"œ", "oe"}, {"Œ", "OE"},
            {"è", "e"}, {"é", "e"}, {"ê", "e"}, {"ë", "e"}, {"ì", "i"}, {"í", "i"}, {"î", "i"}, {"ï", "i"},
            {"ò", "o"}, {"ó", "o"}, {"ô", "o"}, {"ö", "o"}, {"õ", "o"}, {"ù", "u"}, {"ú", "u"}, {"û", "u"},
            {"À", "A"}, {"Â", "A"}, {"Ä", "A"}, {"Á", "A"}, {"Ã", "A"}, {"È", "E"}, {"É", "E"}, {"Ê", "E"},
            {"Ë", "E"}, {"Ì", "I"}, {"Í", "I"}, {"Î", "I"}, {"Ï", "I"}, {"Ò", "O"}, {"Ó", "O"}, {"Ô", "O"},
            {"Ö", "O"}, {"Õ", "O"}, {"Ù", "U"}, {"Ú", "U"}, {"Û", "U"}, {"Ü", "U"}, {"Ç", "C"}, {"ü", "u"},
        };
        QHash<char32_t, QString> t;
        for (const auto& p : pairs) t.insert(p[0].toUcs4().front(), p[1]);
        return t;
    }();
    return table;
}

QString foldCodePoint(char32_t cp) {
    const auto it = foldTable().constFind(cp);
    if (it != foldTable().constEnd()) return *it;
    return QString::fromUcs4(&cp, 1);
}

// Characters are whole code points, so a prefix never ends inside a surrogate pair.
void addPrefixes(const QString& text, QStringList& out) {
    QString prefix;
    for (const char32_t cp : text.toUcs4()) {
        prefix += foldCodePoint(cp);
        out.append(prefix.toLower());
    }
}

QString barcodeText(const docdb::Value& v) {
    switch (v.type()) {
    case docdb::Value::Type::String: return v.toString();
    case docdb::Value::Type::Int: return QString::number(v.toInt());
    case docdb::Value::Type::Double: return Money::shortestDoubleText(v.toDouble());
    case docdb::Value::Type::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QString();  // an absent element, a list or a map is no barcode
    }
}

}  // namespace

QString replaceAccentedCharacters(const QString& text) {
    // Every letter of the table is at or above U+00C0, so most texts pass unchanged.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0xC0; })) return text;
    QString out;
    out.reserve(text.size());
    // The table holds letters of the first plane only: without surrogates, unit by unit.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) {
        // The runs between folded letters are copied whole.
        const auto& table = foldTable();
        const QChar* s = text.constData();
        qsizetype from = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (s[i].unicode() < 0xC0) continue;
            const auto it = table.constFind(char32_t(s[i].unicode()));
            if (it == table.constEnd()) continue;
            out.append(s + from, i - from);
            out += *it;
            from = i + 1;
        }
        out.append(s + from, text.size() - from);
        return out;
    }
    for (const char32_t cp : text.toUcs4()) {
        if (cp < 0xC0) out += QChar(char16_t(cp));
        else out += foldCodePoint(cp);
    }
    return out;
}

QStringList setSearchParam(const QString& text, bool commande) {
    QStringList terms;
    addPrefixes(text, terms);
    if (commande) return terms;
    for (const QString& word : text.split(QLatin1Char(' '))) addPrefixes(word, terms);
    return terms;
}

QString orderNumberFrom(int randomValue, const QDateTime& at) {
    return QString::number(randomValue).rightJustified(2, QLatin1Char('0')) + at.toString(QStringLiteral("yyMMddHHmmss"));
}

QStringList dedupeBarcodes(const QStringList& values) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& v : values) {
        const QString code = v.trimmed();
        if (code.isEmpty() || seen.contains(code)) continue;
        seen.insert(code);
        out.append(code);
    }
    return out;
}

QStringList dedupeBarcodes(const docdb::Array& values) {
    QStringList texts;
    for (const auto& v : values) texts.append(barcodeText(v));
    return dedupeBarcodes(texts);
}

}  // namespace SearchTerms
