#pragma once

#include <QColor>
#include <QMargins>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The pieces both import sheets are drawn with.
namespace ImportSheetParts {

// Plain text that wraps.
QLabel* text(const QString& t, int size, int weight, const QColor& color, QWidget* parent = nullptr);
// A borderless brand-coloured button, with an icon when one is named.
QPushButton* textButton(const QString& label, const QString& name, const QString& icon = {});
// The sheet's scrolling body; body receives its layout.
QScrollArea* scrollingBody(QVBoxLayout** body, const QMargins& margins, int spacing);
// A step's column, without margins; layout receives it.
QWidget* stepColumn(QVBoxLayout** layout, int spacing);
// A framed panel of the theme's look; layout receives its column.
QWidget* panel(const QString& name, const char* look, const QMargins& margins, int spacing, QVBoxLayout** layout);
// The drop-down of a field's column: noneLabel (no column) first, then the columns; chosen
// selects one, and no choice yet shows the placeholder.
QComboBox* columnPicker(const QString& name, const QString& noneLabel, const QStringList& columns,
                        const std::optional<QString>& chosen, std::function<void(const QString& column)> onChosen);
// Back on the left, the step's forward button on the right.
QBoxLayout* stepNav(std::function<void()> onBack, QWidget* forward);

}  // namespace ImportSheetParts
