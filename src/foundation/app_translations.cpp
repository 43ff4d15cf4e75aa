/*
 * Loads the text tables from the compiled-in resource and answers lookups with fallbacks. One
 * Store, built the first time it is needed, holds each table twice: as a list in file order for
 * keys(), and as a hash for text(). tr() passes the current locale to trIn(), which tries several
 * tables through text(), and trParams() fills the placeholders of the result. The tables stay as
 * loaded; the current locale and its listeners are what changes afterwards.
 */
#include "foundation/app_translations.h"

#include <QFile>
#include <QMap>

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

// Q_INIT_RESOURCE declares its symbol in the enclosing namespace, so it must stand outside the
// anonymous one; the tables live in a static library and would otherwise not be linked in.
static void initTranslationResource() { Q_INIT_RESOURCE(translations); }

namespace {

// The tables are flat JSON objects of strings. QJsonObject sorts its keys, so this small
// reader keeps the file's order instead.
class FlatJsonReader {
public:
    explicit FlatJsonReader(const QString& text) : s_(text) {}

    // Accepts one object of string pairs. A number, a nested object or a comma before the closing
    // brace throws, since readString() insists on a quote there. An empty object gives an empty
    // table, and text after the closing brace is not looked at.
    AppTranslations::Table read() {
        AppTranslations::Table out;
        skipSpace();
        expect('{');
        skipSpace();
        if (peek() == '}') return out;
        for (;;) {
            skipSpace();
            QString key = readString();
            skipSpace();
            expect(':');
            skipSpace();
            QString value = readString();
            out.append({key, value});
            skipSpace();
            if (peek() == ',') { ++i_; continue; }
            expect('}');
            return out;
        }
    }

private:
    // Past the end this gives a null character, which matches nothing expected, so a truncated
    // table throws instead of being read out of bounds.
    QChar peek() const { return i_ < s_.size() ? s_[i_] : QChar(); }
    void skipSpace() { while (i_ < s_.size() && s_[i_].isSpace()) ++i_; }
    void expect(QChar c) {
        if (peek() != c) throw std::runtime_error("translation table: unexpected character");
        ++i_;
    }
    QString readString() {
        expect('"');
        QString out;
        while (i_ < s_.size()) {
            QChar c = s_[i_++];
            if (c == '"') return out;
            if (c != '\\') { out.append(c); continue; }
            if (i_ >= s_.size()) break;
            QChar e = s_[i_++];
            switch (e.unicode()) {
            case 'n': out.append('\n'); break;
            case 't': out.append('\t'); break;
            case 'r': out.append('\r'); break;
            case 'b': out.append('\b'); break;
            case 'f': out.append('\f'); break;
            case 'u': {
                bool ok = false;
                // Four hex digits make one UTF-16 unit: "00e9" becomes 0xE9, an e with an acute
                // accent.
                ushort code = s_.mid(i_, 4).toUShort(&ok, 16);
                if (!ok) throw std::runtime_error("translation table: bad \\u escape");
                i_ += 4;
                out.append(QChar(code));  // surrogate pairs arrive as two escapes
                break;
            }
            default: out.append(e); break;  // \" \\ \/
            }
        }
        throw std::runtime_error("translation table: unterminated string");
    }

