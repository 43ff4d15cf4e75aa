#pragma once

#include "docdb/database.h"

class CallableFunctions;
class MetaServices;
class ProduitImageLoader;
class SessionUserSource;
class SocialAnalyticsService;
class SocialCommerceSettingsService;
class SocialPresenceService;
class SocialShareService;
class ToastCenter;
namespace platform {
class BrowserLauncher;
class Clipboard;
class Clock;
}  // namespace platform

// What the Meta screens are built from: the application's pieces, its Meta services and the
// sharing services they read the shop's connection through.
struct MetaUiSources {
    docdb::Database db;
    platform::Clock& clock;
    const SessionUserSource& session;
    ToastCenter& toasts;
    ProduitImageLoader& images;
    platform::BrowserLauncher& browser;
    platform::Clipboard& clipboard;
    CallableFunctions& callable;
    MetaServices& meta;
    SocialCommerceSettingsService& settings;
    SocialPresenceService& presence;
    SocialAnalyticsService& analytics;
    // The share sheet of texts (a carousel's caption); none: no caption is shared.
    SocialShareService* share = nullptr;
};
