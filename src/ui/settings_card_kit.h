#pragma once

#include "ui/theme.h"

#include <QString>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// The parts of a device settings card (the kitchen display's, the customer display's): the card
// itself, its wrapped lines of plain text, and its switch rows.
namespace SettingsCardKit {

// Gives the widget the card's look and returns its column, with the card's margins and spacing.
QVBoxLayout* frame(QWidget* card);
QLabel* line(const QString& text, int size, int weight, Theme::Tone tone, QWidget* parent);
// A row added to the column: the title over its help (none when empty), the switch at the end.
QCheckBox* addSwitch(QVBoxLayout* column, QWidget* parent, const QString& name, const QString& title,
                     const QString& help = QString());

}  // namespace SettingsCardKit
