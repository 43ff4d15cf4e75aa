#pragma once

#include "foundation/write_guard_service.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"
#include "support/test_world.h"

// The sale writer over a test world's database, local store and fake clock, for whoever is
// signed in on it, committing through the process's write guard.
inline SaleWrite worldSaleWrite(TestWorld& world, SaleWrite::Committer commit = {}) {
    return SaleWrite(world.db(), TestWorld::kv(), world.clock, world.session(), world.guard(), std::move(commit));
}

// A paid sale of one line of 1,000 that moves no tracked stock, as a till hands it to the writer
// (the writer's session is its cashier).
inline SaleDraft oneLineSale(const Boutique& shop, const QDateTime& at) {
    SaleDraft d;
    d.shop = shop;
    Panier line;
    line.id = "l1";
    line.produit = docdb::Map{{"id", "p1"}, {"nom", "Lait"}, {"prix_vente", 1000}};
    line.quantite = 1;
    line.conditionnement = docdb::Map{{"prix_vente", 1000}};
    d.lines.push_back(line);
    d.numero = "0001";
    d.date = at;
    d.items.push_back(SaleDraft::Line{line.id, line.produit, line.quantite, line.conditionnement, line.course, {}});
    d.amounts = {1000, 1000, 0, 1000, 0};
    d.paid = 1000;
    d.unmoved = SaleDraft::Unmoved::NotTracked;
    return d;
}
