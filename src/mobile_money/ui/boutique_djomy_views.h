#pragma once

#include "mobile_money/djomy_status_group.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class BoutiqueDjomyRowDelegate;
class QListView;
class QPushButton;
class QWidget;

// What the payments and payouts screens share: the filter chips, the error view, the
// statistics tile and the list over the rows model with its table header.
namespace BoutiqueDjomyViews {

QWidget* filterChips(const std::optional<DjomyStatusGroup>& selected, std::function<void(std::optional<DjomyStatusGroup>)> onSelected);
// The error text centred over a filled refresh button.
QWidget* errorView(const QString& text, std::function<void()> onRefresh, QPushButton** refreshOut = nullptr);
QWidget* statTile(const QString& label, const QString& amount, const QString& count, const QColor& color);
QWidget* emptyCard(const QString& text);
// The header of the table over the delegate's columns.
QWidget* tableHeader(const QStringList& labels, const QList<int>& flexes, int rightAligned);
// A list sized to all its rows, for a page that scrolls as a whole.
QListView* rowsList(const QString& name, BoutiqueDjomyRowDelegate* delegate);
void fitHeight(QListView* list);

}  // namespace BoutiqueDjomyViews
