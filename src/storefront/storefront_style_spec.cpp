/*
 * Holds the table of what each style looks like and answers lookups in it. The first call to
 * catalogue() sends packed literal rows through storefrontStyleRecord, which turns their numbers
 * into QColor values, and the finished list is kept for the rest of the program. forStyle() uses
 * the enum value as the index into that list, so rows, enumerators and stored theme ids must share
 * one order. The translation keys are built from the stored id, and the modern styles get a page
 * background from a switch of their own, apart from the table.
 */
#include "storefront/storefront_style_spec.h"

using namespace Qt::StringLiterals;

namespace {

// Turns the packed values of one row into a record. Nine palette colours, then two more, share the
// type QRgb, and the flags are plain bools, so the compiler accepts two swapped arguments without
// a word; the order here has to be checked by eye against the call in catalogue().
StorefrontStyleSpec storefrontStyleRecord(StorefrontStyle style, QString label, QString tagline, QRgb primary, QRgb surface, QRgb background,
                                QRgb text, QRgb muted, QRgb soft, QRgb bandBackground, QRgb bandText, QRgb border,
                                StorefrontHeaderVariant header, StorefrontHeroVariant hero, StorefrontCardVariant card, bool flag1,
                                bool flag2, double cardRadius, double heroRadius, bool dense, bool dark, QRgb headerBackground,
                                QRgb defaultAccent) {
    // Filled by position, so this list must follow the member order of StorefrontStyleSpec
    // exactly. fromRgba keeps the top byte as alpha, where the QColor constructor taking a QRgb
    // would drop it: prism's surface 0xE6FFFFFF stays white at 230/255, about 90 percent opaque.
    // background is used twice, for the page and for previewBackground, and the picture URL is
    // left empty.
    StorefrontStyleSpec s{style,
                          std::move(label),
                          std::move(tagline),
                          QColor::fromRgba(primary),
                          QColor::fromRgba(surface),
                          QColor::fromRgba(background),
                          QColor::fromRgba(text),
                          QColor::fromRgba(muted),
                          QColor::fromRgba(soft),
                          QColor::fromRgba(bandBackground),
                          QColor::fromRgba(bandText),
                          QColor::fromRgba(border),
                          header,
                          hero,
                          card,
                          flag1,
                          flag2,
                          cardRadius,
                          heroRadius,
                          dense,
                          dark,
                          QColor::fromRgba(background),
                          QColor::fromRgba(headerBackground),
                          QColor::fromRgba(defaultAccent),
                          QString()};
    return s;
}

// One line of the table in its literal form. It differs from the finished record in that colours
// are still packed integers, and that the preview background and picture URL are absent because
// storefrontStyleRecord supplies them. Rows are filled by position too, so a new field changes
// this struct, the rows, the call that copies them and the record together.
struct StorefrontStyleRow {
    // Must equal the row's own position in the table, since forStyle() looks up by position and
    // does not compare this field. Example: mode is enumerator 19 and stands in the twentieth row.
    StorefrontStyle style;
    // Fallback texts, shown by the picker when the translation lookup hands the key back
    // unchanged.
    QString label, tagline;
    // Written as 0xAARRGGBB. The alpha byte has to be given: 0x0B8E36 without the leading FF would
    // become a fully transparent green.
    QRgb primary, surface, background, text, muted, soft, bandBackground, bandText, border;
    // Header and hero are chosen separately and may be shared between styles: stride uses the
    // helix pair and nitec the maximize pair, while cafe joins a classic header to an editorial
    // hero. Code that switches on a variant therefore affects each style that uses it.
    StorefrontHeaderVariant header;
    StorefrontHeroVariant hero;
    StorefrontCardVariant card;
    bool flag1, flag2;
    // The theme preview only asks whether a radius is zero. Any other value gives the same small
    // fixed corner there, so 12 and 24 look alike in the schematic.
    double cardRadius, heroRadius;
    // dense makes the preview grid four tiles wide instead of three. dark makes it take tile fill
    // and border from the palette, and draw header text in white.
    bool dense, dark;
    // The accent can differ from primary: independance has a green primary 0x0A5C34 and a red
    // accent 0xC8102E. Previews fall back to the accent, not to primary, when the shop's own
    // colour cannot be read.
    QRgb headerBackground, defaultAccent;
};

}  // namespace

