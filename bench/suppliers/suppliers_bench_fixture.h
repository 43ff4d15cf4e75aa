#pragma once

#include "docdb/local_client.h"

#include <QString>

#include <memory>

struct sqlite3;

// Shop "B1" with 400 suppliers, 30,000 deliveries and 8,000 purchase orders over this year, of
// which supplier "f-big" holds 2,000 (1,500 deliveries, 500 orders); one delivery in fifty
// deleted; one document in two paid by one to three entries, some of them deleted; half the
// orders received, the rest waiting, validated or cancelled; and 20,000 documents of shop "B2".
// Each the map the purchasing services write, on the engine with the application's
// declarations, and as rows of a plain table docs(id, boutique_id, fournisseur_id, kind, statut,
// supprime, date, total, montant_restant, paid) indexed for the account's queries. Made once
// into the build folder and opened again by later runs.
namespace suppliers_bench {

constexpr int kSuppliers = 400;
constexpr int kDeliveries = 30000;
constexpr int kOrders = 8000;
constexpr int kOtherShopDocuments = 20000;
constexpr int kVersion = 2;

inline const QString kShop = QStringLiteral("B1");
inline const QString kBigSupplier = QStringLiteral("f-big");

// The rows' "kind": the collection a document is in.
inline constexpr const char* kDelivery = "livraison";
inline constexpr const char* kOrder = "bon_commande";

struct Fixture {
    std::shared_ptr<docdb::LocalClient> docdb;
    sqlite3* raw = nullptr;
    static Fixture& get();
};

}  // namespace suppliers_bench
