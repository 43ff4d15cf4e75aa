// The catalogue of storefront styles against the two tables it is written from, every column,
// palette included; the ids and their normalising; the modern styles' page backgrounds.
#include "session/site_web_boutique_keys.h"
#include "storefront/storefront_style_spec.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// id | label | tagline | header | hero | card | flag 1 | flag 2 | card radius | hero radius | dense | dark
const char* const kStructure = R"(
aurora | Aurora | Lumineux & minimaliste | minimal | soft | card | no | no | 12 | 12 | no | no
boutique | Boutique | Élégant & éditorial | editorial | editorial | frame | yes | yes | 0 | 0 | no | no
marche | Marché | Vibrant & gourmand | classic | blocks | pill | no | yes | 20 | 24 | no | no
studio | Studio | Sombre & créatif | dark | fullDark | dark | no | yes | 12 | 0 | no | yes
bazaar | Bazaar | Catalogue dense & efficace | minimal | banner | dense | no | no | 8 | 10 | yes | no
velours | Velours | Luxe & raffiné | luxe | hero | luxe | yes | yes | 4 | 0 | no | yes
prestige | Prestige | Mode premium & éditorial | editorial | editorial | frame | yes | yes | 0 | 0 | no | no
impulse | Impulse | Promotions & forte conversion | classic | blocks | pill | no | yes | 14 | 0 | no | no
craft | Craft | Artisanal & fait main | classic | soft | card | yes | no | 12 | 12 | no | no
sense | Sense | Bien-être & douceur | centered | soft | pill | no | no | 24 | 28 | no | no
pebble | Pebble | Storytelling mode & mise en page fluide | centered | soft | frame | yes | no | 16 | 20 | no | no
export | Export | Marketplace B2B & catalogue dense | marketplace | marketplace | dense | no | no | 4 | 4 | yes | no
fleuriste | Fleuriste | Fleurs & compositions florales | centered | soft | pill | yes | no | 20 | 24 | no | no
fiore | Fióre | Fleuriste premium & épuré | fiore | fiore | minimal | yes | yes | 0 | 0 | no | no
bloom | Bloom | Fleuriste contemporain | bloom | bloom | card | yes | no | 22 | 0 | no | no
petal | Petal | Atelier floral romantique | petal | petal | frame | yes | yes | 4 | 4 | no | no
cosmika | Cosmika | Beauté & cosmétiques épurés | cosmika | cosmika | card | no | no | 0 | 0 | no | no
discover | Discover | Mobilier & déco moderne | discover | discover | card | no | no | 16 | 16 | no | no
cafe | Café | Café, boissons & pâtisseries | classic | editorial | card | yes | no | 12 | 12 | no | no
mode | Mode | Boutique de mode élégante | luxe | editorial | frame | yes | yes | 0 | 0 | no | no
trail | Trail | Outdoor & mode épurée | trail | trail | card | no | no | 0 | 0 | no | no
hyper | Hyper | Mobilier & marketplace moderne | hyper | hyper | card | no | no | 12 | 16 | no | no
helix | Helix | Chaussures & sport moderne | helix | helix | card | no | no | 20 | 20 | no | no
electro | Electro | Électronique & high-tech sombre | electro | electro | dark | no | no | 14 | 16 | no | yes
maximize | Maximize | Marketplace mobile-first performante | maximize | maximize | card | no | no | 14 | 16 | no | no
stride | Stride | Sneakers lifestyle — crème & brun | helix | helix | card | yes | no | 16 | 0 | no | no
nitec | Nitec | High-tech clair — blanc & lime | maximize | maximize | card | no | no | 18 | 20 | no | no
nova | Nova | Cosmos sombre & teal électrique | nova | nova | dark | no | yes | 20 | 24 | no | yes
bolt | Bolt | Néo-brutaliste lime & noir | bolt | bolt | frame | no | yes | 0 | 0 | no | no
prism | Prism | Verre dépoli & gradients menthe | prism | prism | card | no | no | 22 | 28 | no | no
pulse | Pulse | Charcoal mat & corail vibrant | pulse | pulse | dark | no | no | 18 | 22 | no | yes
orbit | Orbit | Blanc spatial & cobalt orbital | orbit | orbit | card | no | no | 24 | 32 | no | no
nexus | Nexus | Tech & produits digitaux | nexus | nexus | dark | no | yes | 12 | 16 | no | yes
academy | Academy | Formations & apprentissage | academy | academy | card | no | no | 16 | 20 | no | no
archive | Archive | Ebooks & bibliothèque numérique | archive | archive | frame | yes | no | 4 | 8 | no | no
independance | Indépendance | Mode & accessoires — 2 octobre 1958 | independance | independance | card | no | no | 4 | 0 | no | no
lumen | Lumen | Du rayon à la confirmation de commande | lumen | lumen | minimal | no | no | 18 | 28 | no | no
)";
// id | primary | surface | background | text | muted | soft surface | band background | band text | border | header background | default accent
const char* const kPalette = R"(
aurora | 0B8E36 | FFFFFF | FAFAFA | 111827 | 6B7280 | F3F4F6 | 0F4D24 | FFFFFF | E5E7EB | FFFFFF | 0B8E36
boutique | 1F1F1F | FFFFFF | FAF8F5 | 1A1A1A | 6E6A65 | EFEAE3 | 1A1A1A | F5F0E9 | E6E1D8 | 1A1A1A | 1A1A1A
marche | EE4D2D | FFFFFF | FFFBF2 | 1F1B16 | 6F5F49 | FFE066 | EE4D2D | FFFFFF | F1E4C3 | EE4D2D | FFE066
studio | FE5F00 | 161616 | 0B0B0B | F5F5F5 | A0A0A0 | 161616 | 000000 | EDEDED | 2A2A2A | 000000 | FE5F00
bazaar | 1D4ED8 | FFFFFF | F3F4F6 | 111827 | 4B5563 | E0E7FF | 1D4ED8 | FFFFFF | E5E7EB | 1D4ED8 | 1D4ED8
velours | C9A063 | 14110F | 0B0907 | F7EFE0 | B8AC97 | 14110F | 0B0907 | C9A063 | 2A241D | 0B0907 | C9A063
prestige | 1B2A4A | FFFFFF | F7F5F2 | 121820 | 5C6470 | E8E4DE | 1B2A4A | F7F5F2 | D8D3CB | 1B2A4A | 1B2A4A
impulse | C41230 | FFFFFF | FAFAFA | 0D0D0D | 525252 | 0D0D0D | 0D0D0D | FFFFFF | E5E5E5 | 0D0D0D | C41230
craft | 8B5E3C | FFFCF7 | F3EDE4 | 2C2419 | 6B5D4F | E6D9C8 | 8B5E3C | FFFCF7 | D9CDBF | 8B5E3C | 8B5E3C
sense | 5B8A72 | FFFFFF | F4F7F5 | 1E2B24 | 6B7D73 | DCE8E0 | 5B8A72 | FFFFFF | CFDDD4 | 5B8A72 | 5B8A72
pebble | 1A1A1A | FFFFFF | FAF9F6 | 1C1C1C | 6B6560 | F0EDE8 | 1A1A1A | FAF9F6 | E8E4DE | 1A1A1A | 1A1A1A
export | FF6600 | FFFFFF | F5F5F5 | 222222 | 666666 | FFF4ED | 2B2B2B | FFFFFF | E8E8E8 | 2B2B2B | FF6600
fleuriste | B85C7A | FFFFFF | FDF8F6 | 2A2528 | 7A6D72 | F5E6EB | 4A6B52 | FFFFFF | E8DDE2 | 4A6B52 | B85C7A
fiore | 1A1A1A | FFFFFF | F9F9F7 | 1A1A1A | 6B6B6B | F9F9F7 | FFFFFF | 1A1A1A | E8E8E6 | FFFFFF | 1A1A1A
bloom | 2F5D50 | FFFFFF | FAF7F4 | 161412 | 6F6A66 | E8E2DC | 2F5D50 | FFFFFF | E6DFD8 | FFFFFF | 2F5D50
petal | 7A3042 | FFFFFF | FFF8F3 | 2C181C | 8A6E72 | F3D6D8 | 7A3042 | FFFFFF | EEDFDC | FFF8F3 | 7A3042
cosmika | 1A1A1A | FFFFFF | F7F3EF | 1A1A1A | 6B6560 | EDE6DF | 000000 | FFFFFF | E8E4DF | FFFFFF | 1A1A1A
discover | FFB84D | FFFFFF | FFFFFF | 1A1A1A | 9E9E9E | F5F5F5 | FFFFFF | 1A1A1A | EEEEEE | FFFFFF | FFB84D
cafe | 8B5E3C | FFFCF8 | F7F2EC | 2C1F14 | 6B5D4F | E8D9C8 | 3D2914 | FFFCF8 | DDD0C2 | 3D2914 | 8B5E3C
mode | 7A2945 | FFFFFF | F9F7F4 | 141210 | 6E6660 | EDE8E2 | 141210 | F9F7F4 | E4DFD8 | 141210 | 7A2945
trail | 231F20 | FFFFFF | FFFFFF | 000000 | 767676 | F2F2F2 | 1A2E22 | FFFFFF | E5E5E5 | FFFFFF | 1A2E22
hyper | E11D48 | FFFFFF | FFFFFF | 111111 | 6B7280 | F3F4F6 | 1E3A5F | FFFFFF | E5E7EB | 1E3A5F | E11D48
helix | D4F27A | FFFFFF | FFFFFF | 000000 | 6B7280 | F5F5F5 | D4F27A | 000000 | E5E5E5 | D4F27A | D4F27A
electro | FF6A00 | 1A1A1A | 0E0E0E | FFFFFF | A3A3A3 | 161616 | 0E0E0E | FFFFFF | 2A2A2A | 0E0E0E | FF6A00
maximize | 1D4ED8 | FFFFFF | F5F7FB | 0F172A | 64748B | E8EEF9 | 1E3A8A | FFFFFF | E2E8F0 | FFFFFF | 1D4ED8
stride | 4A2F1F | FFFFFF | F7F1E8 | 2C1B12 | 7A6556 | EDE4D6 | F7F1E8 | 2C1B12 | E2D6C6 | 4A2F1F | 4A2F1F
nitec | C8F542 | FFFFFF | F4F5F7 | 111827 | 6B7280 | EEF0F4 | FFFFFF | 111827 | E5E7EB | FFFFFF | C8F542
nova | 2EE6D6 | 12141C | 07080D | F4F7FF | 9AA3B5 | 0C1020 | 05060A | 2EE6D6 | 242836 | 07080D | 2EE6D6
bolt | C8FF00 | FFFFFF | F3F3F0 | 0A0A0A | 3F3F3F | C8FF00 | 0A0A0A | C8FF00 | 0A0A0A | 0A0A0A | C8FF00
prism | 0EA5A4 | E6FFFFFF | EEF7F6 | 0B1F1E | 5B7472 | D9F3F0 | 0EA5A4 | FFFFFF | C9E5E2 | FFFFFF | 0EA5A4
pulse | FF5A5F | 1A1A1A | 111111 | FAFAFA | A8A8A8 | 181818 | FF5A5F | 111111 | 2C2C2C | 111111 | FF5A5F
orbit | 0047FF | FFFFFF | F7F8FC | 0B1220 | 667085 | E8EEFF | 0B1220 | FFFFFF | E4E7EC | FFFFFF | 0047FF
nexus | 3B82F6 | 161B22 | 0D1117 | F0F6FC | 8B949E | 21262D | 010409 | F0F6FC | 30363D | 010409 | 3B82F6
academy | 4F46E5 | FFFFFF | F8FAFC | 0F172A | 64748B | EEF2FF | 4F46E5 | FFFFFF | E2E8F0 | 4F46E5 | 4F46E5
archive | 1E3A5F | FFFCF8 | F4F1EA | 1C2834 | 5C6B7A | E8E2D8 | 1E3A5F | F4F1EA | D9D0C4 | 1E3A5F | 1E3A5F
independance | 0A5C34 | FFFFFF | FAFAF8 | 1C1C1A | 5C5C56 | EEECE6 | 0A5C34 | FFFFFF | E2E0DA | 0A5C34 | C8102E
lumen | 1A73E8 | FFFFFF | FFFFFF | 202124 | 5F6368 | F8F9FA | FFFFFF | 202124 | DADCE0 | FFFFFF | 1A73E8
)";
// id | name | tagline | header | hero | card | default accent
const char* const kLooks = R"(
aurora | Aurora | Lumineux & minimaliste | minimal | soft | card | #0B8E36
boutique | Boutique | Élégant & éditorial | editorial | editorial | frame | #1A1A1A
marche | Marché | Vibrant & gourmand | classic | blocks | pill | #FFE066
studio | Studio | Sombre & créatif | dark | fullDark | dark | #FE5F00
bazaar | Bazaar | Catalogue dense & efficace | minimal | banner | dense | #1D4ED8
velours | Velours | Luxe & raffiné | luxe | hero | luxe | #C9A063
prestige | Prestige | Mode premium & éditorial | editorial | editorial | frame | #1B2A4A
impulse | Impulse | Promotions & forte conversion | classic | blocks | pill | #C41230
craft | Craft | Artisanal & fait main | classic | soft | card | #8B5E3C
sense | Sense | Bien-être & douceur | centered | soft | pill | #5B8A72
pebble | Pebble | Storytelling mode & mise en page fluide | centered | soft | frame | #1A1A1A
export | Export | Marketplace B2B & catalogue dense | marketplace | marketplace | dense | #FF6600
fleuriste | Fleuriste | Fleurs & compositions florales | centered | soft | pill | #B85C7A
fiore | Fióre | Fleuriste premium & épuré | fiore | fiore | minimal | #1A1A1A
bloom | Bloom | Fleuriste contemporain | bloom | bloom | card | #2F5D50
petal | Petal | Atelier floral romantique | petal | petal | frame | #7A3042
cosmika | Cosmika | Beauté & cosmétiques épurés | cosmika | cosmika | card | #1A1A1A
discover | Discover | Mobilier & déco moderne | discover | discover | card | #FFB84D
cafe | Café | Café, boissons & pâtisseries | classic | editorial | card | #8B5E3C
mode | Mode | Boutique de mode élégante | luxe | editorial | frame | #7A2945
trail | Trail | Outdoor & mode épurée | trail | trail | card | #1A2E22
hyper | Hyper | Mobilier & marketplace moderne | hyper | hyper | card | #E11D48
helix | Helix | Chaussures & sport moderne | helix | helix | card | #D4F27A
electro | Electro | Électronique & high-tech sombre | electro | electro | dark | #FF6A00
maximize | Maximize | Marketplace mobile-first performante | maximize | maximize | card | #1D4ED8
stride | Stride | Sneakers lifestyle — crème & brun | helix | helix | card | #4A2F1F
nitec | Nitec | High-tech clair — blanc & lime | maximize | maximize | card | #C8F542
nova | Nova | Cosmos sombre & teal électrique | nova | nova | dark | #2EE6D6
bolt | Bolt | Néo-brutaliste lime & noir | bolt | bolt | frame | #C8FF00
prism | Prism | Verre dépoli & gradients menthe | prism | prism | card | #0EA5A4
pulse | Pulse | Charcoal mat & corail vibrant | pulse | pulse | dark | #FF5A5F
orbit | Orbit | Blanc spatial & cobalt orbital | orbit | orbit | card | #0047FF
nexus | Nexus | Tech & produits digitaux | nexus | nexus | dark | #3B82F6
academy | Academy | Formations & apprentissage | academy | academy | card | #4F46E5
archive | Archive | Ebooks & bibliothèque numérique | archive | archive | frame | #1E3A5F
independance | Indépendance | Mode & accessoires — 2 octobre 1958 | independance | independance | card | #C8102E
lumen | Lumen | Du rayon à la confirmation de commande | lumen | lumen | minimal | #1A73E8
)";

