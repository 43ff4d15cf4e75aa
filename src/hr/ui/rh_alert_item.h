#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

// The tile of one HR alert: a warning icon and the priority's pill (its text as stored) in the
// priority's colour, the title in bold over the message of at most two lines.
namespace RhAlertItem {

// Red for "high", orange for "medium", blue-grey for anything else.
QColor priorityColor(const QString& priority);
QWidget* make(const QString& title, const QString& message, const QString& priority, std::function<void()> onTap);

}  // namespace RhAlertItem
