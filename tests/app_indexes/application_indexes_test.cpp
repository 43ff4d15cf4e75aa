// The areas' index tables against the documents the areas write: a declared field that no
// record stores (a typo, a field renamed since) keeps no rows, and a query on the stored name
// finds no index.
#include "app_indexes/application_indexes.h"
#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "sale/social_promotion.h"
#include "orders/commande.h"
#include "orders/customer.h"
#include "session/boutique.h"
#include "session/utilisateur.h"
#include "stock/emplacement_stock.h"
#include "stock/lot_record.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A document of each sampled collection as its record writes it, every embedded record filled
// in so that dotted paths reach their leaves.
std::map<QString, docdb::Map> writtenDocuments() {
    Boutique shop;
    shop.id = QStringLiteral("B1");
    shop.entreprise = {{QStringLiteral("id"), QStringLiteral("E1")}};
    Categorie categorie;
    categorie.id = QStringLiteral("C1");
    categorie.boutique = shop.toJson();
    Produit produit;
    produit.id = QStringLiteral("P1");
    produit.categorie = categorie.toJson();
    produit.seuilCritique = 2;
    produit.prochainePeremption = QStringLiteral("2026-12-31");

    Utilisateur caissier;
    caissier.id = QStringLiteral("U1");
    Customer client;
    client.id = QStringLiteral("K1");
    Commande commande;
    commande.id = QStringLiteral("O1");
    commande.boutiqueMap = shop.toJson();
    commande.caissier = caissier.toJson(false);
    commande.client = client.toJson();
    LotProduit::Lot lot;
    lot.boutiqueId = shop.id;
    lot.produitId = produit.id;
    StockEmplacement row;
    row.boutiqueId = shop.id;
    row.produitId = produit.id;
    row.entrepotId = QStringLiteral("E1");
    SocialPromotion promotion;
    promotion.code = QStringLiteral("BIENVENUE");
    return {{QStringLiteral("produits"), produit.toJson()},
            {QStringLiteral("commandes"), commande.toJson()},
            {QStringLiteral("lots_produits"), lot.toJson()},
            {QStringLiteral("stock_emplacements"), row.toJson()},
            {QStringLiteral("promotions_sociales"), promotion.toFirestore()}};
}

// Declared ahead of any writer, each for a query that the engine's tests run on the tables.
const std::set<std::pair<QString, QString>> kDeclaredAhead = {
    // The till's low-stock search keeps untrashed products; no product is trashed yet.
    {QStringLiteral("produits"), QStringLiteral("trashed")},
    // An order's profit is added by the sale core's writer (its denormalised figures), not the record.
    {QStringLiteral("commandes"), QStringLiteral("benefice")},
};

TEST(ApplicationIndexes, EveryDeclaredFieldOfASampledCollectionIsOneItsRecordWrites) {
    const auto written = writtenDocuments();
    std::vector<std::pair<QString, QString>> declared;
    for (const auto& table : applicationIndexTables()) {
        for (const auto& d : table.indexedFields)
            for (const auto& f : d.fields) declared.emplace_back(d.collectionId, f);
        for (const auto& index : table.composites) {
            for (const auto& f : index.fields) declared.emplace_back(index.collectionId, f.path);
            for (const auto& t : index.totals) declared.emplace_back(index.collectionId, t);
        }
    }
    std::set<QString> checked;
    for (const auto& [collection, field] : declared) {
        const auto doc = written.find(collection);
        if (doc == written.end() || kDeclaredAhead.contains({collection, field})) continue;
        checked.insert(collection);
        EXPECT_NE(doc->second.findPath(field), nullptr) << collection.toStdString() << " declares " << field.toStdString()
                                                        << ", which its record does not write";
    }
    EXPECT_EQ(checked.size(), written.size());
}

}  // namespace