// Names by enum number: the position of a name must equal the value of the header variant it
// stands for, since the tests turn a variant into its name by indexing here. "classic" is 0 and
// "minimal" is 1. A variant inserted in the middle of the enum needs its name at the same place in
// this list.
const QStringList kHeaders{"classic", "minimal", "editorial", "dark", "centered", "luxe", "marketplace", "fiore", "bloom",
                           "petal", "cosmika", "discover", "trail", "hyper", "helix", "electro", "maximize", "nova", "bolt",
                           "prism", "pulse", "orbit", "nexus", "academy", "archive", "independance", "lumen"};
// The same scheme for the hero variants. From "marketplace", at 6, the names match those of the
// headers, but the first six differ: "editorial" is 1 here and 2 there, so the two lists cannot
// stand in for each other.
const QStringList kHeroes{"soft", "editorial", "blocks", "fullDark", "banner", "hero", "marketplace", "fiore", "bloom",
                          "petal", "cosmika", "discover", "trail", "hyper", "helix", "electro", "maximize", "nova", "bolt",
                          "prism", "pulse", "orbit", "nexus", "academy", "archive", "independance", "lumen"};
// Card variants by number, from "card" at 0 to "minimal" at 6.
const QStringList kCards{"card", "frame", "pill", "dark", "dense", "luxe", "minimal"};

