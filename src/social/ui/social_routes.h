#pragma once

#include "docdb/database.h"
#include "meta/ui/meta_ui_sources.h"

#include <QCoro/QCoroTask>

#include <functional>

class SessionUserSource;
class SocialServices;
class ToastCenter;
class WriteGuardService;
namespace platform {
class Clock;
class DeploymentSettings;
class HttpClient;
class KeyValueStore;
}  // namespace platform

// What the social screens are built from: the application's pieces and its one set of sharing
// services.
struct SocialUiSources {
    docdb::Database db;
    const platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;
    platform::KeyValueStore& store;
    const platform::DeploymentSettings& settings;
    ToastCenter& toasts;
    SocialServices& social;
    // The back end's requests and the signed-in user's id token, for the SMS campaigns.
    platform::HttpClient& http;
    std::function<QCoro::Task<QString>()> idToken;
    // The Meta screens' pieces, for the hub's Meta card and the product share panel.
    MetaUiSources meta;
};

// The social area's pages under their routes.
void registerSocialRoutes(SocialUiSources sources);
