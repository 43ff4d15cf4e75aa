#include "ui/theme.h"
#include "ui/theme_figure_colours.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSet>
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
        // Sizes and shares come from the tokens too.
        {"border-radius:@r.card;padding:@sp.m @sp.xl;", "border-radius:14px;padding:8px 14px;"},
        {"font-size:@t.caption;font-weight:@w.bold;", "font-size:12px;font-weight:700;"},
        {"background:@brand/12;", "background:rgba(11,142,54,0.12);"},
        {"margin:@r.nothing;", "margin:@r.nothing;"},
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

namespace {
// Every colour a style sheet names, as opaque RGB.
QSet<QRgb> coloursIn(const QString& sheet) {
    QSet<QRgb> out;
    static const QRegularExpression hex(QStringLiteral("#([0-9A-Fa-f]{6})\\b"));
    for (auto it = hex.globalMatch(sheet); it.hasNext();) out.insert(0xFF000000u | it.next().captured(1).toUInt(nullptr, 16));
    static const QRegularExpression rgba(QStringLiteral("rgba\\((\\d+),(\\d+),(\\d+),"));
    for (auto it = rgba.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        out.insert(qRgb(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
    }
    return out;
}

QSet<QRgb> tokenColours(const Theme::Tokens& t) {
    const Theme::Colors& c = t.colors;
    QSet<QRgb> out;
    for (const QColor& k : {c.brand, c.brandDark, c.brandHover, c.brandPressed, c.brandDisabled, c.darkText, c.slate, c.slateDark,
                            c.mutedText, c.disabledText, c.border, c.divider, c.surface, c.surfaceHover, c.disabledField, c.paleField,
                            c.pressedField, c.pageBackground, c.stackBackdrop, c.onBrand, c.errorRed, c.errorPressed, c.successGreen,
                            c.softRed, c.orange, c.deepOrange, c.warningText, c.grey, c.greyLight, c.closeGrey, c.nearBlack,
                            c.tableRule, c.tableMoney, c.chipFill, c.shade, c.info, c.successText, c.chipText, c.softChipFill,
                            c.black, c.charcoal, c.mist, c.amber})
        out.insert(k.rgb());
    const Theme::FigureColours& f = Theme::figureColours(t);
    for (const QColor& k : {f.chartBar, f.darkPanel, f.outline}) out.insert(k.rgb());
    return out;
}
}  // namespace

// The application sheet names no colour of its own: each is a token's, so a second set of
// tokens restyles every rule, and nothing of the light look is left in the dark sheet.
TEST(ThemeSheet, EveryColourOfTheApplicationSheetIsAToken) {
    testui::installTheme();
    for (const Theme::Tokens* t : {&Theme::Tokens::light(), &Theme::Tokens::dark()}) {
        const QString sheet = Theme::styleSheet(*t);
        EXPECT_FALSE(sheet.contains(QLatin1Char('@'))) << "a name was not replaced";
        const QSet<QRgb> stray = coloursIn(sheet) - tokenColours(*t);
        EXPECT_TRUE(stray.isEmpty()) << (t == &Theme::Tokens::light() ? "light: " : "dark: ") << stray.size() << " stray colours";
    }
    const QSet<QRgb> lightOnly = tokenColours(Theme::Tokens::light()) - tokenColours(Theme::Tokens::dark());
    EXPECT_TRUE((coloursIn(Theme::styleSheet(Theme::Tokens::dark())) & lightOnly).isEmpty());
}

// The sheet's text types no size nor colour: both come through the tokens' names.
TEST(ThemeSheet, TheSheetsTextTypesNoPixelNorHex) {
    const QString root = qEnvironmentVariable("DORVIK_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty());
    QFile f(root + QStringLiteral("/src/ui/theme_sheet.cpp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d+px")))) << "a size typed in pixels";
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("#[0-9A-Fa-f]{6}\\b")))) << "a colour typed in hex";
}

