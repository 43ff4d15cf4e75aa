#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

class ProduitImageLoader;
class QWidget;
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
    // The pictures of the hub's product cards.
    ProduitImageLoader& images;
    // The Meta screens the hub hosts, handed in by the wiring since they are built above these:
    // the shop's connection card (reload after a change) and a published product's share panel
    // (onShared after a completed action). Empty: the hub shows none.
    std::function<QWidget*(const Boutique& shop, std::function<void()> reload)> metaCard;
    std::function<void(QWidget* host, const Boutique& shop, const Produit& product, std::vector<Produit> published,
                       std::function<void()> onShared)>
        shareProduct;
};

// The social area's pages under their routes.
void registerSocialRoutes(SocialUiSources sources);
