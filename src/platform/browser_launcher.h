#pragma once

#include <QUrl>

namespace platform {

// Opens an address in the desktop's default browser; tests record what was asked.
class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;
    // False when the desktop reports that it did not open it.
    virtual bool open(const QUrl& url) = 0;
};

}  // namespace platform
