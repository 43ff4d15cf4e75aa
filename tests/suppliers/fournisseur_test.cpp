// A supplier as stored: what makes it unreadable, its search terms and what an update writes.
#include "foundation/record_fields.h"
#include "suppliers/fournisseur.h"

#include <gtest/gtest.h>

using namespace docdb;

namespace {

Fournisseur sowImport() {
    return Fournisseur::fromJson("f1", Map{{"nom", "Sow Import"}, {"telephone", "+224622000111"}, {"email", "sow@exemple.gn"},
                                           {"adresse", Value()}, {"boutique", Map{{"id", "b1"}}}});
}

// Gathers the terms an update would write into a plain list, in their stored order, so that it can
// be compared whole with the result of searchTerms.
QStringList termsOf(const Map& fields) {
    QStringList out;
    for (const Value& v : fields.value("search_terme").toArray()) out << v.toString();
    return out;
}

}  // namespace

TEST(FournisseurRecord, FoundByTheBeginningOfEachWordOfItsNameWithoutPhoneOrEmail) {
    const QStringList terms = Fournisseur::searchTerms("Sow Import", std::nullopt, std::nullopt);
    EXPECT_TRUE(terms.contains("sow"));
    EXPECT_TRUE(terms.contains("imp"));
    // "port" sits inside "Import" but does not begin it: terms are word beginnings, not any run of
    // letters.
    EXPECT_FALSE(terms.contains("port"));
}

// Its phone is stored international: typed as dialled at home it still finds the supplier,
// whatever form an older record holds.
TEST(FournisseurRecord, FoundByItsPhoneAsDialledAtHomeOrAbroad) {
    // Each stored form must give both the home and the international beginnings: even "622000111",
    // which holds no country code, has to answer to "+224622".
    for (const QString stored : {"+224622000111", "224622000111", "622000111"}) {
        const QStringList terms = Fournisseur::searchTerms("Sow", stored, std::nullopt);
        for (const char* typed : {"622", "622000111", "+224622"}) EXPECT_TRUE(terms.contains(typed)) << stored.toStdString() << " " << typed;
    }
}

TEST(FournisseurRecord, AnUpdateRebuildsTheSearchTermsOnlyWhenTheNamePhoneOrEmailChanges) {
    const Fournisseur f = sowImport();
    // The address takes no part in the search, so the stored terms are left alone.
    EXPECT_FALSE(f.updateFields(Map{{"adresse", "Madina"}}).contains("search_terme"));
    EXPECT_FALSE(f.updateFields(Map{{"nom", Value()}}).contains("search_terme")) << "a null name is no change";
    const Map renamed = f.updateFields(Map{{"nom", "Bah Négoce"}});
    // The update brings the name alone; phone and email come from the record itself. Without them
    // a rename would drop the supplier from searches by phone.
    EXPECT_EQ(termsOf(renamed), Fournisseur::searchTerms("Bah Négoce", QString("+224622000111"), QString("sow@exemple.gn")));
    EXPECT_TRUE(termsOf(renamed).contains("bah"));
    EXPECT_FALSE(termsOf(renamed).contains("imp")) << "the old name's words are gone";
}

TEST(FournisseurRecord, ANameThatIsNoTextOrNoShopMakesItUnreadable) {
    // Each map fails for one reason: no name, a number as name, no shop, and a shop given as bare
    // text instead of a map with its id.
    for (const Map& m : {Map{{"boutique", Map{{"id", "b1"}}}}, Map{{"nom", 12}, {"boutique", Map{{"id", "b1"}}}},
                         Map{{"nom", "Sow"}}, Map{{"nom", "Sow"}, {"boutique", "b1"}}})
        EXPECT_THROW(Fournisseur::fromJson("f1", m), records::RecordError);
    const Map embedded = sowImport().toJson();
    QStringList keys;
    for (const auto& [k, v] : embedded) keys << k;
    // The list comparison also fixes the order of the keys, and the null address keeps its key
    // instead of being dropped.
    EXPECT_EQ(keys, (QStringList{"id", "nom", "telephone", "email", "adresse", "boutique"}));
    EXPECT_TRUE(embedded.value("adresse").isNull());
    EXPECT_EQ(embedded.value("id"), Value("f1"));
}
