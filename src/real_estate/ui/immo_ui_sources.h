#pragma once

#include "real_estate/real_estate_sources.h"

#include <functional>

class Boutique;
class FilePicker;
class ProduitImageLoader;
class ShopSettingsService;
class ToastCenter;
struct SessionServices;
namespace pdf {
class PrintService;
}
namespace platform {
class FileStorage;
class HttpClient;
class KeyValueStore;
}  // namespace platform

// What the real-estate screens are given by the wiring; each outlives the routes.
struct ImmoUiSources {
    ImmoSources immo;
    platform::KeyValueStore& store;  // the view modes, the invoice's printing preferences
    platform::FileStorage* files;    // none: no photo or document can be sent
    ProduitImageLoader& images;
    FilePicker& picker;
    ToastCenter& toasts;
    // The outside addresses: documents stored elsewhere.
    platform::HttpClient& http;
    // The share service: CSV exports, personal data, downloaded invoices.
    pdf::PrintService& share;
    // The session's back-end requests: the SMS reminders; none: no reminder is sent.
    const SessionServices* sms = nullptr;
    // The session's listeners on the user's and the shop's documents; none in a test.
    std::function<void(const Boutique&)> listen = {};
    // The shop settings' one writer: the invoice's signatory, stamp and footer; none: the
    // real-estate invoice settings do not open.
    ShopSettingsService* shopSettings = nullptr;
};