// The list is constant once built and lives until the program ends, so a reference to it or to one
// of its records, such as forStyle() returns, can be kept without copying.
const QList<StorefrontStyleSpec>& StorefrontStyleSpec::catalogue() {
    using S = StorefrontStyle;
    using H = StorefrontHeaderVariant;
    using R = StorefrontHeroVariant;
    using C = StorefrontCardVariant;
    // A static local: the lambda runs once, on first use, and the language makes simultaneous
    // first callers wait for it. A new style's row belongs at the same position as its enumerator;
    // a row put in the middle without that would shift the lookup of all styles after it.
    static const QList<StorefrontStyleSpec> records = [] {
        // style, label, tagline, primary, surface, background, text, muted text, soft surface, band
        // background, band text, border, header, hero, card, flag 1, flag 2, card radius, hero radius,
        // dense, dark, header background, default accent
        const StorefrontStyleRow rows[] = {
            {S::aurora, u"Aurora"_s, u"Lumineux & minimaliste"_s, 0xFF0B8E36, 0xFFFFFFFF, 0xFFFAFAFA, 0xFF111827, 0xFF6B7280, 0xFFF3F4F6, 0xFF0F4D24, 0xFFFFFFFF, 0xFFE5E7EB, H::minimal, R::soft, C::card, false, false, 12, 12, false, false, 0xFFFFFFFF, 0xFF0B8E36},
            {S::boutique, u"Boutique"_s, u"Élégant & éditorial"_s, 0xFF1F1F1F, 0xFFFFFFFF, 0xFFFAF8F5, 0xFF1A1A1A, 0xFF6E6A65, 0xFFEFEAE3, 0xFF1A1A1A, 0xFFF5F0E9, 0xFFE6E1D8, H::editorial, R::editorial, C::frame, true, true, 0, 0, false, false, 0xFF1A1A1A, 0xFF1A1A1A},
            {S::marche, u"Marché"_s, u"Vibrant & gourmand"_s, 0xFFEE4D2D, 0xFFFFFFFF, 0xFFFFFBF2, 0xFF1F1B16, 0xFF6F5F49, 0xFFFFE066, 0xFFEE4D2D, 0xFFFFFFFF, 0xFFF1E4C3, H::classic, R::blocks, C::pill, false, true, 20, 24, false, false, 0xFFEE4D2D, 0xFFFFE066},
            {S::studio, u"Studio"_s, u"Sombre & créatif"_s, 0xFFFE5F00, 0xFF161616, 0xFF0B0B0B, 0xFFF5F5F5, 0xFFA0A0A0, 0xFF161616, 0xFF000000, 0xFFEDEDED, 0xFF2A2A2A, H::dark, R::fullDark, C::dark, false, true, 12, 0, false, true, 0xFF000000, 0xFFFE5F00},
            {S::bazaar, u"Bazaar"_s, u"Catalogue dense & efficace"_s, 0xFF1D4ED8, 0xFFFFFFFF, 0xFFF3F4F6, 0xFF111827, 0xFF4B5563, 0xFFE0E7FF, 0xFF1D4ED8, 0xFFFFFFFF, 0xFFE5E7EB, H::minimal, R::banner, C::dense, false, false, 8, 10, true, false, 0xFF1D4ED8, 0xFF1D4ED8},
            {S::velours, u"Velours"_s, u"Luxe & raffiné"_s, 0xFFC9A063, 0xFF14110F, 0xFF0B0907, 0xFFF7EFE0, 0xFFB8AC97, 0xFF14110F, 0xFF0B0907, 0xFFC9A063, 0xFF2A241D, H::luxe, R::hero, C::luxe, true, true, 4, 0, false, true, 0xFF0B0907, 0xFFC9A063},
            {S::prestige, u"Prestige"_s, u"Mode premium & éditorial"_s, 0xFF1B2A4A, 0xFFFFFFFF, 0xFFF7F5F2, 0xFF121820, 0xFF5C6470, 0xFFE8E4DE, 0xFF1B2A4A, 0xFFF7F5F2, 0xFFD8D3CB, H::editorial, R::editorial, C::frame, true, true, 0, 0, false, false, 0xFF1B2A4A, 0xFF1B2A4A},
            {S::impulse, u"Impulse"_s, u"Promotions & forte conversion"_s, 0xFFC41230, 0xFFFFFFFF, 0xFFFAFAFA, 0xFF0D0D0D, 0xFF525252, 0xFF0D0D0D, 0xFF0D0D0D, 0xFFFFFFFF, 0xFFE5E5E5, H::classic, R::blocks, C::pill, false, true, 14, 0, false, false, 0xFF0D0D0D, 0xFFC41230},
            {S::craft, u"Craft"_s, u"Artisanal & fait main"_s, 0xFF8B5E3C, 0xFFFFFCF7, 0xFFF3EDE4, 0xFF2C2419, 0xFF6B5D4F, 0xFFE6D9C8, 0xFF8B5E3C, 0xFFFFFCF7, 0xFFD9CDBF, H::classic, R::soft, C::card, true, false, 12, 12, false, false, 0xFF8B5E3C, 0xFF8B5E3C},
            {S::sense, u"Sense"_s, u"Bien-être & douceur"_s, 0xFF5B8A72, 0xFFFFFFFF, 0xFFF4F7F5, 0xFF1E2B24, 0xFF6B7D73, 0xFFDCE8E0, 0xFF5B8A72, 0xFFFFFFFF, 0xFFCFDDD4, H::centered, R::soft, C::pill, false, false, 24, 28, false, false, 0xFF5B8A72, 0xFF5B8A72},
            {S::pebble, u"Pebble"_s, u"Storytelling mode & mise en page fluide"_s, 0xFF1A1A1A, 0xFFFFFFFF, 0xFFFAF9F6, 0xFF1C1C1C, 0xFF6B6560, 0xFFF0EDE8, 0xFF1A1A1A, 0xFFFAF9F6, 0xFFE8E4DE, H::centered, R::soft, C::frame, true, false, 16, 20, false, false, 0xFF1A1A1A, 0xFF1A1A1A},
            {S::export_, u"Export"_s, u"Marketplace B2B & catalogue dense"_s, 0xFFFF6600, 0xFFFFFFFF, 0xFFF5F5F5, 0xFF222222, 0xFF666666, 0xFFFFF4ED, 0xFF2B2B2B, 0xFFFFFFFF, 0xFFE8E8E8, H::marketplace, R::marketplace, C::dense, false, false, 4, 4, true, false, 0xFF2B2B2B, 0xFFFF6600},
            {S::fleuriste, u"Fleuriste"_s, u"Fleurs & compositions florales"_s, 0xFFB85C7A, 0xFFFFFFFF, 0xFFFDF8F6, 0xFF2A2528, 0xFF7A6D72, 0xFFF5E6EB, 0xFF4A6B52, 0xFFFFFFFF, 0xFFE8DDE2, H::centered, R::soft, C::pill, true, false, 20, 24, false, false, 0xFF4A6B52, 0xFFB85C7A},
            {S::fiore, u"Fióre"_s, u"Fleuriste premium & épuré"_s, 0xFF1A1A1A, 0xFFFFFFFF, 0xFFF9F9F7, 0xFF1A1A1A, 0xFF6B6B6B, 0xFFF9F9F7, 0xFFFFFFFF, 0xFF1A1A1A, 0xFFE8E8E6, H::fiore, R::fiore, C::minimal, true, true, 0, 0, false, false, 0xFFFFFFFF, 0xFF1A1A1A},
            {S::bloom, u"Bloom"_s, u"Fleuriste contemporain"_s, 0xFF2F5D50, 0xFFFFFFFF, 0xFFFAF7F4, 0xFF161412, 0xFF6F6A66, 0xFFE8E2DC, 0xFF2F5D50, 0xFFFFFFFF, 0xFFE6DFD8, H::bloom, R::bloom, C::card, true, false, 22, 0, false, false, 0xFFFFFFFF, 0xFF2F5D50},
            {S::petal, u"Petal"_s, u"Atelier floral romantique"_s, 0xFF7A3042, 0xFFFFFFFF, 0xFFFFF8F3, 0xFF2C181C, 0xFF8A6E72, 0xFFF3D6D8, 0xFF7A3042, 0xFFFFFFFF, 0xFFEEDFDC, H::petal, R::petal, C::frame, true, true, 4, 4, false, false, 0xFFFFF8F3, 0xFF7A3042},
            {S::cosmika, u"Cosmika"_s, u"Beauté & cosmétiques épurés"_s, 0xFF1A1A1A, 0xFFFFFFFF, 0xFFF7F3EF, 0xFF1A1A1A, 0xFF6B6560, 0xFFEDE6DF, 0xFF000000, 0xFFFFFFFF, 0xFFE8E4DF, H::cosmika, R::cosmika, C::card, false, false, 0, 0, false, false, 0xFFFFFFFF, 0xFF1A1A1A},
            {S::discover, u"Discover"_s, u"Mobilier & déco moderne"_s, 0xFFFFB84D, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF1A1A1A, 0xFF9E9E9E, 0xFFF5F5F5, 0xFFFFFFFF, 0xFF1A1A1A, 0xFFEEEEEE, H::discover, R::discover, C::card, false, false, 16, 16, false, false, 0xFFFFFFFF, 0xFFFFB84D},
            {S::cafe, u"Café"_s, u"Café, boissons & pâtisseries"_s, 0xFF8B5E3C, 0xFFFFFCF8, 0xFFF7F2EC, 0xFF2C1F14, 0xFF6B5D4F, 0xFFE8D9C8, 0xFF3D2914, 0xFFFFFCF8, 0xFFDDD0C2, H::classic, R::editorial, C::card, true, false, 12, 12, false, false, 0xFF3D2914, 0xFF8B5E3C},
            {S::mode, u"Mode"_s, u"Boutique de mode élégante"_s, 0xFF7A2945, 0xFFFFFFFF, 0xFFF9F7F4, 0xFF141210, 0xFF6E6660, 0xFFEDE8E2, 0xFF141210, 0xFFF9F7F4, 0xFFE4DFD8, H::luxe, R::editorial, C::frame, true, true, 0, 0, false, false, 0xFF141210, 0xFF7A2945},
            {S::trail, u"Trail"_s, u"Outdoor & mode épurée"_s, 0xFF231F20, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF767676, 0xFFF2F2F2, 0xFF1A2E22, 0xFFFFFFFF, 0xFFE5E5E5, H::trail, R::trail, C::card, false, false, 0, 0, false, false, 0xFFFFFFFF, 0xFF1A2E22},
            {S::hyper, u"Hyper"_s, u"Mobilier & marketplace moderne"_s, 0xFFE11D48, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF111111, 0xFF6B7280, 0xFFF3F4F6, 0xFF1E3A5F, 0xFFFFFFFF, 0xFFE5E7EB, H::hyper, R::hyper, C::card, false, false, 12, 16, false, false, 0xFF1E3A5F, 0xFFE11D48},
            {S::helix, u"Helix"_s, u"Chaussures & sport moderne"_s, 0xFFD4F27A, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF6B7280, 0xFFF5F5F5, 0xFFD4F27A, 0xFF000000, 0xFFE5E5E5, H::helix, R::helix, C::card, false, false, 20, 20, false, false, 0xFFD4F27A, 0xFFD4F27A},
            {S::electro, u"Electro"_s, u"Électronique & high-tech sombre"_s, 0xFFFF6A00, 0xFF1A1A1A, 0xFF0E0E0E, 0xFFFFFFFF, 0xFFA3A3A3, 0xFF161616, 0xFF0E0E0E, 0xFFFFFFFF, 0xFF2A2A2A, H::electro, R::electro, C::dark, false, false, 14, 16, false, true, 0xFF0E0E0E, 0xFFFF6A00},
            {S::maximize, u"Maximize"_s, u"Marketplace mobile-first performante"_s, 0xFF1D4ED8, 0xFFFFFFFF, 0xFFF5F7FB, 0xFF0F172A, 0xFF64748B, 0xFFE8EEF9, 0xFF1E3A8A, 0xFFFFFFFF, 0xFFE2E8F0, H::maximize, R::maximize, C::card, false, false, 14, 16, false, false, 0xFFFFFFFF, 0xFF1D4ED8},
            {S::stride, u"Stride"_s, u"Sneakers lifestyle — crème & brun"_s, 0xFF4A2F1F, 0xFFFFFFFF, 0xFFF7F1E8, 0xFF2C1B12, 0xFF7A6556, 0xFFEDE4D6, 0xFFF7F1E8, 0xFF2C1B12, 0xFFE2D6C6, H::helix, R::helix, C::card, true, false, 16, 0, false, false, 0xFF4A2F1F, 0xFF4A2F1F},
            {S::nitec, u"Nitec"_s, u"High-tech clair — blanc & lime"_s, 0xFFC8F542, 0xFFFFFFFF, 0xFFF4F5F7, 0xFF111827, 0xFF6B7280, 0xFFEEF0F4, 0xFFFFFFFF, 0xFF111827, 0xFFE5E7EB, H::maximize, R::maximize, C::card, false, false, 18, 20, false, false, 0xFFFFFFFF, 0xFFC8F542},
            {S::nova, u"Nova"_s, u"Cosmos sombre & teal électrique"_s, 0xFF2EE6D6, 0xFF12141C, 0xFF07080D, 0xFFF4F7FF, 0xFF9AA3B5, 0xFF0C1020, 0xFF05060A, 0xFF2EE6D6, 0xFF242836, H::nova, R::nova, C::dark, false, true, 20, 24, false, true, 0xFF07080D, 0xFF2EE6D6},
            {S::bolt, u"Bolt"_s, u"Néo-brutaliste lime & noir"_s, 0xFFC8FF00, 0xFFFFFFFF, 0xFFF3F3F0, 0xFF0A0A0A, 0xFF3F3F3F, 0xFFC8FF00, 0xFF0A0A0A, 0xFFC8FF00, 0xFF0A0A0A, H::bolt, R::bolt, C::frame, false, true, 0, 0, false, false, 0xFF0A0A0A, 0xFFC8FF00},
            {S::prism, u"Prism"_s, u"Verre dépoli & gradients menthe"_s, 0xFF0EA5A4, 0xE6FFFFFF, 0xFFEEF7F6, 0xFF0B1F1E, 0xFF5B7472, 0xFFD9F3F0, 0xFF0EA5A4, 0xFFFFFFFF, 0xFFC9E5E2, H::prism, R::prism, C::card, false, false, 22, 28, false, false, 0xFFFFFFFF, 0xFF0EA5A4},
            {S::pulse, u"Pulse"_s, u"Charcoal mat & corail vibrant"_s, 0xFFFF5A5F, 0xFF1A1A1A, 0xFF111111, 0xFFFAFAFA, 0xFFA8A8A8, 0xFF181818, 0xFFFF5A5F, 0xFF111111, 0xFF2C2C2C, H::pulse, R::pulse, C::dark, false, false, 18, 22, false, true, 0xFF111111, 0xFFFF5A5F},
            {S::orbit, u"Orbit"_s, u"Blanc spatial & cobalt orbital"_s, 0xFF0047FF, 0xFFFFFFFF, 0xFFF7F8FC, 0xFF0B1220, 0xFF667085, 0xFFE8EEFF, 0xFF0B1220, 0xFFFFFFFF, 0xFFE4E7EC, H::orbit, R::orbit, C::card, false, false, 24, 32, false, false, 0xFFFFFFFF, 0xFF0047FF},
            {S::nexus, u"Nexus"_s, u"Tech & produits digitaux"_s, 0xFF3B82F6, 0xFF161B22, 0xFF0D1117, 0xFFF0F6FC, 0xFF8B949E, 0xFF21262D, 0xFF010409, 0xFFF0F6FC, 0xFF30363D, H::nexus, R::nexus, C::dark, false, true, 12, 16, false, true, 0xFF010409, 0xFF3B82F6},
            {S::academy, u"Academy"_s, u"Formations & apprentissage"_s, 0xFF4F46E5, 0xFFFFFFFF, 0xFFF8FAFC, 0xFF0F172A, 0xFF64748B, 0xFFEEF2FF, 0xFF4F46E5, 0xFFFFFFFF, 0xFFE2E8F0, H::academy, R::academy, C::card, false, false, 16, 20, false, false, 0xFF4F46E5, 0xFF4F46E5},
            {S::archive, u"Archive"_s, u"Ebooks & bibliothèque numérique"_s, 0xFF1E3A5F, 0xFFFFFCF8, 0xFFF4F1EA, 0xFF1C2834, 0xFF5C6B7A, 0xFFE8E2D8, 0xFF1E3A5F, 0xFFF4F1EA, 0xFFD9D0C4, H::archive, R::archive, C::frame, true, false, 4, 8, false, false, 0xFF1E3A5F, 0xFF1E3A5F},
            {S::independance, u"Indépendance"_s, u"Mode & accessoires — 2 octobre 1958"_s, 0xFF0A5C34, 0xFFFFFFFF, 0xFFFAFAF8, 0xFF1C1C1A, 0xFF5C5C56, 0xFFEEECE6, 0xFF0A5C34, 0xFFFFFFFF, 0xFFE2E0DA, H::independance, R::independance, C::card, false, false, 4, 0, false, false, 0xFF0A5C34, 0xFFC8102E},
            {S::lumen, u"Lumen"_s, u"Du rayon à la confirmation de commande"_s, 0xFF1A73E8, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF202124, 0xFF5F6368, 0xFFF8F9FA, 0xFFFFFFFF, 0xFF202124, 0xFFDADCE0, H::lumen, R::lumen, C::minimal, false, false, 18, 28, false, false, 0xFFFFFFFF, 0xFF1A73E8},
        };
        QList<StorefrontStyleSpec> out;
        // The array order becomes the list order, with no sorting or check against r.style. The
        // strings are copied from the row into the by-value parameters and moved on from there
        // into the record.
        for (const StorefrontStyleRow& r : rows)
            out << storefrontStyleRecord(r.style, r.label, r.tagline, r.primary, r.surface, r.background, r.text, r.muted, r.soft,
                               r.bandBackground, r.bandText, r.border, r.header, r.hero, r.card, r.flag1, r.flag2, r.cardRadius,
                               r.heroRadius, r.dense, r.dark, r.headerBackground, r.defaultAccent);
        return out;
    }();
    return records;
}

