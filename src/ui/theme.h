#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "ui/theme_tokens.h"

class QApplication;
class QWidget;

// The one look of the application: palette, typefaces and the application style sheet, all
// built from the active token set. Widgets pick a piece's look through the dynamic property
// "look" and a text colour through "tone" (see theme_sheet.cpp); screens set neither by hand
// but through setLook, setTone and setText below.
namespace Theme {

// Palette: the active token set's colours under the names screens use (see theme_tokens.h).
inline const QColor& brand = detail::active.brand;
inline const QColor& brandDark = detail::active.brandDark;
inline const QColor& darkText = detail::active.darkText;
inline const QColor& slate = detail::active.slate;
inline const QColor& border = detail::active.border;
inline const QColor& paleField = detail::active.paleField;
inline const QColor& pageBackground = detail::active.pageBackground;
inline const QColor& errorRed = detail::active.errorRed;
inline const QColor& successGreen = detail::active.successGreen;
inline const QColor& softRed = detail::active.softRed;
inline const QColor& orange = detail::active.orange;
inline const QColor& deepOrange = detail::active.deepOrange;
inline const QColor& grey = detail::active.grey;
inline const QColor& greyLight = detail::active.greyLight;
inline const QColor& closeGrey = detail::active.closeGrey;
inline const QColor& nearBlack = detail::active.nearBlack;
inline const QColor& mutedText = detail::active.mutedText;
inline const QColor& slateDark = detail::active.slateDark;
inline const QColor& warningText = detail::active.warningText;
inline const QColor& pressedField = detail::active.pressedField;
inline const QColor& divider = detail::active.divider;
inline const QColor& stackBackdrop = detail::active.stackBackdrop;
inline const QColor& surface = detail::active.surface;
inline const QColor& onBrand = detail::active.onBrand;
inline const QColor& surfaceHover = detail::active.surfaceHover;
inline const QColor& info = detail::active.info;
inline const QColor& charcoal = detail::active.charcoal;
inline const QColor& mist = detail::active.mist;

// The colour at a share of its opacity (0..1).
QColor alpha(const QColor& c, double opacity);
// "rgba(r,g,b,a)" for style sheets.
QString css(const QColor& c);
// A style sheet with the tokens' names replaced by their values, so screens never type the
// palette again: colours ("@brand", "@slate", "@brand/12" for brand at 12 %), radii ("@r.card"),
// spacing ("@sp.m"), type sizes ("@t.body") and weights ("@w.bold"). An unknown name is left as
// it is.
QString sheet(QString styleSheet);
// The same with a given token set.
QString sheet(QString styleSheet, const Tokens& t);

// The typeface family in use: "Nunito" once loaded, else the system sans-serif.
QString family();
bool nunitoLoaded();
// Material icon font family, empty when the font is missing.
QString iconFamily();
// A text font of the given pixel size and CSS-like weight (400, 500, 600, 700, 800).
QFont font(int pixelSize, int weight = 400);

// Loads the fonts (beside the binary, the git-ignored third_party folder, the Debian icon
// font), makes the token set the active one and installs the palette and style sheet built
// from it. Safe to call more than once.
void install(QApplication& app, const Tokens& tokens = Tokens::light());
// The application style sheet of the active set, or of a given one.
QString styleSheet();
QString styleSheet(const Tokens& t);

// Sets a piece's look on a widget ("card", "caption", "primary", ... the looks of theme_sheet.cpp;
// a button's look may add words: "primary round") and re-polishes it; an empty look takes it off.
void setLook(QWidget* w, const char* look);

// Polishes a widget again after a property its look reads ("look", "tone", "invalid", ...)
// changed; a widget not yet polished is left to its first show.
void repolish(QWidget* w);

// The text colours a label or button takes from the tokens.
enum class Tone { none, ink, slate, slateDark, muted, brand, onBrand, error, success, warning, orange, deepOrange, grey,
                  softRed, border, brandDark, info, greyLight };
// Colours a widget's text with a token colour and re-polishes it; Tone::none gives it back.
void setTone(QWidget* w, Tone tone);
// The tone whose colour in the active set is the given one, none when no token has it.
Tone toneOf(const QColor& c);
// The value of the "tone" property for a tone ("slate", "brand", ...).
const char* toneName(Tone tone);
// A label's text at a step of the type scale and a tone: the helper for a text of a given
// size where no named look fits.
void setText(QWidget* w, int size, int weight, Tone tone);
// A text colour the tokens may not have (a colour at a share, a record's colour): the tone
// when one matches, else that colour alone on the widget.
void setTextColor(QWidget* w, const QColor& c);

}  // namespace Theme
