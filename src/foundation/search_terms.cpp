#include "foundation/search_terms.h"

#include "foundation/money.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace SearchTerms {

namespace {

// Pairs of (accented letter, replacement), 48 in all.
const QString (&foldPairs())[48][2] {
    static const QString pairs[48][2] = {
        {"à", "a"}, {"â", "a"}, {"ä", "a"}, {"á", "a"}, {"ã", "a"}, {"ç", "c"}, {"œ", "oe"}, {"Œ", "OE"},
        {"è", "e"}, {"é", "e"}, {"ê", "e"}, {"ë", "e"}, {"ì", "i"}, {"í", "i"}, {"î", "i"}, {"ï", "i"},
        {"ò", "o"}, {"ó", "o"}, {"ô", "o"}, {"ö", "o"}, {"õ", "o"}, {"ù", "u"}, {"ú", "u"}, {"û", "u"},
        {"À", "A"}, {"Â", "A"}, {"Ä", "A"}, {"Á", "A"}, {"Ã", "A"}, {"È", "E"}, {"É", "E"}, {"Ê", "E"},
        {"Ë", "E"}, {"Ì", "I"}, {"Í", "I"}, {"Î", "I"}, {"Ï", "I"}, {"Ò", "O"}, {"Ó", "O"}, {"Ô", "O"},
        {"Ö", "O"}, {"Õ", "O"}, {"Ù", "U"}, {"Ú", "U"}, {"Û", "U"}, {"Ü", "U"}, {"Ç", "C"}, {"ü", "u"},
    };
    return pairs;
}

const QHash<char32_t, QString>& foldTable() {
    static const QHash<char32_t, QString> table = [] {
        QHash<char32_t, QString> t;
        for (const auto& p : foldPairs()) t.insert(p[0].toUcs4().front(), p[1]);
        return t;
    }();
    return table;
}

// The same letters by their unit, from U+00C0 to U+0153 (œ): what a ticket's texts fold, unit
// by unit, without hashing each letter. Each folds to one or two letters; 0: the letter stays.
constexpr char16_t kFoldFirst = 0xC0;
constexpr char16_t kFoldLast = 0x153;
struct UnitFold {
    char16_t to[2] = {};
    qsizetype size = 0;
};
const std::array<UnitFold, kFoldLast - kFoldFirst + 1>& unitFolds() {
    static const auto folds = [] {
        std::array<UnitFold, kFoldLast - kFoldFirst + 1> f;
        for (const auto& p : foldPairs()) {
            UnitFold& u = f[p[0].front().unicode() - kFoldFirst];
            u.size = p[1].size();
            for (qsizetype i = 0; i < u.size; ++i) u.to[i] = p[1][i].unicode();
        }
        return f;
    }();
    return folds;
}

bool hasSurrogate(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// Text without surrogates, folded onto out in one growth: its length first, then its units.
void appendUnitsFolded(QString& out, QStringView text) {
    const auto& folds = unitFolds();
    const auto fold = [&](char16_t u) -> const UnitFold* {
        if (u < kFoldFirst || u > kFoldLast) return nullptr;
        const UnitFold& f = folds[u - kFoldFirst];
        return f.size ? &f : nullptr;
    };
    qsizetype size = text.size();
    for (const QChar c : text)
        if (const UnitFold* f = fold(c.unicode())) size += f->size - 1;
    const qsizetype at = out.size();
    out.resize(at + size);
    char16_t* p = reinterpret_cast<char16_t*>(out.data()) + at;
    for (const QChar c : text) {
        if (const UnitFold* f = fold(c.unicode())) {
            p = std::copy_n(f->to, f->size, p);
        } else {
            *p++ = c.unicode();
        }
    }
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
    if (!hasSurrogate(text)) {
        appendUnitsFolded(out, text);
        return out;
    }
    for (const char32_t cp : text.toUcs4()) {
        if (cp < 0xC0) out += QChar(char16_t(cp));
        else out += foldCodePoint(cp);
    }
    return out;
}

void appendWithoutAccents(QString& out, QStringView text) {
    if (hasSurrogate(text)) {
        out += replaceAccentedCharacters(text.toString());
        return;
    }
    appendUnitsFolded(out, text);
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