// Turns one of the tables above into rows of trimmed cells. Cell 0 is the style's id, and the
// tests address the others by position, so adding or moving a column means changing the indexes
// that read it.
QList<QStringList> styleRows(const char* table) {
    QList<QStringList> rows;
    // The raw strings open and close with a newline; skipping empty parts keeps these from
    // becoming rows and spoiling the count of 37.
    for (const QString& line : QString::fromUtf8(table).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList cells;
        // Empty cells are kept here, so a blank one does not shift those after it.
        for (const QString& c : line.split(u'|')) cells << c.trimmed();
        rows << cells;
    }
    return rows;
}

// Writes a colour the way the palette table does: six upper-case hex digits, with two more for
// alpha in front when it is not opaque. Prism's translucent surface gives "E6FFFFFF", while plain
// white gives "FFFFFF".
QString argbOf(const QColor& c) {
    // The mask drops the alpha byte that rgb() carries, and the zero padding keeps leading zeros,
    // so 0x0B8E36 becomes "0B8E36" and not "B8E36".
    const QString rgb = QStringLiteral("%1").arg(c.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    return c.alpha() == 255 ? rgb : QStringLiteral("%1").arg(c.alpha(), 2, 16, QLatin1Char('0')).toUpper() + rgb;
}

// Only the exact word "yes" is true; any other cell reads as false.
bool yes(const QString& cell) { return cell == QStringLiteral("yes"); }

// Finds a style by its id and not by its row, so the palette table is not tied to the catalogue's
// order.
const StorefrontStyleSpec& specOf(const QString& id) {
    // A non-fatal check, since gtest's ASSERT macros need a function that returns void.
    const int i = SiteWebBoutiqueKeys::themeStyles.indexOf(id);
    EXPECT_GE(i, 0) << id.toStdString();
    // The position in themeStyles is used as the enum value; FollowsTheThemeIdsInOrder checks that
    // the two agree.
    return StorefrontStyleSpec::forStyle(StorefrontStyle(i));
}

}  // namespace

