#include "ui/theme.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(ThemeSheet, NamesBecomeThePalettesColours) {
    struct Case { const char* in; QString out; };
    const Case cases[] = {
        {"color:@brand;", "color:" + Theme::brand.name() + ";"},
        // The longer name wins: "@brandDark" is one colour, not "@brand" + "Dark".
        {"background:@brandDark;", "background:" + Theme::brandDark.name() + ";"},
        {"border:1px solid @border;color:@slate", "border:1px solid " + Theme::border.name() + ";color:" + Theme::slate.name()},
        {"color:@nothing;", "color:@nothing;"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Theme::sheet(QString::fromUtf8(c.in)), c.out) << c.in;
}

// Screens take their colours from the theme; a colour typed again in a screen drifts from it.
TEST(ThemeSheet, NoScreenTypesAPaletteColourAsHex) {
    const QString root = qEnvironmentVariable("DORVIK_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty()) << "DORVIK_SOURCE_DIR names the source tree";
    const QRegularExpression hex(QStringLiteral("\"[^\"\\n]*#[0-9A-Fa-f]{6}\\b"));
    QStringList offenders;
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral("/ui/theme.cpp"))) continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        if (hex.match(text).hasMatch()) offenders << path.mid(root.size() + 1);
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral(", ")).toStdString();
}
