#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The screen texts of the application: two tables, "fr_FR" and "en_US", compiled in from
// translations/*.json, each keeping the order of its file.
//
// Inside a QObject member an unqualified tr("key") resolves to QObject::tr and returns the key
// untranslated: write AppTranslations::tr("key") (or ::tr("key")) there.
using TrParams = QHash<QString, QString>;  // "@name" placeholder (without the "@") → value

class AppTranslations {
public:
    using Table = QList<QPair<QString, QString>>;  // key → text, in file order

    static inline const QString fallbackLocale = QStringLiteral("fr_FR");
    static inline const QString englishLocale = QStringLiteral("en_US");

    // Locale names in their fixed order: "fr_FR", then "en_US".
    static QStringList locales();
    // The whole table of a locale, in file order (empty for an unknown locale).
    static const Table& keys(const QString& locale);
    static std::optional<QString> text(const QString& locale, const QString& key);
    static bool contains(const QString& locale, const QString& key);

    // The screen locale; "fr_FR" until set. An unknown name is kept (lookup then falls back).
    static QString locale();
    static void setLocale(const QString& locale);
    // Called after every setLocale that changes the locale (screens rebuild their texts).
    static int onLocaleChanged(std::function<void(const QString&)> listener);
    static void removeLocaleListener(int id);

    // The current locale's text, else the text of a table of the same language, else the
    // French text, else the key itself.
    static QString tr(const QString& key);
    static QString trIn(const QString& locale, const QString& key);
    // tr(key) with every "@name" replaced by its value. Longer names are filled first so that
    // "@total" never eats the start of "@total_payments"; braced names are left alone.
    static QString trParams(const QString& key, const TrParams& params);
    static QString fillParams(QString text, const TrParams& params);
};

// Shorthands for code outside QObject members.
inline QString tr(const QString& key) { return AppTranslations::tr(key); }
inline QString trParams(const QString& key, const TrParams& params) {
    return AppTranslations::trParams(key, params);
}
// tr() that also holds inside QObject members, where an unqualified tr is QObject::tr.
inline QString T(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
inline QString T(const QString& key) { return AppTranslations::tr(key); }
// Marks a key that is stored now and translated later (tables of labels), so the key check
// sees it. Returns the key unchanged.
inline QString trKey(const char* key) { return QString::fromUtf8(key); }
