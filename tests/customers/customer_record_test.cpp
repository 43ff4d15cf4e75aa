/*
 * Pins down how a customer is read from stored fields and written back as an embedded map.
 * Customer::fromDocument refuses a wrong kind in the texts and the voucher balance, and names the
 * field in a RecordError, while Customer::fromJson converts what it finds. What toJson writes must
 * satisfy both readers and give back an equal customer.
 */
#include "foundation/record_fields.h"
#include "orders/customer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using docdb::Map;
using docdb::Value;

// The defaults are also what absent or null balances read as.
struct Balances {
    qint64 carteReduction = 0;
    qint64 soldeCompte = 0;
};

// The directory's reader: what each stored value reads as, or the field it refuses.
TEST(CustomerRecord, TheDirectoryReaderTakesTheBalancesAndRefusesWrongKinds) {
    struct Case {
        const char* what;
        Map extra;  // over {"nom": "Awa"}
        std::optional<Balances> expected;  // none: a type failure
        QString refusedField = {};
    };
    // The two balances follow different rules. The voucher must be a whole number, null or absent,
    // so 1.5 and "5" are refused. The account is never refused here: whole-number text is parsed,
    // a fraction is cut toward zero (12.9 gives 12, -3.7 gives -3), and "2.5", true or a word
    // gives 0.
    const std::vector<Case> cases = {
        {"no balances", {}, Balances{0, 0}},
        {"null voucher", {{"carte_reduction", Value()}}, Balances{0, 0}},
        {"voucher 5000", {{"carte_reduction", 5000}}, Balances{5000, 0}},
        {"account text 250", {{"solde_compte", "250"}}, Balances{0, 250}},
        {"account text -40", {{"solde_compte", "-40"}}, Balances{0, -40}},
        {"account text 2.5", {{"solde_compte", "2.5"}}, Balances{0, 0}},
        {"account 12.9", {{"solde_compte", 12.9}}, Balances{0, 12}},
        {"account -3.7", {{"solde_compte", -3.7}}, Balances{0, -3}},
        {"account true", {{"solde_compte", true}}, Balances{0, 0}},
        {"account null", {{"solde_compte", Value()}}, Balances{0, 0}},
        {"account text", {{"solde_compte", "beaucoup"}}, Balances{0, 0}},
        {"voucher 1.5", {{"carte_reduction", 1.5}}, std::nullopt, "carte_reduction"},
        {"voucher text 5", {{"carte_reduction", "5"}}, std::nullopt, "carte_reduction"},
        {"numeric name", {{"nom", 12}}, std::nullopt, "nom"},
        {"null name", {{"nom", Value()}}, std::nullopt, "nom"},
        {"numeric phone", {{"telephone", 620}}, std::nullopt, "telephone"},
        {"address map", {{"adresse", Map{{"rue", "1"}}}}, std::nullopt, "adresse"},
        {"recipient phone true", {{"telephone_destinataire", true}}, std::nullopt, "telephone_destinataire"},
        {"recipient name null", {{"nom_destinataire", Value()}}, Balances{0, 0}},
    };
    for (const Case& c : cases) {
        Map m{{"nom", "Awa"}};
        // An extra "nom" takes the place of "Awa", which is how the rows with a bad name work.
        for (const auto& [key, value] : c.extra) m.insert(key, value);
        if (c.expected) {
            const Customer read = Customer::fromDocument("c1", m);
            EXPECT_EQ(read.carteReduction, c.expected->carteReduction) << c.what;
            EXPECT_EQ(read.soldeCompte, c.expected->soldeCompte) << c.what;
        } else {
            try {
                Customer::fromDocument("c1", m);
                // Reached only if nothing was thrown; it records the failure and lets the
                // remaining rows run.
                ADD_FAILURE() << c.what << " was read";
            } catch (const records::RecordError& e) {
                EXPECT_EQ(e.field(), c.refusedField) << c.what;
            }
        }
    }
}

TEST(CustomerRecord, TheEmbeddedMapHasTheEightKeysInOrderAndReadsBackEqual) {
    Customer awa;
    awa.id = "c1";
    awa.nom = "Awa Bah";
    awa.telephone = "+224620112233";
    awa.nomDestinataire = "Moussa";
    awa.carteReduction = 1500;
    awa.soldeCompte = -200;
    const Map embedded = awa.toJson();
    // The order of the keys is compared too, so adding or moving one in toJson fails here.
    EXPECT_EQ(embedded.keys(), (QStringList{"id", "nom", "telephone", "telephone_destinataire", "nom_destinataire", "adresse",
                                            "carte_reduction", "solde_compte"}));
    // The address was never set: its key is still written, holding null.
    EXPECT_TRUE(embedded.value("adresse").isNull());
    // It has to stay an integer, because fromDocument refuses a fractional voucher.
    EXPECT_TRUE(embedded.value("carte_reduction").isInt());
    // Read back with its own "id", by either reader, it is the same customer.
    EXPECT_EQ(Customer::fromDocument(embedded.value("id").toString(), embedded), awa);
    EXPECT_EQ(Customer::fromJson(embedded.value("id").toString(), embedded), awa);
    // The id is the one given, never the map's.
    EXPECT_EQ(Customer::fromDocument("other", embedded).id, "other");
}

TEST(CustomerRecord, AnOrdersEmbeddedCustomerStillReadsLeniently) {
    // What older tills wrote under "client" reads as before: texts from any kind, amounts
    // with the order's money reading.
    const Customer c = Customer::fromJson("c1", Map{{"nom", 12}, {"telephone", 620}, {"carte_reduction", 1.5},
                                                    {"solde_compte", "2.5"}});
    // fromDocument would throw on this numeric name.
    EXPECT_EQ(c.nom, "12");
    EXPECT_EQ(c.telephone, "620");
    // The two amounts convert differently: the voucher's 1.5 is cut to 1, while the account's
    // "2.5" rounds to 3, where fromDocument reads 0.
    EXPECT_EQ(c.carteReduction, 1);
    EXPECT_EQ(c.soldeCompte, 3);
    // A missing name gives an empty text, not an error.
    EXPECT_EQ(Customer::fromJson("c2", Map{}).nom, "");
}

}  // namespace
