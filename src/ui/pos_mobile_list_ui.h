#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The pieces of the phone list screens, shared by every list page.
namespace PosMobileListUi {

struct MenuEntry {
    QString icon;
    QString label;
    std::function<void()> onTap;
};

QColor pageBackground(bool mobile);
QWidget* listCard(QWidget* content, std::optional<QColor> borderColor = std::nullopt, std::function<void()> onTap = {},
                  bool selected = false);
QWidget* searchPanel(const QString& hint, std::function<void(const QString&)> onSearchChanged, QWidget* filterRow = nullptr);
// The collapsed filter header: the count pill and "clear_all" only with active filters.
QWidget* filterBar(int activeFilters, bool mobile, std::function<void()> onClear, std::function<void()> onTap);
QWidget* collapsibleFilters(int activeFilters, QWidget* body, bool mobile, bool expanded, std::function<void()> onClear,
                            std::function<void()> onToggle);
// Nothing (a box of size zero) for no entries, else a white overflow button opening the menu.
QWidget* appBarOverflowMenu(const QList<MenuEntry>& entries);

}  // namespace PosMobileListUi
