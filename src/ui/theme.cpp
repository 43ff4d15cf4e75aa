/*
 * Puts the look of the application in place and lets widgets pick their part of it. install loads
 * the fonts, makes the token set active and then derives palette, font and style sheet from it.
 * Later calls on a widget write its "look" or "tone" property and polish it again, since a
 * property change alone does not make Qt evaluate the sheet anew. The font families are searched
 * for once and shared through one static record.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#ifndef DORVIK_SOURCE_DIR
#define DORVIK_SOURCE_DIR ""
#endif

// The kit's images live in a resource of this static library, which must be registered.
static void initKitResources() { Q_INIT_RESOURCE(ui_assets); }

namespace Theme {

namespace {
struct Fonts {
    bool loaded = false;
    QString family;
    QString icons;
};
Fonts& fonts() {
    static Fonts f;
    return f;
}

// Listed by priority: loadFonts stops at the first folder that yields a family, so the environment
// variable overrides the rest.
QStringList fontDirs() {
    QStringList dirs;
    const QString env = qEnvironmentVariable("DORVIK_FONT_DIR");
    if (!env.isEmpty()) dirs << env;
    const QString app = QCoreApplication::applicationDirPath();
    dirs << app + QStringLiteral("/fonts") << app + QStringLiteral("/../fonts");
    const QString src = QString::fromUtf8(DORVIK_SOURCE_DIR);
    if (!src.isEmpty())
        dirs << src + QStringLiteral("/assets/fonts") << src + QStringLiteral("/third_party/fonts/nunito");
    return dirs;
}

void loadFonts() {
    Fonts& f = fonts();
    if (f.loaded) return;
    // Set before the search, so a failed one is not repeated either.
    f.loaded = true;
    for (const QString& d : fontDirs()) {
        const QDir dir(d);
        // The matching files of the folder are all registered, which makes their weights
        // available, but the first valid one names the family.
        for (const QString& file : dir.entryList({QStringLiteral("*unito*.ttf")}, QDir::Files)) {
            const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
            if (id >= 0 && f.family.isEmpty()) f.family = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        if (!f.family.isEmpty()) break;
    }
    if (f.family.isEmpty()) f.family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const QStringList iconFiles = {
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/MaterialIcons-Regular.ttf"),
    };
    for (const QString& file : iconFiles) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id >= 0) {
            f.icons = QFontDatabase::applicationFontFamilies(id).value(0);
            break;
        }
    }
}
}  // namespace

QColor alpha(const QColor& c, double opacity) {
    QColor o = c;
    // Scales the opacity the colour already has: 0.5 at a share of 0.4 gives 0.2.
    o.setAlphaF(float(qBound(0.0, opacity, 1.0) * c.alphaF()));
    return o;
}

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString family() {
    loadFonts();
    return fonts().family;
}
bool nunitoLoaded() { return family().contains(QStringLiteral("Nunito"), Qt::CaseInsensitive); }
QString iconFamily() {
    loadFonts();
    return fonts().icons;
}

QFont font(int pixelSize, int weight) {
    QFont f(family());
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(qBound(100, weight, 900)));
    return f;
}

// A widget not yet polished takes its look when it is first shown; polishing it now would
// only do that work twice.
void repolish(QWidget* w) {
    if (!w->testAttribute(Qt::WA_WState_Polished)) return;
    w->style()->unpolish(w);
    w->style()->polish(w);
}

void setLook(QWidget* w, const char* look) {
    // An invalid QVariant removes the dynamic property, so no look rule matches any more.
    w->setProperty("look", look && *look ? QVariant(QString::fromLatin1(look)) : QVariant());
    repolish(w);
}

void setTone(QWidget* w, Tone tone) {
    w->setProperty("tone", tone == Tone::none ? QVariant() : QVariant(QString::fromLatin1(toneName(tone))));
    repolish(w);
}

void setText(QWidget* w, int size, int weight, Tone tone) {
    w->setFont(font(size, weight));
    setTone(w, tone);
}

void setTextColor(QWidget* w, const QColor& c) {
    const Tone tone = toneOf(c);
    if (tone != Tone::none) {
        // A sheet left by an earlier call would outweigh the tone's rule from the application
        // sheet.
        if (!w->styleSheet().isEmpty()) w->setStyleSheet(QString());
        setTone(w, tone);
        return;
    }
    // No token has it: the colour alone, on this widget only.
    w->setProperty("tone", QVariant());
    // setStyleSheet polishes the widget itself, so no repolish follows.
    w->setStyleSheet(QStringLiteral("color:%1;").arg(css(c)));
}

void install(QApplication& app, const Tokens& t) {
    initKitResources();
    loadFonts();
    useTokens(t);
    const Colors& c = t.colors;
    // The application takes ownership of the style; an unknown name gives null and leaves the
    // current style in place.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    QPalette pal = app.palette();
    pal.setColor(QPalette::Window, c.pageBackground);
    pal.setColor(QPalette::Base, c.surface);
    pal.setColor(QPalette::Text, c.darkText);
    pal.setColor(QPalette::WindowText, c.darkText);
    pal.setColor(QPalette::ButtonText, c.darkText);
    pal.setColor(QPalette::Highlight, c.brand);
    pal.setColor(QPalette::HighlightedText, c.onBrand);
    pal.setColor(QPalette::PlaceholderText, alpha(c.slate, 0.85));
    pal.setColor(QPalette::Link, c.brand);
    app.setPalette(pal);
    app.setFont(font(t.type.body, 400));
    app.setStyleSheet(styleSheet(t));
}

}  // namespace Theme