    const QString s_;
    qsizetype i_ = 0;
};

struct Store {
    QStringList locales;
    std::map<QString, AppTranslations::Table> tables;
    std::map<QString, QHash<QString, QString>> index;
    QString current = AppTranslations::fallbackLocale;
    std::map<int, std::function<void(const QString&)>> listeners;
    // Ids count up and are not reused, so an old id cannot remove a later listener.
    int nextListener = 1;
};

Store& store() {
    static Store s = [] {
        // Has to come before the files are opened, or their resource paths would not be found.
        initTranslationResource();
        Store st;
        st.locales = {AppTranslations::fallbackLocale, AppTranslations::englishLocale};
        for (const QString& loc : st.locales) {
            QFile f(QStringLiteral(":/translations/%1.json").arg(loc));
            // A missing table ends the program here rather than leaving screens without texts.
            if (!f.open(QIODevice::ReadOnly)) qFatal("missing translation table %s", qPrintable(loc));
            AppTranslations::Table t = FlatJsonReader(QString::fromUtf8(f.readAll())).read();
            QHash<QString, QString>& idx = st.index[loc];
            // A key written twice resolves to its last text, while the list keeps both entries.
            // The index is filled before the table is moved away.
            for (const auto& [k, v] : t) idx.insert(k, v);
            st.tables[loc] = std::move(t);
        }
        return st;
    }();
    return s;
}

// "fr_FR" gives "fr"; a name without an underscore is returned whole.
QString languageOf(const QString& locale) { return locale.section('_', 0, 0); }

}  // namespace

QStringList AppTranslations::locales() { return store().locales; }

const AppTranslations::Table& AppTranslations::keys(const QString& locale) {
    // Gives an unknown locale something lasting to return a reference to.
    static const Table empty;
    auto it = store().tables.find(locale);
    return it == store().tables.end() ? empty : it->second;
}

std::optional<QString> AppTranslations::text(const QString& locale, const QString& key) {
    auto it = store().index.find(locale);
    if (it == store().index.end()) return std::nullopt;
    auto t = it->second.constFind(key);
    if (t == it->second.constEnd()) return std::nullopt;
    return *t;
}

bool AppTranslations::contains(const QString& locale, const QString& key) {
    return text(locale, key).has_value();
}

QString AppTranslations::locale() { return store().current; }

void AppTranslations::setLocale(const QString& locale) {
    Store& s = store();
    if (s.current == locale) return;
    // Set before the listeners run, so that a tr() inside one already uses the new locale.
    s.current = locale;
    auto listeners = s.listeners;  // a listener may remove itself
    for (auto& [id, fn] : listeners) fn(locale);
}

int AppTranslations::onLocaleChanged(std::function<void(const QString&)> listener) {
    Store& s = store();
    int id = s.nextListener++;
    s.listeners[id] = std::move(listener);
    return id;
}

void AppTranslations::removeLocaleListener(int id) { store().listeners.erase(id); }

// "fr_CA" has no table of its own, so "fr_FR" answers as the same language. "de_DE" has no
// relative and goes straight to the fallback. A key found nowhere comes back as it is, which keeps
// a missing text visible on screen.
QString AppTranslations::trIn(const QString& locale, const QString& key) {
    if (auto t = text(locale, key)) return *t;
    const QString lang = languageOf(locale);
    for (const QString& other : store().locales) {
        if (other != locale && languageOf(other) == lang) {
            if (auto t = text(other, key)) return *t;
        }
    }
    if (auto t = text(fallbackLocale, key)) return *t;
    return key;
}

QString AppTranslations::tr(const QString& key) { return trIn(store().current, key); }

QString AppTranslations::fillParams(QString text, const TrParams& params) {
    QStringList names = params.keys();
    // An empty name would match after every "@".
    names.removeAll(QString());
    // Equal lengths are ordered by name, so the result does not depend on the hash's order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    // One pass over the text, longest name first at each "@": a value that itself holds an
    // "@name" (a customer called "@amount") is never filled again.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('@')) {
            auto hit = std::find_if(names.cbegin(), names.cend(), [&](const QString& n) {
                return QStringView(text).mid(i + 1).startsWith(n);
            });
            if (hit != names.cend()) {
                out += params.value(*hit);
                // Stops on the name's last character, and the loop's ++i steps past it: for
                // "@total" at 0, i becomes 5 and then 6.
                i += hit->size();
                continue;
            }
        }
        // An "@" that no known name follows is copied like other text.
        out += text[i];
    }
    return out;
}

QString AppTranslations::trParams(const QString& key, const TrParams& params) {
    return fillParams(tr(key), params);
}
