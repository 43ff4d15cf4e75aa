#include "foundation/app_translations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every key that the sources pass to the lookups must stand in both tables, so that a missing
// text fails the build's tests instead of showing a bare key to a cashier.
namespace {

struct KeyUse {
    QString key;
    QString where;  // file:line
};

QString sourceRoot() {
    // CTest names the source tree; __FILE__ is relative when ccache rewrites paths for clones.
    const QString root = qEnvironmentVariable("DORVIK_SOURCE_DIR");
    if (!root.isEmpty()) return QDir(root).absoluteFilePath(QStringLiteral("src"));
    // This file sits in tests/foundation/ of the source tree.
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../src"));
}

// Whether pos stands after a "//" that is not inside a string literal on its line.
bool inLineComment(const QString& text, qsizetype pos) {
    const qsizetype start = text.lastIndexOf(QLatin1Char('\n'), pos - 1) + 1;
    bool inString = false;
    for (qsizetype i = start; i + 1 < pos; ++i) {
        const QChar c = text[i];
        if (inString && c == QLatin1Char('\\')) { ++i; continue; }
        if (c == QLatin1Char('"')) inString = !inString;
        if (!inString && c == QLatin1Char('/') && text[i + 1] == QLatin1Char('/')) return true;
    }
    return false;
}

// Literal keys given to tr(), trParams(), the T() shorthand, the trKey() marker and a file's own
// lookup named after it (bpTr, rhdpTr: a lower-case name ending in "Tr"), qualified or not; a
// literal that only begins a key built at run time ("prefix_" + id) is no key.
QList<KeyUse> scanKeys(const QString& root) {
    static const QRegularExpression call(QStringLiteral(
        R"re((?<![A-Za-z0-9_])(?:tr|trParams|trKey|T|[a-z][A-Za-z0-9]*Tr)\(\s*(?|QStringLiteral\(\s*"((?:[^"\\]|\\.)*)"\s*\)|"((?:[^"\\]|\\.)*)")(?!\s*\+))re"));
    QList<KeyUse> uses;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        auto m = call.globalMatch(text);
        while (m.hasNext()) {
            const auto hit = m.next();
            if (inLineComment(text, hit.capturedStart())) continue;
            const int line = int(QStringView(text).left(hit.capturedStart()).count(QLatin1Char('\n'))) + 1;
            uses.append({hit.captured(1), QDir(root).relativeFilePath(path) + ':' + QString::number(line)});
        }
    }
    return uses;
}

// The keys that one table alone holds, by design.
const QSet<QString>& frenchOnly() {
    static const QSet<QString> keys = {"barcode", "enable_gym_management",
        "storefront_checkout_step_fulfillment", "storefront_checkout_step_contact",
        "storefront_checkout_step_delivery", "storefront_checkout_step_payment",
        "storefront_checkout_step_waiting", "storefront_checkout_step_counter",
        "storefront_checkout_next", "storefront_checkout_back", "storefront_checkout_pay_now"};
    return keys;
}
const QSet<QString>& englishOnly() {
    static const QSet<QString> keys = {"confirm_reception_client"};
    return keys;
}

QStringList missingKeys(const QList<KeyUse>& uses) {
    QStringList missing;
    for (const KeyUse& u : uses) {
        QStringList tables;
        if (!AppTranslations::contains("fr_FR", u.key) && !englishOnly().contains(u.key)) tables << "fr_FR";
        if (!AppTranslations::contains("en_US", u.key) && !frenchOnly().contains(u.key)) tables << "en_US";
        if (!tables.isEmpty())
            missing << QStringLiteral("\"%1\" (%2) missing from %3").arg(u.key, u.where, tables.join(", "));
    }
    return missing;
}

TEST(TranslationKeys, EveryKeyTheSourcesUseStandsInBothTables) {
    ASSERT_TRUE(QDir(sourceRoot()).exists()) << qPrintable(sourceRoot());
    const QList<KeyUse> uses = scanKeys(sourceRoot());
    const QStringList missing = missingKeys(uses);
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " key(s) without a text:\n"
                                   << qPrintable(missing.join('\n'));
}

// A count is said in its number ("key" and "key_one", chosen by the language's rule), never as
// "article(s)", which a cashier would read all day.
TEST(TranslationKeys, NoTextHedgesItsNumber) {
    static const QRegularExpression hedge(QStringLiteral(R"(\w\((?:s|es|x|e|ies)\))"));
    QStringList found;
    for (const QString& locale : AppTranslations::locales())
        for (const auto& [key, text] : AppTranslations::keys(locale))
            if (hedge.match(text).hasMatch()) found << locale + " " + key + ": " + text;
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join('\n'));
}

TEST(TranslationKeys, ScannerFindsEveryCallFormAndReportsTheGaps) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("ui");
    QFile f(dir.filePath("ui/page.cpp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("label->setText(AppTranslations::tr(\"wifi_online\"));\n"
            "auto t = trParams( \"no_text_anywhere\", {{\"n\", \"1\"}});\n"
            "const auto k = trKey(\"barcode\");\n"              // French only: allowed
            "x = ::tr(QStringLiteral(\"confirm_reception_client\"));\n"  // English only: allowed
            "y = attr(\"not_a_lookup\"); z = bpTr(QStringLiteral(\"no_text_through_a_wrapper\")) + MyTr(\"nor_this\");\n"
            "// write tr(\"in_a_comment\") here\n"
            "u = QUrl(\"http://x\"); v = tr(\"after_a_url\");\n"
            "w = T(\"no_text_for_the_shorthand\") + T(QStringLiteral(\"wifi_online\"));\n"
            "f = T(QStringLiteral(\"font_\") + id); g = ST(\"nor_a_longer_name\");\n");
    f.close();
    const QList<KeyUse> uses = scanKeys(dir.path());
    QStringList keys;
    for (const auto& u : uses) keys << u.key;
    EXPECT_EQ(keys, QStringList({"wifi_online", "no_text_anywhere", "barcode", "confirm_reception_client", "no_text_through_a_wrapper",
                                     "after_a_url", "no_text_for_the_shorthand", "wifi_online"}));
    EXPECT_EQ(missingKeys(uses),
              QStringList({"\"no_text_anywhere\" (ui/page.cpp:2) missing from fr_FR, en_US",
                           "\"no_text_through_a_wrapper\" (ui/page.cpp:5) missing from fr_FR, en_US",
                           "\"after_a_url\" (ui/page.cpp:7) missing from fr_FR, en_US",
                           "\"no_text_for_the_shorthand\" (ui/page.cpp:8) missing from fr_FR, en_US"}));
}

}  // namespace
