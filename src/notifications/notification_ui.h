#pragma once

#include <QString>

class Navigator;

// What the notifications need of the screens: the toasts and the way to other pages. The
// application installs its window's; tests a recorder.
class NotificationUi {
public:
    virtual ~NotificationUi() = default;
    // Whether a window is there to show a toast on.
    virtual bool hasScreen() const = 0;
    virtual void success(const QString& message, const QString& title) = 0;
    virtual void error(const QString& message, const QString& title) = 0;
    // Null without a window.
    virtual Navigator* navigator() = 0;
};