// The other tests lean on this one: it ties together the enum value, the position in the catalogue
// and the position in themeStyles. A style added to one of them has to go in at the same place in
// the others.
TEST(StorefrontStyleCatalogue, FollowsTheThemeIdsInOrder) {
    const auto& all = StorefrontStyleSpec::catalogue();
    // Both sizes are fatal checks because the loop indexes the two lists with one counter.
    ASSERT_EQ(all.size(), 37);
    ASSERT_EQ(SiteWebBoutiqueKeys::themeStyles.size(), 37);
    for (int i = 0; i < all.size(); ++i) {
        // The catalogue is read by position, so a row out of place would hand one style the look
        // of another.
        EXPECT_EQ(int(all[i].style), i);
        EXPECT_EQ(all[i].id(), SiteWebBoutiqueKeys::themeStyles[i]);
        // The id is also reachable from the enum alone and must agree with the id that the
        // catalogue entry gives.
        EXPECT_EQ(StorefrontStyles::id(StorefrontStyle(i)), SiteWebBoutiqueKeys::themeStyles[i]);
    }
    // "export" is a C++ keyword, so the enum value carries an underscore that must not reach the
    // id.
    EXPECT_EQ(StorefrontStyles::id(StorefrontStyle::export_), "export");
}

// Reads kStructure against the catalogue row by row, so here the table has to be in catalogue
// order, unlike the palette.
TEST(StorefrontStyleCatalogue, EveryStructureColumn) {
    const auto rows = styleRows(kStructure);
    // Stops before the loop if a line is lost or added, so that every index into the catalogue
    // stays within its 37 entries.
    ASSERT_EQ(rows.size(), 37);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        // Puts the style's id into each failure message, as one loop covers all the styles.
        SCOPED_TRACE(r[0].toStdString());
        const StorefrontStyleSpec& s = StorefrontStyleSpec::catalogue()[i];
        // Checked first: if the rows have slipped against the catalogue, this shows it before the
        // column failures that follow from it.
        EXPECT_EQ(s.id(), r[0]);
        EXPECT_EQ(s.label, r[1]);
        EXPECT_EQ(s.tagline, r[2]);
        // value() gives an empty string for a number beyond the list, so a variant with no name
        // here fails the comparison instead of reading out of bounds.
        EXPECT_EQ(kHeaders.value(int(s.headerVariant)), r[3]);
        // Several styles may share a variant: stride uses the helix header and hero, and nitec
        // those of maximize.
        EXPECT_EQ(kHeroes.value(int(s.heroVariant)), r[4]);
        EXPECT_EQ(kCards.value(int(s.cardVariant)), r[5]);
        EXPECT_EQ(s.flag1, yes(r[6]));
        EXPECT_EQ(s.flag2, yes(r[7]));
        // The radii in the table are whole numbers, which a double holds exactly, so plain
        // equality is enough.
        EXPECT_EQ(s.cardRadius, r[8].toDouble());
        EXPECT_EQ(s.heroRadius, r[9].toDouble());
        EXPECT_EQ(s.isDense, yes(r[10]));
        EXPECT_EQ(s.isDark, yes(r[11]));
    }
}

