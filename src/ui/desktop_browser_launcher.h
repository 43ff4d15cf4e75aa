#pragma once

#include "platform/browser_launcher.h"

// The desktop's URL opener (its default browser for web addresses).
class DesktopBrowserLauncher : public platform::BrowserLauncher {
public:
    bool open(const QUrl& url) override;
};
