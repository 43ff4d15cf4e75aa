#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

// One entry of a module dashboard's menu (HR, real estate): texts already translated, the icon
// in its accent colour, what a tap does, and an optional count drawn as a red pill.
struct RhModuleMenuItem {
    QString title;
    QString subtitle;
    QString icon;
    QColor color;
    std::function<void()> onTap;
    std::optional<int> badge;  // none, or 0 and less: no pill

    bool showsBadge() const { return badge && *badge > 0; }
    // The pill's text: the number up to 99, "99+" from 100 on.
    static QString badgeText(int count) { return count >= 100 ? QStringLiteral("99+") : QString::number(count); }
};
