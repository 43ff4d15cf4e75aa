/*
 * Builds a go-live wizard for a test and records what it reports back. The wizard gets the
 * inherited storefront service and session plus this fixture's progress store, and it calls back
 * into counters and message lists that the tests read after a save. Its callbacks capture the
 * fixture, so a wizard must not outlive the test that made it. Tests put a shop or product in the
 * store, run a step, then compare the stored documents with the counters.
 */
#pragma once

#include "session/mise_en_ligne_progress_service.h"
#include "social/social_analytics_service.h"
#include "social/social_commerce_settings_service.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"
#include "storefront/mise_en_ligne_wizard_state.h"
#include "support/fake_share_seams.h"
#include "site_web_settings_fixture.h"

#include <QSignalSpy>

#include <memory>

// The go-live wizard's world: the storefront settings' world with the device's progress, the
// republishing counted, and the wizard's toasts kept.
class MiseEnLigneWizardFixture : public SiteWebSettingsFixture {
protected:
    // host: the deployment's public host; sharing: with the presence and share services over fakes.
    std::unique_ptr<MiseEnLigneWizardState> wizard(const Boutique& shop, bool resume = false, const QString& host = QStringLiteral("vitrine.test"),
                                                   bool sharing = false) {
        // Both callbacks only count, so a test sees that a republish was asked for without one
        // taking place.
        MiseEnLigneWizardState::Republish republish{[this](const Boutique&) { ++shopSyncs; },
                                                    [this](const QString&, const QString&) { ++productSyncs; }};
        auto w = std::make_unique<MiseEnLigneWizardState>(
            MiseEnLigneWizardSources{service, session, progress, &files, host, sharing ? &presence : nullptr, sharing ? &share : nullptr}, shop, resume,
            [this] { ++updates; }, republish);
        // The wizard is also the connection's context, so the slot goes away with it.
        QObject::connect(w.get(), &MiseEnLigneWizardState::toast, w.get(),
                         [this](bool ok, const QString& message, const QString&) { (ok ? successes : errors).push_back(message); });
        return w;
    }
    // A product of B1 as the catalogue stores it.
    void putProduct(const QString& id, const QString& nom, const QString& image, bool published) {
        const docdb::Map categorie{{"id", "c1"}, {"nom", "Boissons"}, {"boutique", docdb::Map{{"id", "B1"}, {"entreprise", docdb::Map{{"id", "E1"}}}}}};
        await(world.db().doc("produits/" + id).set(docdb::Map{
            {"nom", nom}, {"prix_vente", 15000}, {"stock", 3}, {"image", image}, {"publie_en_ligne", published}, {"categorie", categorie}}));
    }
    docdb::Map product(const QString& id) { return await(world.db().doc("produits/" + id).get()).data(); }
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

    MiseEnLigneProgressService progress{TestWorld::kv()};
    // Members are built in declaration order: presence takes socialSettings, and share takes
    // presence, analytics and the three fakes, so share has to stay below them.
    SocialCommerceSettingsService socialSettings{world.db(), world.guard(), callable};
    SocialPresenceService presence{world.db(), world.guard(), TestWorld::kv(), world.clock, world.settings(), socialSettings};
    SocialAnalyticsService analytics{world.db(), world.guard(), world.clock};
    FakeClipboard clipboard;
    FakeShareSheet sheet;
    RecordingBrowserLauncher browser;
    SocialShareService share{presence, analytics, sheet, clipboard, browser, world.settings(), {}};
    // The counters and lists belong to the fixture, so they add up over several wizards in one
    // test unless cleared by hand.
    int shopSyncs = 0;
    int productSyncs = 0;
    int updates = 0;
    std::vector<QString> successes;
    std::vector<QString> errors;
};
