#pragma once

#include "foundation/dates.h"
#include "foundation/write_guard_service.h"
#include "orders/commande_keys.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"
#include "support/test_world.h"

// The sale writer over a test world's database, local store and fake clock, for whoever is
// signed in on it, committing through the process's write guard.
inline SaleWrite worldSaleWrite(TestWorld& world, SaleWrite::Committer commit = {}) {
    static const LocalSessionUserSource signedIn;
    return SaleWrite(world.db(), TestWorld::kv(), world.clock, signedIn, WriteGuardService::I(), std::move(commit));
}

// A paid sale of one line of 1,000 that moves no tracked stock, as a till hands it to the writer.
inline SaleDraft oneLineSale(const Boutique& shop, const Utilisateur& cashier, const QDateTime& at) {
    namespace K = CommandeKeys;
    SaleDraft d;
    d.shop = shop;
    Panier line;
    line.id = "l1";
    line.produit = docdb::Map{{"id", "p1"}, {"nom", "Lait"}, {"prix_vente", 1000}};
    line.quantite = 1;
    line.conditionnement = docdb::Map{{"prix_vente", 1000}};
    d.lines.push_back(line);
    d.order = docdb::Map{{K::numeroCommande, "0001"}, {K::dateCommande, at}, {K::dateOnly, qint64(Dates::dateTimeToInt(at))},
                         {K::montantTotal, 1000}, {K::montantTtc, 1000}, {K::montantPayer, 1000}, {K::proFormat, false},
                         {K::lignes, docdb::Array{docdb::Map{{K::id, "l1"}, {K::produit, line.produit}, {K::quantite, 1}}}},
                         {K::boutique, shop.toJson()}, {K::caissier, cashier.toJson()}};
    d.paid = 1000;
    d.unmoved = SaleDraft::Unmoved::NotTracked;
    return d;
}
