#pragma once

#include <QString>

class QScrollArea;
class QWidget;

// A table wider than a narrow window: its header over its rows in one card at least minWidth
// wide, scrolled sideways while the rows scroll on their own.
namespace WideTableCard {
QScrollArea* wrap(QWidget* header, QWidget* rows, int minWidth, const QString& objectName);
}  // namespace WideTableCard
