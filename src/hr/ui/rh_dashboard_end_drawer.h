#pragma once

#include "hr/ui/rh_module_menu_item.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

// A module dashboard's menu at the end edge: a header on the brand gradient (the title, the
// translation of "hr_modules" when none, and the subtitle), the entries with their badges or
// "permission_denied" when there are none, and a close row. A tap on an entry closes the
// drawer first, then runs the entry.
class RhDashboardEndDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int drawerWidth = 300;

    RhDashboardEndDrawer(QString subtitle, std::vector<RhModuleMenuItem> items, std::optional<QString> title = std::nullopt,
                         QWidget* parent = nullptr);

    // Opens one over the host (a dark scrim; a tap on it or Escape closes it), at the host's
    // right edge and full height. Closing deletes the overlay and the drawer.
    static RhDashboardEndDrawer* openOver(QWidget* host, QString subtitle, std::vector<RhModuleMenuItem> items,
                                          std::optional<QString> title = std::nullopt);
    // The drawer open over the host, none when closed.
    static RhDashboardEndDrawer* openOn(const QWidget* host);

    // Runs the entry's tap as a person would: the drawer closes first.
    void activate(int index);
    const std::vector<RhModuleMenuItem>& items() const { return items_; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<RhModuleMenuItem> items_;
};
