#pragma once

#include "docdb/database.h"
#include "meta/ui/meta_ui_sources.h"

#include <functional>

class Boutique;
class CallableFunctions;
class FilePicker;
class MiseEnLigneProgressService;
class SocialServices;
class Produit;
class ProduitImageLoader;
class SessionUserSource;
class ShopSettingsService;
class StorefrontDomainService;
class ToastCenter;
class QWidget;
class WriteGuardService;
namespace platform {
class Clipboard;
class Clock;
class DeploymentSettings;
class FileStorage;
class KeyValueStore;
}  // namespace platform

// What the storefront's pages are built from: the application's pieces.
struct StorefrontUiSources {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;
    const platform::DeploymentSettings& settings;
    ToastCenter& toasts;
    ProduitImageLoader& images;
    platform::FileStorage* files;  // none in a world that set no file storage
    FilePicker& picker;
    CallableFunctions& callable;
    // The one writer of a shop's settings, made by the shop settings' routes; none leaves the
    // settings pages unregistered.
    ShopSettingsService* shopSettings = nullptr;
    // Opens the share panel of a product over host; empty: the product tiles offer no share.
    std::function<void(const Boutique& shop, const Produit& product, QWidget* host)> shareProduct;
    // The custom domains' service and the clipboard their records are copied to; without
    // either the settings pages only tell where a domain is set.
    StorefrontDomainService* domains = nullptr;
    platform::Clipboard* clipboard = nullptr;
    // The sharing and Meta services the storefront hub and the go-live wizard share through,
    // and where the wizard stopped; without them "ma_vitrine" is not registered.
    SocialServices* social = nullptr;
    const MetaUiSources* meta = nullptr;
    MiseEnLigneProgressService* miseEnLigne = nullptr;
};

// The storefront's pages under their routes.
void registerStorefrontRoutes(StorefrontUiSources sources);