// Looks up by position and cannot fail: a value outside the table, for instance one cast from a
// bad integer, gets the first record, aurora, the same style StorefrontStyles::fromId falls back
// to.
const StorefrontStyleSpec& StorefrontStyleSpec::forStyle(StorefrontStyle style) {
    const auto& all = catalogue();
    const int i = int(style);
    // Both bounds are needed because the cast can yield a negative number, and operator[] on a
    // QList does not report a bad index in release builds. The result of all[0] relies on the
    // table not being empty.
    return i >= 0 && i < all.size() ? all[i] : all[0];
}

// Uses the stored id and not the enumerator's name, which matters for export_, whose underscore
// exists only to avoid the keyword. Renaming an id therefore also changes the translation keys,
// and the picker would show the fallback texts until the translations follow.
QString StorefrontStyleSpec::labelKey() const { return u"storefront_theme_"_s + id() + u"_label"_s; }
QString StorefrontStyleSpec::taglineKey() const { return u"storefront_theme_"_s + id() + u"_tagline"_s; }

// Tells whether a style belongs to the group whose preview header takes its colours from rules of
// its own: the band in the accent, and a white or page-coloured background instead of the record's
// headerBackground.
bool isModernStorefrontStyle(StorefrontStyle style) {
    using S = StorefrontStyle;
    // Tests the style and not its header variant, so a further style that reused, say, the nova
    // variant would not count as modern until it is added here.
    return style == S::nova || style == S::bolt || style == S::prism || style == S::pulse || style == S::orbit;
}

// Gives the page background for the modern styles. The numbers repeat the background column of the
// catalogue, so nova is 0x07080D in both places; nothing links the two, and a palette change has
// to be made in each.
ModernUiTokens ModernUiTokens::of(StorefrontStyle style) {
    switch (style) {
    case StorefrontStyle::nova: return {QColor(0x07, 0x08, 0x0D)};
    case StorefrontStyle::bolt: return {QColor(0xF3, 0xF3, 0xF0)};
    case StorefrontStyle::prism: return {QColor(0xEE, 0xF7, 0xF6)};
    case StorefrontStyle::pulse: return {QColor(0x11, 0x11, 0x11)};
    // Serves orbit, whose catalogue background is the same 0xF7F8FC, and also any style that is
    // not modern. Callers who need to tell those apart ask isModernStorefrontStyle first, as the
    // preview header does.
    default: return {QColor(0xF7, 0xF8, 0xFC)};
    }
}
