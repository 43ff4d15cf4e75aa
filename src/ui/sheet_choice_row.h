#pragma once

#include <QString>

#include <functional>

class Card;
class QWidget;

// One choice of an action sheet: its icon in the brand colour, the title over an optional
// subtitle (both wrapping), a chevron; a flat card with a hairline border that runs onTap.
Card* sheetChoiceRow(const QString& objectName, const QString& icon, const QString& title, const QString& subtitle,
                     std::function<void()> onTap, QWidget* parent);
