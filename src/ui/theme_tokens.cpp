/*
 * Holds a light and a dark set of look values and one active copy that the application reads.
 * useTokens copies a chosen set into it, mirrors the colours into detail::active and raises a
 * counter. tokens() returns a reference to that same copy, so its contents change under whoever
 * kept the reference across a switch. Figure colours live outside Tokens and follow the set they
 * are asked for. The page measures at the end turn a width into a band and read the active
 * spacing.
 */
#include "ui/theme_tokens.h"

#include "ui/theme_figure_colours.h"

#include "foundation/device_helpers.h"

namespace Theme {

namespace {

// The entries must follow the field order of Colors. A field left out still compiles and becomes
// an invalid QColor, so a new colour needs a value both here and in kDarkColors. truckActif
// repeats brand by value, so changing brand alone leaves it as it was.
constexpr Colors kLightColors{
    .brand{0x0B, 0x8E, 0x36},
    .brandDark{0x0D, 0x4A, 0x38},
    .brandHover{0x0A, 0x7F, 0x30},
    .brandPressed{0x08, 0x70, 0x2A},
    .brandDisabled{0x7B, 0xC4, 0x96},
    .darkText{0x1A, 0x1A, 0x2E},
    .slate{0x64, 0x74, 0x8B},
    .slateDark{0x47, 0x55, 0x69},
    .mutedText{0x94, 0xA3, 0xB8},
    .disabledText{0xA0, 0xAE, 0xC0},
    .border{0xE2, 0xE8, 0xF0},
    .divider{0xF1, 0xF5, 0xF9},
    .surface{0xFF, 0xFF, 0xFF},
    .surfaceHover{0xF8, 0xFA, 0xFC},
    .disabledField{0xFA, 0xFB, 0xFC},
    .paleField{0xF0, 0xF4, 0xF8},
    .pressedField{0xEE, 0xF2, 0xF6},
    .pageBackground{0xF5, 0xF7, 0xFA},
    .stackBackdrop{0xD3, 0xD3, 0xD1},
    .onBrand{0xFF, 0xFF, 0xFF},
    .errorRed{0xF4, 0x43, 0x36},
    .errorPressed{0xD3, 0x2F, 0x2F},
    .successGreen{0x4C, 0xAF, 0x50},
    .softRed{0xEF, 0x53, 0x50},
    .orange{0xF5, 0x7C, 0x00},
    .deepOrange{0xE6, 0x4A, 0x19},
    .warningText{0x8A, 0x4B, 0x00},
    .grey{0x9E, 0x9E, 0x9E},
    .greyLight{0xBD, 0xBD, 0xBD},
    .closeGrey{0x75, 0x75, 0x75},
    .nearBlack{0x1D, 0x1D, 0x1B},
    .tableRule{0xE8, 0xEC, 0xF0},
    .tableMoney{0x1A, 0x20, 0x2C},
    .chipFill{0xEE, 0xEE, 0xEE},
    .shade{0x00, 0x00, 0x00},
    .info{0x19, 0x76, 0xD2},
    .successText{0x36, 0x7D, 0x39},
    .chipText{0x6B, 0x72, 0x80},
    .softChipFill{0xF4, 0xF6, 0xF8},
    .black{0x00, 0x00, 0x00},
    .charcoal{0x33, 0x33, 0x33},
    .mist{0xF4, 0xF6, 0xF5},
    .amber{0xFF, 0xA0, 0x00},
    .truckActif{0x0B, 0x8E, 0x36},
    .truckEnPanne{0xF4, 0x43, 0x36},
    .truckMaintenance{0xFF, 0x98, 0x00},
    .truckHorsService{0x9E, 0x9E, 0x9E},
    .truckVendu{0x60, 0x7D, 0x8B},
    .facebook{0x18, 0x77, 0xF2},
    .instagram{0xE1, 0x30, 0x6C},
};

// Slate surfaces with light ink; the accents keep their hue, a shade brighter to hold on dark.
constexpr Colors kDarkColors{
    .brand{0x22, 0xA8, 0x4E},
    .brandDark{0x0D, 0x4A, 0x38},
    .brandHover{0x2B, 0xB8, 0x58},
    .brandPressed{0x1A, 0x8C, 0x40},
    .brandDisabled{0x2E, 0x5A, 0x3E},
    .darkText{0xE8, 0xED, 0xF3},
    .slate{0x9A, 0xA8, 0xBC},
    .slateDark{0xC3, 0xCD, 0xDA},
    .mutedText{0x7A, 0x88, 0x9C},
    .disabledText{0x5C, 0x68, 0x7A},
    .border{0x33, 0x41, 0x55},
    .divider{0x26, 0x32, 0x44},
    .surface{0x1B, 0x24, 0x33},
    .surfaceHover{0x23, 0x2E, 0x40},
    .disabledField{0x18, 0x20, 0x2D},
    .paleField{0x14, 0x1C, 0x29},
    .pressedField{0x2A, 0x36, 0x4A},
    .pageBackground{0x0F, 0x16, 0x22},
    .stackBackdrop{0x08, 0x0C, 0x14},
    .onBrand{0xFF, 0xFF, 0xFF},
    .errorRed{0xF2, 0x5C, 0x50},
    .errorPressed{0xD8, 0x45, 0x3A},
    .successGreen{0x5C, 0xC0, 0x60},
    .softRed{0xF0, 0x6A, 0x67},
    .orange{0xFF, 0x94, 0x24},
    .deepOrange{0xF0, 0x6A, 0x3A},
    .warningText{0xF5, 0xB8, 0x5A},
    .grey{0x8A, 0x8A, 0x8A},
    .greyLight{0x5E, 0x5E, 0x5E},
    .closeGrey{0xA8, 0xA8, 0xA8},
    .nearBlack{0x0A, 0x0A, 0x09},
    .tableRule{0x2C, 0x38, 0x4A},
    .tableMoney{0xEE, 0xF2, 0xF7},
    .chipFill{0x2A, 0x36, 0x4A},
    .shade{0x00, 0x00, 0x00},
    .info{0x64, 0xB5, 0xF6},
    .successText{0x8B, 0xD4, 0x8E},
    .chipText{0xA0, 0xA8, 0xB4},
    .softChipFill{0x22, 0x2C, 0x3C},
    .black{0xF0, 0xF3, 0xF7},
    .charcoal{0xD0, 0xD4, 0xDA},
    .mist{0x12, 0x1A, 0x26},
    .amber{0xFF, 0xB7, 0x4D},
    .truckActif{0x22, 0xA8, 0x4E},
    .truckEnPanne{0xF2, 0x5C, 0x50},
    .truckMaintenance{0xFF, 0xA7, 0x26},
    .truckHorsService{0x8A, 0x8A, 0x8A},
    .truckVendu{0x78, 0x90, 0x9C},
    .facebook{0x18, 0x77, 0xF2},
    .instagram{0xE1, 0x30, 0x6C},
};

// Both sets use these radii. The chip and disc values are half the size they serve, 26 / 2 = 13
// and 60 / 2 = 30, which makes the ends fully round.
constexpr Radii kRadii{.grip = 2, .hairline = 3, .tiny = 4, .item = 6, .small = 8, .control = 10, .large = 12, .card = 14, .round = 16, .sheet = 20,
                       .snug = 9, .chip = 13, .disc = 30};
constexpr Spacing kSpacing{
    .hair = 1, .xxs = 2, .xs = 4, .s = 6, .m = 8, .base = 10, .l = 12, .xl = 14, .xxl = 16, .x3 = 18, .x4 = 20, .x5 = 22, .x6 = 24};
constexpr TypeScale kType{.micro = 11, .caption = 12, .small = 13, .body = 14, .control = 15, .large = 16,
                          .lead = 17, .title = 18, .appBar = 21, .keypad = 22, .headline = 24, .display = 30,
                          .tiny = 10, .tinyCaption = 9, .heading = 19, .big = 20, .banner = 32, .poster = 64, .total = 28};
// A field's text line and its padding add up to a button's height, 26 + 9 + 9 = 44, so the two
// stand level before any border is counted.
constexpr Controls kControls{.button = 44, .tallButton = 48, .picker = 46, .textButton = 40, .fab = 56, .field = 26, .listItem = 40, .navBar = 48, .spin = 22,
                              .scrollBar = 8, .scrollHandle = 32, .comboArrowBox = 34, .arrow = 22, .fieldPadY = 9,
                              .moduleFieldPadY = 13, .moduleFieldPadX = 14, .pillPadY = 3, .badgePadX = 9, .statusPadY = 5, .countPadX = 7, .iconMargin = 5,
                              .chip = 30, .compactButton = 36, .smallButton = 38, .countBadge = 22, .dot = 18,
                              .thumbMin = 30, .tagPadX = 5, .tile = 104, .authPadY = 11};

}  // namespace

namespace detail {
// Constant-initialised, so the palette names are right even in other files' static initialisers.
constinit Colors active = kLightColors;
}  // namespace detail

const Tokens& Tokens::light() {
    static const Tokens t{kLightColors, kRadii, kSpacing, kType, kControls};
    return t;
}

// Differs from light() in colours only, so switching sets changes no measure. Its address is also
// how useTokens and figureColours recognise the dark set, a test that a copy of it does not pass.
const Tokens& Tokens::dark() {
    static const Tokens t{kDarkColors, kRadii, kSpacing, kType, kControls};
    return t;
}

namespace {
const FigureColours kLightFigure{{0x10, 0xD9, 0xF1}, {0x1B, 0x27, 0x28}, {0xCF, 0xD2, 0xD2}, {0x10, 0xB9, 0x81},
                                 {0xF5, 0x9E, 0x0B}, {0xEF, 0x44, 0x44}, {0x3B, 0x82, 0xF6}};
const FigureColours kDarkFigure{{0x3C, 0xE0, 0xF4}, {0x0E, 0x16, 0x17}, {0x3A, 0x46, 0x58}, {0x10, 0xB9, 0x81},
                                {0xF5, 0x9E, 0x0B}, {0xEF, 0x44, 0x44}, {0x3B, 0x82, 0xF6}};
// The active set is a copy, so its address cannot say which set it came from; this flag remembers
// it.
bool darkActive = false;

// A function-local static is built on first use, so code running during another file's static
// initialisation can already ask for the tokens.
Tokens& current() {
    static Tokens t = Tokens::light();
    return t;
}
int generation = 0;
}  // namespace

// Starts at 0 and goes up by one with each useTokens call, even when the same set is installed
// again.
int tokensGeneration() { return generation; }

const Tokens& tokens() { return current(); }

// Matches by address, not by contents: the dark() object itself, or the active copy while
// darkActive is set. Another Tokens object, even one holding dark colours, gets the light figures.
const FigureColours& figureColours(const Tokens& t) {
    const bool dark = &t == &Tokens::dark() || (&t == &current() && darkActive);
    return dark ? kDarkFigure : kLightFigure;
}

const FigureColours& figureColours() { return figureColours(current()); }

void useTokens(const Tokens& t) {
    // Passing tokens() back in keeps the present flag, because the active copy has an address of
    // its own.
    darkActive = &t == &Tokens::dark() || (&t == &current() && darkActive);
    current() = t;
    detail::active = t.colors;
    ++generation;
}

Band bandFor(int width) {
    switch (screenTypeForWidth(width)) {
    case ScreenType::watch: return Band::watch;
    case ScreenType::mobile: return Band::phone;
    case ScreenType::tablet: return Band::tablet;
    case ScreenType::desktop: return Band::desktop;
    }
    return Band::desktop;
}

int gutter(Band band) {
    const Spacing& s = tokens().spacing;
    switch (band) {
    case Band::watch: return s.m;
    case Band::phone: return s.l;
    case Band::tablet: return s.xxl;
    case Band::desktop: return s.x6;
    }
    return s.x6;
}

// Sides and top are chosen separately: a tablet page gets 16 at the sides and 12 above and below,
// a phone 12 and 10, a watch 8 and 10.
QMargins pagePadding(int width) {
    const Spacing& s = tokens().spacing;
    const Band band = bandFor(width);
    const int side = gutter(band);
    const int top = band == Band::desktop ? s.xxl : band == Band::tablet ? s.l : s.base;
    return QMargins(side, top, side, top);
}

}  // namespace Theme
