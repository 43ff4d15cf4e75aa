/*
 * Builds the ground the social tests stand on: static builders make shops and products from maps
 * without touching the store, putPublished writes documents, and stored, exists and events read
 * them back. The services run over one database and guard, so a test can act through one service
 * and check the result through another or in the documents themselves. What would leave the
 * device, such as a shared text, a copied text or a toast, ends in the fakes or in toasts. The
 * members depend on each other in the order they are declared.
 */
#pragma once

#include "app_indexes/application_indexes.h"
#include "catalogue/produit.h"
#include "docdb/local_client.h"
#include "platform/deployment_settings.h"
#include "session/boutique.h"
#include "session/callable_functions.h"
#include "social/social_analytics_service.h"
#include "social/social_commerce_settings_service.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"
#include "support/fake_share_seams.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

// The callables a test answers: each call kept, answered with an empty map.
class SocialFakeCallable : public CallableFunctions {
public:
    std::vector<std::pair<QString, docdb::Map>> calls;
    // The request is kept before the empty answer, in call order, so a test can check what was
    // sent even though nothing useful comes back.
    QCoro::Task<docdb::Map> call(QString name, docdb::Map request) override {
        calls.emplace_back(name, request);
        co_return docdb::Map{};
    }
};

// One device with the application's indexes, the storefront's public host "shops.test", the
// shop "Boutique Kaloum" (B1 of E1) and the social services over fakes of the platform's seams.
class SocialFixture : public ::testing::Test {
protected:
    // The body runs after the members below are built, so the services already hold
    // world.settings() when these two values are written.
    SocialFixture() {
        declareApplicationIndexes(*world.local);
        world.setSetting(platform::Setting::storefrontPublicHost, QStringLiteral("shops.test"));
        world.setSetting(platform::Setting::whatsappClickToChatUrl, QStringLiteral("https://wa.me/"));
    }
    static docdb::Map shopMap(docdb::Map siteWeb = {}) {
        docdb::Map m{{"nom", "Boutique Kaloum"}, {"telephone", "620000001"}, {"entreprise", docdb::Map{{"id", "E1"}}}};
        // An empty argument leaves "site_web" out altogether, which is how a test gets a shop that
        // never stored a storefront.
        if (!siteWeb.isEmpty()) m.insert("site_web", siteWeb);
        return m;
    }
    static Boutique shop(docdb::Map siteWeb = {}, const QString& id = QStringLiteral("B1")) {
        return Boutique::fromJson(id, shopMap(std::move(siteWeb)));
    }
    static Produit produit(const QString& id, const QString& nom, qint64 prix, docdb::Map extra = {}) {
        docdb::Map m{{"nom", nom}, {"prix_vente", prix}};
        for (const auto& e : extra) m.insert(e.first, e.second);
        return Produit::fromJson(id, m);
    }
    // A published product of B1 stored in "produits".
    void putPublished(const QString& id, const QString& nom, bool publie = true, const QString& boutiqueId = QStringLiteral("B1")) {
        // The shop and its enterprise sit inside the category, not at the top of the product.
        // Another boutiqueId moves the product to another shop of the same enterprise E1.
        await(world.db().doc("produits/" + id).set(docdb::Map{
            {"nom", nom},
            {"prix_vente", 1000},
            {"publie_en_ligne", publie},
            {"categorie", docdb::Map{{"id", "c1"}, {"nom", "Riz"},
                                     {"boutique", docdb::Map{{"id", boutiqueId}, {"entreprise", docdb::Map{{"id", "E1"}}}}}}}}));
    }
    docdb::Map stored(const QString& path) { return await(world.db().doc(path).get()).data(); }
    bool exists(const QString& path) { return await(world.db().doc(path).get()).exists(); }
    std::vector<docdb::DocumentSnapshot> events() {
        // Reads the whole collection with no filter and no order, so a test that looks at the
        // first event should expect just one.
        const docdb::QuerySnapshot snap = await(world.db().collection("analytics_vitrine_events").get());
        return snap.docs();
    }

    TestWorld world;
    SocialFakeCallable callable;
    FakeClipboard clipboard;
    FakeShareSheet sheet;
    RecordingBrowserLauncher browser;
    QStringList toasts;
    // Members are initialised in declaration order: world comes first, settings before presence,
    // and presence and analytics before share, which takes them by name. Moving one above what it
    // uses would hand over an object not yet built.
    SocialCommerceSettingsService settings{world.db(), world.guard(), callable};
    SocialPresenceService presence{world.db(), world.guard(), TestWorld::kv(), world.clock, world.settings(), settings};
    SocialAnalyticsService analytics{world.db(), world.guard(), world.clock};
    // The callback keeps the message and drops its second argument. It writes through this into
    // toasts, declared above so that it outlives the service.
    SocialShareService share{presence,  analytics, sheet, clipboard, browser, world.settings(),
                             [this](const QString& message, const QString&) { toasts << message; }};
};
