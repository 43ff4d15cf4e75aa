/*
 * Creates and owns the social area's services in order of dependence: the clipboard before the
 * share sheet, the settings before presence, presence and analytics before sharing, and presence
 * before the two services that print.
 */
#include "social/ui/social_services.h"

#include "foundation/app_translations.h"
#include "social/social_analytics_service.h"
#include "social/social_commerce_settings_service.h"
#include "social/social_pdf_services.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"
#include "social/ui/desktop_share_seams.h"
#include "social/ui/qt_clipboard.h"
#include "ui/desktop_browser_launcher.h"
#include "ui/toast_layer.h"

#include <QPointer>

// Members are initialised in the order the class declares them, not the order written here. The
// declarations must therefore keep clipboard_ before sheet_ and settings_ before presence_, which
// dereference them.
SocialServices::SocialServices(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& store, platform::Clock& clock,
                               const platform::DeploymentSettings& settings, CallableFunctions& callable, ToastCenter& toasts,
                               pdf::PrintService& print)
    : clipboard_(std::make_unique<QtClipboard>()), sheet_(std::make_unique<DesktopShareSheet>(*clipboard_)),
      saveDialog_(std::make_unique<DesktopSaveFileDialog>()), browser_(std::make_unique<DesktopBrowserLauncher>()),
      settings_(std::make_unique<SocialCommerceSettingsService>(db, guard, callable)),
      presence_(std::make_unique<SocialPresenceService>(db, guard, store, clock, settings, *settings_)),
      analytics_(std::make_unique<SocialAnalyticsService>(db, guard, clock)) {
    QPointer<ToastCenter> center(&toasts);
    share_ = std::make_unique<SocialShareService>(*presence_, *analytics_, *sheet_, *clipboard_, *browser_, settings,
                                                  [center](const QString& message, const QString& title) {
                                                      // The message arrives first and the title second, so
                                                      // they change places for show(). Both are shown as
                                                      // they come, without a translation lookup here.
                                                      if (center) center->show(ToastCenter::Kind::Success, title, message);
                                                  });
    catalogue_ = std::make_unique<SocialCatalogExportService>(*presence_, print);
    cards_ = std::make_unique<SocialProductCardService>(*presence_, print);
}

// Defined where the service headers are included, since a unique_ptr needs the complete type to
// delete its object.
SocialServices::~SocialServices() = default;
