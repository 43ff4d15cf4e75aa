#pragma once

#include "catalogue/catalogue_world.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "product_list/produit_list_fixture.h"
#include "product_list/produit_page_state.h"
#include "product_list/produit_statistiques.h"
#include "session/session_user_source.h"
#include "support/faulty_client.h"

#include <memory>

// A product list page over a shop "b1" of enterprise "e1", its world online or not: what the
// figures, alerts and reports tests share.
struct FiguresWorld {
    explicit FiguresWorld(TestWorld::Options o = {}) : cw(o) {}
    CatalogueWorld cw;
    PageNavigator nav;
    const LocalSessionUserSource& session = cw.world.session();
    docdb::Map shopExtra;

    static TestWorld::Options faulty() {
        TestWorld::Options o;
        o.faulty = true;
        return o;
    }
    Boutique shop() const {
        docdb::Map m{{"nom", "Kaloum"}, {"entreprise", docdb::Map{{"id", "e1"}}}, {"type_activite", "Commerce générale"}};
        for (const auto& [k, v] : shopExtra) m.insert(k, v);
        return Boutique::fromJson("b1", m);
    }
    // The guard online: the count aggregate of a shared deployment's client answers.
    void online() {
        cw.world.reach->setReachable(true);
        await(cw.world.guard().init(cw.world.reach));
    }
    void put(const QString& id, const QString& nom, docdb::Map extra = {}, const QString& categorie = QStringLiteral("Divers")) {
        cw.put("produits/" + id, inShop(nom, std::move(extra), categorie));
    }
    std::unique_ptr<ProduitPageState> open() {
        auto s = std::make_unique<ProduitPageState>(shop(), nav, ProduitPageSources{TestWorld::kv(), cw.world.clock, session, cw.db(), cw.images, cw.guard(), cw.world.http()});
        settle();
        return s;
    }
    // Background steps, and the 250 ms the figures wait for the filters to be still.
    void settle(int ms = 300) {
        CatalogueWorld::spin();
        cw.world.clock.advance(ms);
        CatalogueWorld::spin();
    }
    docdb::FaultyClient& faultyClient() { return *cw.world.faulty; }
};

inline QStringList valuesOf(const std::vector<ProduitFigure>& figures) {
    QStringList out;
    for (const auto& f : figures) out << f.value;
    return out;
}
