#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;

// Glyphs of the Material icon font by name, so screens never hold raw code points.
namespace Icons {

// The glyph of a name ("search", "add", ...); an unknown name gives a blank.
QString glyph(const QString& name);
bool has(const QString& name);
// An icon drawn from the font, for buttons and actions.
QIcon icon(const QString& name, const QColor& color, int size = 24);
// Puts the glyph after the button's text instead of its icon, kept apart from the text by the
// theme's small spacing (a button's own gap lets the two touch).
void setTrailingIcon(QPushButton* button, const QString& name, const QColor& color, int size);
// The glyph before the text, kept apart from it by the theme's small spacing.
void setLeadingIcon(QPushButton* button, const QString& name, const QColor& color, int size);
// A label showing the glyph.
QLabel* label(const QString& name, const QColor& color, int size, QWidget* parent = nullptr);

}  // namespace Icons