// Compares all eleven colours of each style, including the alpha of those that are not opaque.
TEST(StorefrontStyleCatalogue, EveryPaletteColour) {
    const auto rows = styleRows(kPalette);
    ASSERT_EQ(rows.size(), 37);
    for (const QStringList& r : rows) {
        SCOPED_TRACE(r[0].toStdString());
        // Looked up by id, so a palette row may move without breaking the test.
        const StorefrontStyleSpec& s = specOf(r[0]);
        // The order follows the table's columns from primary to default accent. Two entries
        // swapped here would compare each colour with its neighbour's cell.
        const QList<QColor> colours{s.primary,     s.surface,        s.background, s.textColor,        s.mutedText,    s.softSurface,
                                    s.bandBackground, s.bandText,    s.borderColor, s.headerBackground, s.defaultAccent};
        // Colour c stands in cell c + 1, because cell 0 is the id: the primary colour, c = 0, is
        // in r[1]. The printed column number counts the same way.
        for (int c = 0; c < colours.size(); ++c) EXPECT_EQ(argbOf(colours[c]), r[c + 1]) << "column " << c + 1;
        // The preview has no column of its own: it must repeat the page background, so the two are
        // changed together.
        EXPECT_EQ(s.previewBackground, s.background);
        // No picture exists for any style here: every card draws its schematic.
        EXPECT_TRUE(s.previewImageUrl.isEmpty());
    }
}

