#pragma once

#include "site_web_settings_fixture.h"

#include "roles/role_permissions.h"
#include "session/mise_en_ligne_progress_service.h"
#include "social/social_commerce_settings_service.h"
#include "social/social_presence_service.h"
#include "storefront/ma_vitrine_hub_state.h"

#include <set>

// The storefront hub's world: the settings fixture's shop and writer, the presence and go-live
// progress of this device, a user holding exactly the rights a test gives, and counters in
// place of the public syncs and the slug test (unless a test keeps the real slug test).
class MaVitrineHubFixture : public SiteWebSettingsFixture {
protected:
    struct GivenRights : RolePermissions {
        std::set<UserAction> actions;
        bool can(UserAction action, const QString&, bool, const std::optional<QString>&) const override {
            return actions.count(action) > 0;
        }
    };

    MaVitrineHubFixture() {
        session.setRoles(&rights);
        rights.actions = {UserAction::gererSiteVitrine, UserAction::ajouterModifierDesProduits};
    }
    void grant(std::set<UserAction> actions) { rights.actions = std::move(actions); }

    std::unique_ptr<MaVitrineHubState> hub(const Boutique& shop, bool showSuccess = false, bool realSlugTest = false) {
        MaVitrineHubState::Seams seams{[this](const Boutique&) { ++shopSyncs; },
                                       [this](const QString&, const QString&) { ++productSyncs; }, {}};
        if (!realSlugTest)
            seams.slugAvailable = [this](QString, QString, QString) -> QCoro::Task<bool> {
                ++slugTests;
                co_return true;
            };
        auto state = std::make_unique<MaVitrineHubState>(MaVitrineHubState::Sources{presence, progress, service, session, &files}, shop,
                                                         [this] { ++updated; }, showSuccess, std::move(seams));
        QObject::connect(state.get(), &MaVitrineHubState::toast,
                         [this](bool ok, const QString& message, const QString&) { toasts.push_back({ok, message}); });
        return state;
    }
    QString lastToast() const { return toasts.empty() ? QString() : toasts.back().second; }

    GivenRights rights;
    SocialCommerceSettingsService socialSettings{world.db(), world.guard(), callable};
    SocialPresenceService presence{world.db(), world.guard(), TestWorld::kv(), world.clock, world.settings(), socialSettings};
    MiseEnLigneProgressService progress{TestWorld::kv()};
    int shopSyncs = 0;
    int productSyncs = 0;
    int slugTests = 0;
    int updated = 0;
    std::vector<std::pair<bool, QString>> toasts;
};
