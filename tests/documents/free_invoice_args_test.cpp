/*
 * Checks that the free invoice editor's arguments survive the trip through their map form, and
 * that entries the map lacks or holds in the wrong type fall back to their defaults.
 */
#include "documents/free_invoice_args.h"

#include "clock/clock.h"

#include <gtest/gtest.h>

namespace {

// Dates an order read without its date.
const platform::FakeClock kClock;

using docdb::Array;
using docdb::Map;
using docdb::Value;

Boutique shopOf(const Map& extra = {}) {
    Map m{{"id", "B1"}, {"nom", "Chez Awa"}, {"devise", "XOF"}, {"type_activite", "Entreprise de cargo"}, {"entreprise", Map{{"id", "E1"}}}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Boutique::fromJson("B1", m);
}

// The order has no date, so reading it needs a clock. The fake one gives the same date at each
// reading, which keeps the JSON comparison stable.
Commande orderOf() {
    return Commande::fromJson("c1", Map{{"id", "c1"},
                                        {"numero_commande", "F-7"},
                                        {"montant_payer", 12500},
                                        {"free_form", true},
                                        {"lignes", Array{Map{{"id", "l1"}, {"quantite", 2}, {"produit", Map{{"nom", "Colis"}}}}}}}, kClock);
}

TEST(FreeInvoiceArgs, TheMapFormGivesBackTheShopTheOrderAndTheFlags) {
    const std::vector<FreeInvoiceArgs> cases{
        {shopOf(), false, std::nullopt, false},
        {shopOf(), true, std::nullopt, true},
        {shopOf({{"auto_sms", true}}), true, orderOf(), false},
    };
    for (const FreeInvoiceArgs& a : cases) {
        const FreeInvoiceArgs b = FreeInvoiceArgs::fromMap(a.toMap(), kClock);
        // Shops are compared as JSON, which covers their fields without listing them here.
        EXPECT_EQ(b.boutique.toJson(), a.boutique.toJson());
        EXPECT_EQ(b.fromBottom, a.fromBottom);
        EXPECT_EQ(b.proFormat, a.proFormat);
        // Asserted because the lines below dereference both orders once this one is known to have
        // one.
        ASSERT_EQ(b.commande.has_value(), a.commande.has_value());
        if (!a.commande) continue;
        EXPECT_EQ(b.commande->id, "c1");
        EXPECT_EQ(b.commande->toJson(), a.commande->toJson());
    }
}

TEST(FreeInvoiceArgs, WhatTheMapLeavesOutStaysAtItsDefault) {
    // A string where the order's map should be is read as no order, and the shop beside it is
    // still taken.
    const FreeInvoiceArgs a = FreeInvoiceArgs::fromMap(Map{{"boutique", shopOf().toJson()}, {"commande", "not an order"}}, kClock);
    EXPECT_EQ(a.boutique.id, "B1");
    EXPECT_FALSE(a.fromBottom);
    EXPECT_FALSE(a.proFormat);
    EXPECT_FALSE(a.commande);
}

}  // namespace