// The looks table repeats the names and variants of kStructure and adds the accent, so a new label
// or variant has to be entered in both. The accent stands in the palette's last column as well,
// which makes three tables that must agree.
TEST(StorefrontStyleCatalogue, NamesVariantsAndAccentsAgreeWithTheLooksTable) {
    const auto rows = styleRows(kLooks);
    ASSERT_EQ(rows.size(), 37);
    // Rows are matched by position again, so this table too follows the catalogue's order.
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        SCOPED_TRACE(r[0].toStdString());
        const StorefrontStyleSpec& s = StorefrontStyleSpec::catalogue()[i];
        EXPECT_EQ(s.id(), r[0]);
        EXPECT_EQ(s.label, r[1]);
        EXPECT_EQ(s.tagline, r[2]);
        EXPECT_EQ(kHeaders.value(int(s.headerVariant)), r[3]);
        EXPECT_EQ(kHeroes.value(int(s.heroVariant)), r[4]);
        EXPECT_EQ(kCards.value(int(s.cardVariant)), r[5]);
        // The accents carry a hash here and none in the palette, hence the prefix. Six digits
        // after it also mean that an accent is opaque, since argbOf would otherwise write eight.
        // The accent need not be the primary colour: marche has FFE066 beside a primary of EE4D2D.
        EXPECT_EQ(QStringLiteral("#") + argbOf(s.defaultAccent), r[6]);
    }
}

