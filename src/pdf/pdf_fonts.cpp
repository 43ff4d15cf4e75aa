/*
 * Registers the bundled font resources with Qt's font database on first use and hands out the
 * family names and text styles built on them. Each load goes through once(), which keeps the
 * resulting family name in a slot shared by the whole process. fontFamilies() tolerates a failed
 * load and falls back to a fixed name, while PdfFontTheme::load() throws. The Noto name is given
 * out without loading its faces, so load() has to run before text relies on them.
 */
#include "pdf/pdf_fonts.h"

#include "errors/error.h"

#include <QFile>
#include <QFontDatabase>
#include <QMutex>

#include <array>

// Q_INIT_RESOURCE declares its symbol in the enclosing namespace: it stays outside ours.
static void initPdfResources() {
    Q_INIT_RESOURCE(pdf_fonts);
    Q_INIT_RESOURCE(pdf_assets);
}

namespace pdf {
namespace {
// Loads one font resource; its family, or empty when it cannot be had.
QString registerFont(const QString& resource) {
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const int id = QFontDatabase::addApplicationFontFromData(f.readAll());
    if (id < 0) return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

// An empty slot means "not loaded yet": a failed load leaves it empty and a later call tries
// again, while a filled slot returns at once. The one mutex covers all slots and stays held during
// the load, so two threads cannot register the same face twice.
QString once(QString& slot, const QString& resource) {
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (slot.isEmpty()) {
        static const bool init = (initPdfResources(), true);
        (void)init;
        slot = registerFont(resource);
    }
    return slot;
}

struct Slots {
    QString sans, sansBold, sansItalic, serif, noto, notoBold, notoItalic, mono, monoBold;
};
Slots& fontSlots() {
    static Slots s;
    return s;
}
}  // namespace

const FontFamilies& fontFamilies() {
    static FontFamilies families = [] {
        Slots& s = fontSlots();
        // The returned names are dropped: these calls only register the bold and italic faces, so
        // that a font asking for that weight or slant finds them within the family.
        once(s.sansBold, QStringLiteral(":/pdf/fonts/LiberationSans-Bold.ttf"));
        once(s.sansItalic, QStringLiteral(":/pdf/fonts/LiberationSans-Italic.ttf"));
        FontFamilies f;
        f.sans = once(s.sans, QStringLiteral(":/pdf/fonts/LiberationSans-Regular.ttf"));
        f.serif = once(s.serif, QStringLiteral(":/pdf/fonts/LiberationSerif-Regular.ttf"));
        once(s.monoBold, QStringLiteral(":/pdf/fonts/LiberationMono-Bold.ttf"));
        f.mono = once(s.mono, QStringLiteral(":/pdf/fonts/LiberationMono-Regular.ttf"));
        // The Noto faces are the theme's, loaded by PdfFontTheme; the family name is fixed.
        f.noto = QStringLiteral("Noto Sans");
        // The result is cached for the process, so a fallback name chosen here stays even if the
        // face could be loaded later.
        if (f.sans.isEmpty()) f.sans = QStringLiteral("Liberation Sans");
        if (f.serif.isEmpty()) f.serif = QStringLiteral("Liberation Serif");
        if (f.mono.isEmpty()) f.mono = QStringLiteral("Liberation Mono");
        return f;
    }();
    return families;
}

QString familyOf(Face face, bool bold) {
    (void)bold;  // a family's bold face is chosen by the font's weight
    const FontFamilies& f = fontFamilies();
    switch (face) {
    case Face::Serif: return f.serif;
    case Face::Noto: return f.noto;
    case Face::Mono: return f.mono;
    case Face::Sans: break;
    }
    return f.sans;
}

namespace PdfFontTheme {
FontTheme load() {
    Slots& s = fontSlots();
    const std::array<std::pair<QString*, QString>, 3> faces{{
        {&s.noto, QStringLiteral(":/pdf/fonts/NotoSans-Regular.ttf")},
        {&s.notoBold, QStringLiteral(":/pdf/fonts/NotoSans-Bold.ttf")},
        {&s.notoItalic, QStringLiteral(":/pdf/fonts/NotoSans-Italic.ttf")},
    }};
    // Stops at the first face that fails. Slots filled before it keep their names, so a repeated
    // call loads only what is still missing.
    for (const auto& [slot, resource] : faces)
        if (once(*slot, resource).isEmpty())
            throw dorvik::Error(dorvik::Code::Internal, dorvik::kUnknownErrorKey,
                                QStringLiteral("the font %1 cannot be loaded").arg(resource));
    FontTheme theme;
    theme.base = TextStyle{Face::Noto, 12, false, Qt::black};
    theme.bold = theme.base.withBold();
    return theme;
}

PageFormat pageTheme(double margin, PageFormat format) {
    format.margins = QMarginsF(margin, margin, margin, margin);
    return format;
}
}  // namespace PdfFontTheme

}  // namespace pdf
