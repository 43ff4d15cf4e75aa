/*
 * Owns one object of each sharing service and desktop helper for as long as it lives, and lends
 * them out by reference. The constructor has to fill the pointers, because the accessors
 * dereference them unchecked. The text share sheet and the browser launcher are held without an
 * accessor, so callers cannot reach them from here.
 */
#pragma once

#include "docdb/database.h"

#include <memory>

class CallableFunctions;
class DesktopSaveFileDialog;
class DesktopShareSheet;
class QtClipboard;
class SocialAnalyticsService;
class SocialCatalogExportService;
class SocialCommerceSettingsService;
class SocialPresenceService;
class SocialProductCardService;
class SocialShareService;
class ToastCenter;
class WriteGuardService;
class DesktopBrowserLauncher;
namespace pdf {
class PrintService;
}  // namespace pdf
namespace platform {
class Clock;
class DeploymentSettings;
class KeyValueStore;
}  // namespace platform

// The sharing services of the application, made once by its wiring over the desktop's
// clipboard, text share sheet, save dialog and browser, and handed to the screens' sources.
class SocialServices {
public:
    SocialServices(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& store, platform::Clock& clock,
                   const platform::DeploymentSettings& settings, CallableFunctions& callable, ToastCenter& toasts,
                   pdf::PrintService& print);
    // Has no body here because the members point to classes that are only forward declared above,
    // and a unique_ptr needs the complete type to delete its object.
    ~SocialServices();

    SocialCommerceSettingsService& settings() { return *settings_; }
    SocialPresenceService& presence() { return *presence_; }
    SocialAnalyticsService& analytics() { return *analytics_; }
    SocialShareService& share() { return *share_; }
    SocialCatalogExportService& catalogue() { return *catalogue_; }
    SocialProductCardService& cards() { return *cards_; }
    QtClipboard& clipboard() { return *clipboard_; }
    DesktopSaveFileDialog& saveDialog() { return *saveDialog_; }

private:
    // Members are destroyed in reverse order, so the services below go before these four desktop
    // helpers. Keep the helpers first, so that a service can use one until its own end.
    std::unique_ptr<QtClipboard> clipboard_;
    std::unique_ptr<DesktopShareSheet> sheet_;
    std::unique_ptr<DesktopSaveFileDialog> saveDialog_;
    std::unique_ptr<DesktopBrowserLauncher> browser_;
    std::unique_ptr<SocialCommerceSettingsService> settings_;
    std::unique_ptr<SocialPresenceService> presence_;
    std::unique_ptr<SocialAnalyticsService> analytics_;
    std::unique_ptr<SocialShareService> share_;
    std::unique_ptr<SocialCatalogExportService> catalogue_;
    std::unique_ptr<SocialProductCardService> cards_;
};