// An id that cannot be matched gives aurora and not an error, so a stored value that is empty or
// unknown still yields a style to draw.
TEST(StorefrontStyleIds, FromIdTrimsLowerCasesAndFallsBackToAurora) {
    // Trimming covers the newline after "lumen" as well as spaces, and "   " becomes empty and
    // falls back. "EXPORT" shows that the lower-cased id finds export_, whose enum name differs
    // from its id.
    const struct {
        const char* text;
        StorefrontStyle style;
    } cases[] = {{" Velours ", StorefrontStyle::velours}, {"", StorefrontStyle::aurora},    {"nope", StorefrontStyle::aurora},
                 {"EXPORT", StorefrontStyle::export_},  {"lumen\n", StorefrontStyle::lumen}, {"   ", StorefrontStyle::aurora}};
    for (const auto& c : cases) EXPECT_EQ(StorefrontStyles::fromId(QString::fromUtf8(c.text)), c.style) << c.text;
}

// Guards the shorter selection of styles in three steps: its size, its order, and then its exact
// members.
TEST(StorefrontStyleIds, TwentyOneFeaturedInCatalogueOrder) {
    const auto& featured = StorefrontStyles::featured();
    ASSERT_EQ(featured.size(), 21);
    // Strictly rising enum values prove two things at once: the selection keeps the catalogue's
    // order, and no style appears twice.
    for (int i = 1; i < featured.size(); ++i) EXPECT_LT(int(featured[i - 1]), int(featured[i]));
    QStringList ids;
    for (StorefrontStyle s : featured) ids << StorefrontStyles::id(s);
    // The whole list in one string, so a change to the selection shows as a readable difference;
    // it must be edited here along with the code.
    EXPECT_EQ(ids.join(u','), "aurora,boutique,bloom,cosmika,mode,hyper,helix,electro,maximize,stride,nitec,nova,bolt,prism,"
                             "pulse,orbit,nexus,academy,archive,independance,lumen");
}

// Covers two separate answers about a style: the page background of its modern tokens, and whether
// it counts as modern at all.
TEST(StorefrontStyleIds, ModernTokens) {
    // The five modern styles expect the same background as their palette row, such as 07080D for
    // nova. aurora and nexus are not modern, yet of() still answers for them, with orbit's F7F8FC
    // and not their own FAFAFA and 0D1117. The background alone therefore does not tell whether a
    // style is modern.
    const struct {
        StorefrontStyle style;
        QRgb background;
        bool modern;
    } cases[] = {{StorefrontStyle::nova, 0x07080D, true},   {StorefrontStyle::bolt, 0xF3F3F0, true},
                 {StorefrontStyle::prism, 0xEEF7F6, true},  {StorefrontStyle::pulse, 0x111111, true},
                 {StorefrontStyle::orbit, 0xF7F8FC, true},  {StorefrontStyle::aurora, 0xF7F8FC, false},
                 {StorefrontStyle::nexus, 0xF7F8FC, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(StorefrontStyles::id(c.style).toStdString());
        // fromRgb ignores the alpha byte and makes an opaque colour, which is why the table can
        // give plain six-digit values.
        EXPECT_EQ(ModernUiTokens::of(c.style).pageBackground, QColor::fromRgb(c.background));
        // Asked separately from the tokens, since orbit and aurora share a background but differ
        // here.
        EXPECT_EQ(isModernStorefrontStyle(c.style), c.modern);
    }
}
