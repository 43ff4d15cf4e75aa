#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QLabel;

// Glyphs of the Material icon font by name, so screens never hold raw code points.
namespace Icons {

// The glyph of a name ("search", "add", ...); an unknown name gives a blank.
QString glyph(const QString& name);
bool has(const QString& name);
// An icon drawn from the font, for buttons and actions.
QIcon icon(const QString& name, const QColor& color, int size = 24);
// A label showing the glyph.
QLabel* label(const QString& name, const QColor& color, int size, QWidget* parent = nullptr);

}  // namespace Icons
