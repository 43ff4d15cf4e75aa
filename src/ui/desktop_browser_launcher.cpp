/*
 * Passes the URL to Qt's desktop services and returns their success flag.
 */
#include "ui/desktop_browser_launcher.h"

#include <QDesktopServices>

bool DesktopBrowserLauncher::open(const QUrl& url) { return QDesktopServices::openUrl(url); }