// A look and a tone set on widgets already shown take effect at once, and a dark install
// recolours them and the palette names without a screen doing anything.
TEST(ThemeSheet, LooksAndTonesFollowTheActiveTokens) {
    testui::installTheme();
    QWidget host;
    auto* caption = new QLabel(QStringLiteral("Prix"), &host);
    auto* toned = new QLabel(QStringLiteral("Erreur"), &host);
    auto* button = new QPushButton(QStringLiteral("OK"), &host);
    Theme::setLook(caption, "caption");
    host.show();
    Theme::setTone(toned, Theme::Tone::error);
    Theme::setLook(button, "danger round");
    QApplication::processEvents();
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), Theme::Tokens::light().colors.slate);
    EXPECT_EQ(caption->font().pixelSize(), 12);
    EXPECT_EQ(toned->palette().color(QPalette::WindowText), Theme::Tokens::light().colors.errorRed);
    EXPECT_EQ(button->palette().color(QPalette::Button), Theme::Tokens::light().colors.errorRed);

    Theme::install(*qApp, Theme::Tokens::dark());
    QApplication::processEvents();
    EXPECT_EQ(Theme::slate, Theme::Tokens::dark().colors.slate);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), Theme::Tokens::dark().colors.slate);
    EXPECT_EQ(toned->palette().color(QPalette::WindowText), Theme::Tokens::dark().colors.errorRed);
    Theme::install(*qApp, Theme::Tokens::light());
    EXPECT_EQ(Theme::slate, Theme::Tokens::light().colors.slate);
}

TEST(ThemeSheet, PagePaddingFollowsTheBreakpoints) {
    struct Case { int width; Theme::Band band; int side; };
    const Case cases[] = {{299, Theme::Band::watch, 8},    {300, Theme::Band::phone, 12},    {599, Theme::Band::phone, 12},
                          {600, Theme::Band::tablet, 16},  {1099, Theme::Band::tablet, 16}, {1100, Theme::Band::desktop, 24}};
    for (const Case& c : cases) {
        EXPECT_EQ(Theme::bandFor(c.width), c.band) << c.width;
        EXPECT_EQ(Theme::pagePadding(c.width).left(), c.side) << c.width;
        EXPECT_EQ(Theme::pagePadding(c.width).right(), c.side) << c.width;
    }
}

// A piece's colour holds where a rule of the same weight would take it back: a filled chip over
// its tone's text colour, a closing or idle button over the primary's own states, a solid button
// greyed when off over its tone's fill.
TEST(ThemeSheet, PieceColoursHoldOverTheRulesTheyMustBeat) {
    testui::installTheme();
    const Theme::Colors& c = Theme::Tokens::light().colors;
    using T = Theme::Tone;
    struct Case { const char* look; T tone; bool enabled; QColor background; QColor text; };
    const Case buttons[] = {
        {"chip filled", T::success, true, c.successGreen, c.onBrand},
        {"chip", T::slateDark, true, c.surface, c.slateDark},
        {"primary caution small", T::none, false, c.deepOrange, c.onBrand},
        {"primary idle", T::none, true, c.greyLight, c.onBrand},
        {"bordered light", T::error, true, c.surface, c.errorRed},
        {"pillButton", T::none, true, c.chipFill, c.darkText},
        // A solid button is its tone's fill, grey when off; the secondary stays white, its text greyed.
        {"chipSoft", T::none, true, c.softChipFill, c.chipText},
        {"chipSoft solid", T::brand, true, c.brand, c.onBrand},
        {"solid rounder greysOut", T::brand, false, c.greyLight, c.onBrand},
        {"secondary", T::brand, false, c.surface, c.greyLight},
    };
    QWidget host;
    for (const Case& k : buttons) {
        auto* b = new QPushButton(QStringLiteral("OK"), &host);
        b->setEnabled(k.enabled);
        Theme::setLook(b, k.look);
        Theme::setTone(b, k.tone);
        b->ensurePolished();
        const QPalette::ColorGroup g = k.enabled ? QPalette::Active : QPalette::Disabled;
        EXPECT_EQ(b->palette().color(g, QPalette::Button).rgb(), k.background.rgb()) << k.look;
        EXPECT_EQ(b->palette().color(g, QPalette::ButtonText).rgb(), k.text.rgb()) << k.look;
    }
    // Tinted labels take their tone's colour at a share, the report's dark green among them.
    struct Tint { const char* look; T tone; QColor colour; };
    const Tint tints[] = {{"outlinedPill", T::orange, c.orange}, {"iconTile snug", T::brandDark, c.brandDark}, {"smallPill", T::error, c.errorRed}};
    for (const Tint& k : tints) {
        auto* l = new QLabel(QStringLiteral("1"), &host);
        Theme::setLook(l, k.look);
        Theme::setTone(l, k.tone);
        l->ensurePolished();
        const QColor bg = l->palette().color(QPalette::Window);
        EXPECT_EQ(bg.rgb() & 0xFFFFFF, k.colour.rgb() & 0xFFFFFF) << k.look;
        EXPECT_LT(bg.alpha(), 255) << k.look;
    }
}
