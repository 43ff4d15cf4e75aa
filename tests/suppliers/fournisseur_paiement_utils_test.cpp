// Supplier payment entries: which count, what they sum to, and the foreign-currency label.
#include "foundation/record_fields.h"
#include "suppliers/fournisseur_paiement_utils.h"

#include <gtest/gtest.h>

using namespace docdb;
namespace U = FournisseurPaiementUtils;

// Checks the payment helpers on hand-built entries, without a store: which entries count and their
// sum, then when a foreign label is given.
TEST(FournisseurPaiementUtils, OnlyTheBooleanTrueDeletesAndAmountsAreTruncated) {
    // Only the second entry is dropped. The text "true" does not delete, 1999.9 counts as 1 999,
    // and the empty entry stays active while adding 0.
    const Array entries{Value(Map{{"montant", 20000}, {"supprime", false}}), Value(Map{{"montant", 15000}, {"supprime", true}}),
                        Value(Map{{"montant", 5000}}), Value(Map{{"montant", 1999.9}, {"supprime", "true"}}), Value(Map{})};
    EXPECT_EQ(U::calculerMontantPaye(entries), 20000 + 5000 + 1999);
    EXPECT_EQ(U::actifs(entries).size(), 4u);
    // An amount stored as text throws instead of silently counting as nothing.
    EXPECT_THROW(U::calculerMontantPaye(Array{Value(Map{{"montant", "20000"}})}), records::RecordError);
}

TEST(FournisseurPaiementUtils, AForeignAmountIsLabelledInItsOwnCurrencyOnly) {
    const auto label = U::deviseEtrangereLabel(Map{{"devise", "USD"}, {"montant_devise", 12050}}, "GNF");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->contains(QString::fromUtf8("120,50"))) << label->toStdString();
    EXPECT_TRUE(label->contains("$")) << label->toStdString();
    // No label for the shop's own currency, a zero amount or an entry without a currency.
    EXPECT_FALSE(U::deviseEtrangereLabel(Map{{"devise", "GNF"}, {"montant_devise", 12050}}, "GNF"));
    EXPECT_FALSE(U::deviseEtrangereLabel(Map{{"devise", "USD"}, {"montant_devise", 0}}, "GNF"));
    EXPECT_FALSE(U::deviseEtrangereLabel(Map{{"montant", 5000}}, "GNF"));
}
