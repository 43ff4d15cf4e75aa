#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

// The one look of the application: palette, typefaces and the application style sheet.
// Widgets pick their variant through the dynamic property "look" (see theme.cpp).
namespace Theme {

// Palette
inline const QColor brand{0x0B, 0x8E, 0x36};        // actions, selection, icons
inline const QColor brandDark{0x0D, 0x4A, 0x38};    // end of the brand gradient
inline const QColor darkText{0x1A, 0x1A, 0x2E};     // values and headings
inline const QColor slate{0x64, 0x74, 0x8B};        // secondary text
inline const QColor border{0xE2, 0xE8, 0xF0};       // light borders
inline const QColor paleField{0xF0, 0xF4, 0xF8};    // field and sheet-body background
inline const QColor pageBackground{0xF5, 0xF7, 0xFA};
inline const QColor errorRed{0xF4, 0x43, 0x36};     // error toast, cancel buttons
inline const QColor successGreen{0x4C, 0xAF, 0x50}; // success toast
inline const QColor softRed{0xEF, 0x53, 0x50};      // expired, disabled reasons
inline const QColor orange{0xF5, 0x7C, 0x00};
inline const QColor deepOrange{0xE6, 0x4A, 0x19};  // closing the cash register
inline const QColor grey{0x9E, 0x9E, 0x9E};
inline const QColor greyLight{0xBD, 0xBD, 0xBD};
inline const QColor closeGrey{0x75, 0x75, 0x75};
inline const QColor nearBlack{0x1D, 0x1D, 0x1B};
inline const QColor mutedText{0x94, 0xA3, 0xB8};     // footers, hints
inline const QColor slateDark{0x47, 0x55, 0x69};     // dialog body text
inline const QColor warningText{0x8A, 0x4B, 0x00};   // text on the warning band
inline const QColor pressedField{0xEE, 0xF2, 0xF6};  // a pale button held down
inline const QColor divider{0xF1, 0xF5, 0xF9};       // rows of a list
inline const QColor stackBackdrop{0xD3, 0xD3, 0xD1}; // behind the page stack

// The colour at a share of its opacity (0..1).
QColor alpha(const QColor& c, double opacity);
// "rgba(r,g,b,a)" for style sheets.
QString css(const QColor& c);
// A style sheet with the palette's names ("@brand", "@slate", ...) replaced by their colours, so
// screens never type the palette again. An unknown name is left as it is.
QString sheet(QString styleSheet);

// The typeface family in use: "Nunito" once loaded, else the system sans-serif.
QString family();
bool nunitoLoaded();
// Material icon font family, empty when the font is missing.
QString iconFamily();
// A text font of the given pixel size and CSS-like weight (400, 500, 600, 700, 800).
QFont font(int pixelSize, int weight = 400);

// Loads the fonts (beside the binary, the git-ignored third_party folder, the Debian icon
// font) and installs the palette and style sheet. Safe to call more than once.
void install(QApplication& app);
QString styleSheet();

// Sets a style variant on a widget and re-polishes it.
void setLook(QWidget* w, const char* look);

}  // namespace Theme
