#pragma once

// The application's wiring of routes: the list of every area's screens face (its routes, drawer
// entries and bottom-bar tabs), the shell's own last, then the session's hooks into the window.
#include "shell/selling_entry.h"

#include <memory>

struct AppContext;
class AppNotificationUi;
class BarcodeWedgeFilter;
class DesktopBrowserLauncher;
class InternetProbe;
class MiseEnLigneProgressService;
struct ShopSettingsWiring;

// What one wiring made for the routes it registered: the keyboard-wedge reader, the browser the
// catalogue pages open, the purchasing forms' connection probe, the storefront's go-live progress, the notifications' side of the window and the shop settings' services.
// The routes hold references to them: whoever wired keeps this as long as those routes may
// open (a later wiring replaces the routes, then this may go).
class SocialServices;
class MetaServices;
struct MetaUiSources;

class AppWiring {
public:
    AppWiring();
    ~AppWiring();
    AppWiring(const AppWiring&) = delete;
    AppWiring& operator=(const AppWiring&) = delete;

    // The selling entry the routes were given, for the root window to hand to every module frame.
    std::shared_ptr<SellingEntry> selling;

private:
    friend std::unique_ptr<AppWiring> registerAppRoutes(const AppContext& ctx);
    std::unique_ptr<BarcodeWedgeFilter> scanner_;
    std::unique_ptr<DesktopBrowserLauncher> browser_;
    std::unique_ptr<AppNotificationUi> notifications_;
    std::unique_ptr<ShopSettingsWiring> shopSettings_;
    std::unique_ptr<InternetProbe> internet_;
    // The go-live progress on this device, one for the storefront screens' sources.
    std::unique_ptr<MiseEnLigneProgressService> miseEnLigne_;
    // The sharing services, one set for every screen that shares the shop.
    std::unique_ptr<SocialServices> social_;
    // The Facebook and Instagram services, kept for the Meta screens.
    std::unique_ptr<MetaServices> meta_;
    std::unique_ptr<MetaUiSources> metaUi_;
};

// The context is copied into the route factories: its pieces outlive every page.
[[nodiscard]] std::unique_ptr<AppWiring> registerAppRoutes(const AppContext& ctx);
// What the purchasing forms ask before they save: the back end of the context's deployment.
std::unique_ptr<InternetProbe> backendProbeOf(const AppContext& ctx);
