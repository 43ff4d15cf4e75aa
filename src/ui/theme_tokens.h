#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

// The values every look is made of: colours, corner radii, spacing and the type scale. The
// application style sheet and the palette are built from one set of them, chosen at install;
// a second set (dark) restyles the whole application without touching a screen.
namespace Theme {

struct Colors {
    QColor brand;           // actions, selection, icons
    QColor brandDark;       // end of the brand gradient
    QColor brandHover;      // a green button under the pointer
    QColor brandPressed;    // a green button held down
    QColor brandDisabled;   // a green button that cannot be pressed
    QColor darkText;        // values and headings ("ink")
    QColor slate;           // secondary text
    QColor slateDark;       // dialog body text
    QColor mutedText;       // footers, hints
    QColor disabledText;
    QColor border;          // light borders
    QColor divider;         // rows of a list
    QColor surface;         // cards, sheets, fields, dialogs
    QColor surfaceHover;    // a plain button under the pointer
    QColor disabledField;
    QColor paleField;       // field and sheet-body background
    QColor pressedField;    // a pale button held down
    QColor pageBackground;
    QColor stackBackdrop;   // behind the page stack
    QColor onBrand;         // text and icons on a filled button or band
    QColor errorRed;        // error toast, cancel buttons
    QColor errorPressed;
    QColor successGreen;    // success toast
    QColor softRed;         // expired, disabled reasons
    QColor orange;
    QColor deepOrange;      // closing the cash register
    QColor warningText;     // text on the warning band
    QColor grey;
    QColor greyLight;
    QColor closeGrey;
    QColor nearBlack;
    QColor tableRule;       // a table's lines
    QColor tableMoney;      // a table's amounts and names
    QColor chipFill;        // a borderless chip at rest
    QColor shade;           // veils and marks over a picture
    QColor info;            // printing and other neutral actions (blue)
    QColor successText;     // text on a success tint
    QColor chipText;        // a neutral chip's text
    QColor softChipFill;    // a neutral chip on a cart line, paler than chipFill
    QColor black;           // a category's name on its white button; the shade under a pointed icon
    QColor charcoal;        // the customer display's welcome
    QColor mist;            // the customer display's background
    QColor amber;           // a reserved table's tag
    // A truck's status: its list icon, label and filter chip.
    QColor truckActif;
    QColor truckEnPanne;
    QColor truckMaintenance;
    QColor truckHorsService;
    QColor truckVendu;
    // The Meta platforms' own colours: a Facebook page's marks and an Instagram account's.
    QColor facebook;
    QColor instagram;
};

// Corner radii in pixels.
struct Radii {
    int grip;      // a sheet's handle
    int hairline;  // scroll bar handles
    int tiny;      // progress bars
    int item;      // a menu's rows
    int small;     // tooltips, icon buttons, small tiles
    int control;   // buttons, fields, pills, popups
    int large;     // cards, sheet buttons
    int card;      // large cards, panels
    int round;     // floating button, filter card
    int sheet;     // a bottom sheet's top, hero cards
    int snug;      // a report figure's glyph box
    int chip;      // a 26-high chip
    int disc;      // a 60-wide round button
};

// Spacing steps in pixels, from a hairline to a page's gutter.
struct Spacing {
    int hair;  // 1: borders
    int xxs;   // 2
    int xs;    // 4
    int s;     // 6
    int m;     // 8
    int base;  // 10
    int l;     // 12
    int xl;    // 14
    int xxl;   // 16
    int x3;    // 18
    int x4;    // 20
    int x5;    // 22
    int x6;    // 24
};

// One step of the type scale: a pixel size and a CSS-like weight.
struct TextStep {
    int size;
    int weight;
};

struct TypeScale {
    int micro;     // 11: badges, table heads
    int caption;   // 12: field labels, captions
    int small;     // 13: subtitles
    int body;      // 14: running text
    int control;   // 15: buttons, fields, values
    int large;     // 16
    int lead;      // 17: sheet rows
    int title;     // 18: page and sheet titles
    int appBar;    // 21: the app bar's title
    int keypad;    // 22: a keypad's digits
    int headline;  // 24: a hero card's title
    int display;   // 30: a keypad's amount
    int tiny;      // 10: a count dot's digits
    int tinyCaption;  // 9: a tag inside a card
    int heading;   // 19: a detail sheet's number
    int big;       // 20: the phone's order buttons
    int banner;    // 32: the customer display's welcome
    int poster;    // 64: the customer display's name
    int total;     // 28: an invoice's total on its card
};

// Minimum heights of the controls, in pixels.
struct Controls {
    int button;      // a plain or filled button
    int tallButton;  // the brand's primary button, a sheet's actions
    int picker;      // a sheet's footer buttons, the phone field's country
    int textButton;  // a borderless text button
    int fab;         // the floating action button
    int field;       // a field's text line
    int listItem;    // a row of a popup list
    int navBar;      // the calendar's month bar
    int spin;        // the calendar's year box
    int scrollBar;   // a scroll bar's thickness
    int scrollHandle;
    int comboArrowBox;
    int arrow;       // a combo box's arrow, a check box's box
    int fieldPadY;   // above and below a field's text
    int moduleFieldPadY;
    int moduleFieldPadX;
    int pillPadY;    // above and below a pill's text
    int badgePadX;   // beside a count badge's digits
    int statusPadY;  // above and below a table's status pill
    int countPadX;   // beside a filter count's digits
    int iconMargin;  // around a menu icon
    int chip;        // a filter chip's height
    int compactButton;  // a quantity's stepper and value
    int smallButton;    // a primary button inside a card's header
    int countBadge;  // a round count beside a filter or a heading
    int dot;         // a count dot on an icon button or the app bar
    int thumbMin;    // a category bar's scroll thumb, at its shortest
    int tagPadX;     // beside a tag's text
    int tile;        // a payment method's tile
    int authPadY;    // above and below a sign-in field's text
};

struct Tokens {
    Colors colors;
    Radii radii;
    Spacing spacing;
    TypeScale type;
    Controls controls;

    static const Tokens& light();  // today's look
    static const Tokens& dark();
};

// The set installed (light until install picks another).
const Tokens& tokens();
// Makes a set the active one: the palette names below follow it. install() calls it.
void useTokens(const Tokens& t);
// Counts the changes of the active set, so what is built from it knows when to build again.
int tokensGeneration();

// The active set's colours; the palette names in theme.h refer into it.
namespace detail {
extern Colors active;
}

// The width classes of a page: watch below 300, phone below 600, tablet below 1100, desktop.
enum class Band { watch, phone, tablet, desktop };
Band bandFor(int width);
// The space between a page's edges and its content at a width: one place for the paddings
// that pages of every band use.
QMargins pagePadding(int width);
// The horizontal gutter of a band (left and right of pagePadding).
int gutter(Band band);

}  // namespace Theme
