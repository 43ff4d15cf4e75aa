#pragma once

#include "shell/screens_face.h"
#include "suppliers/supplier_sources.h"

class InternetProbe;
class FilePicker;
class Navigator;
class ToastCenter;
namespace platform {
class BrowserLauncher;
class FileStorage;
class HttpClient;
}  // namespace platform

// What the supplier screens are handed beyond the purchasing services' sources, each outliving
// them: the file storage of the receipts (none: receipts are not kept), the network and the
// browser their viewer reads and opens through, the forms' connection probe, the toasts, the
// navigator the delivery form opens on and the picker the receipts are chosen in.
struct SupplierScreenSources {
    SupplierSources sources;
    platform::FileStorage* files = nullptr;
    platform::HttpClient& http;
    platform::BrowserLauncher* browser = nullptr;
    InternetProbe& internet;
    ToastCenter& toasts;
    Navigator& nav;
    FilePicker& picker;
};

// The supplier screens: the drawer's "Fournisseurs", a supplier's page, the delivery and payment
// forms.
ScreensFace suppliersScreens(SupplierScreenSources s);
