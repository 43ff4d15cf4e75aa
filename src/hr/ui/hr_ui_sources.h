#pragma once

#include "hr/hr_sources.h"

#include <functional>

class Boutique;
class CallableFunctions;
class FilePicker;
class ProduitImageLoader;
class ToastCenter;
namespace platform {
class FileStorage;
class HttpClient;
class KeyValueStore;
}  // namespace platform

// What the HR screens are given by the wiring.
struct HrUiSources {
    HrSources hr;
    platform::KeyValueStore& store;
    platform::FileStorage* files;  // none: a photo cannot be sent
    ProduitImageLoader& images;
    FilePicker& picker;
    ToastCenter& toasts;
    // The outside addresses: logos of the printed payslips, documents stored elsewhere.
    platform::HttpClient& http;
    // The session's listeners on the user's and the shop's documents; none in a test.
    std::function<void(const Boutique&)> listen = {};
    // The back end's callable functions (a terminal's push address); none: not asked.
    CallableFunctions* callables = nullptr;
};
