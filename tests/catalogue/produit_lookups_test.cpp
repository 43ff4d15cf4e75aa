/*
 * Checks how a product is found by barcode, name or id, what its default sale unit holds, and how
 * showcase pictures are stored. Barcode and name look-ups are confined to one shop, which the
 * tests write inside the product's category, so several products can share a code or a name across
 * shops. The barcode look-up is run a second time on each test engine with the catalogue indexes
 * declared. The upload tests use a file storage kept inside the world's own folder.
 */
#include "catalogue/produit.h"

#include "catalogue/barcode_integrity.h"
#include "catalogue/catalogue_indexes.h"
#include "docdb/index_table.h"
#include "docdb/local_client.h"
#include "support/pg_test_cluster.h"

#include "platform/file_storage.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QFile>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Map;
using docdb::Value;

namespace {
class ProduitLookups : public ::testing::Test {
protected:
    TestWorld world;
    // The shop id sits at categorie.boutique.id, the place the look-ups confine by. The codes are
    // a plain value, so a test can store a list, a single text or nothing.
    void put(const QString& id, const QString& nom, const QString& shop, Value codes) {
        await(world.db().collection(K::collection).doc(id).set(
            Map{{K::nom, nom}, {K::categorie, Map{{QStringLiteral("id"), "c1"}, {QStringLiteral("boutique"), Map{{QStringLiteral("id"), shop}}}}},
                {K::codeBarres, codes}}));
    }
};
}  // namespace

TEST_F(ProduitLookups, BarcodeConfinedToTheShopWithTheExcludedProduct) {
    put(QStringLiteral("a"), QStringLiteral("Lait"), QStringLiteral("b2"), docdb::Array{Value("036000291452")});
    put(QStringLiteral("b"), QStringLiteral("Lait"), QStringLiteral("b1"), docdb::Array{Value("036000291452")});
    // The typed code has blanks around it and a leading zero, which makes the 12-digit code its
    // 13-digit form. Product a holds the same code in shop b2 and must not be returned.
    const auto found = await(Produit::findByBarcodeInBoutique(world.guard(), world.db(), QStringLiteral(" 0036000291452 "), QStringLiteral("b1")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, QStringLiteral("b"));
    // The excluded product is the only holder in this shop, so nothing is left to find; a form can
    // thus check a code without meeting its own product.
    EXPECT_FALSE(await(Produit::findByBarcodeInBoutique(world.guard(), world.db(), QStringLiteral("036000291452"), QStringLiteral("b1"), QStringLiteral("b"))));
    // The check digit is wrong: the first eleven digits call for 2, not 3.
    EXPECT_FALSE(await(Produit::findByBarcodeInBoutique(world.guard(), world.db(), QStringLiteral("036000291453"), QStringLiteral("b1"))));
    EXPECT_FALSE(await(Produit::findByBarcodeInBoutique(world.guard(), world.db(), QStringLiteral("  "), QStringLiteral("b1"))));
}

// An ISBN-10 ending in "X" has no key but itself, yet it is the same book as its 978 code.
TEST_F(ProduitLookups, AnIsbnEndingInXFindsTheBookHeldByIts978Code) {
    // Both codes share the nine digits 207036822. Behind 978 the weighted sum is 112, so the check
    // digit is 8, where the ISBN-10 form ends in X.
    put(QStringLiteral("livre"), QStringLiteral("Livre"), QStringLiteral("b1"), docdb::Array{Value("9782070368228")});
    const auto found = await(Produit::findByBarcodeInBoutique(world.guard(), world.db(), QStringLiteral("207036822X"), QStringLiteral("b1")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, QStringLiteral("livre"));
    EXPECT_FALSE(await(Produit::findByBarcodeInBoutique(world.guard(), world.db(), QStringLiteral("207036822x"), QStringLiteral("b1"))))
        << "written with a lower-case x it is equivalent to nothing but itself";
}

TEST_F(ProduitLookups, NameTypedWithSpacesAndCapitals) {
    put(QStringLiteral("a"), QStringLiteral("Riz Parfumé"), QStringLiteral("b2"), Value());
    put(QStringLiteral("b"), QStringLiteral("Riz Parfumé"), QStringLiteral("b1"), Value());
    // Blanks at both ends and the case of the letters are ignored, including the accented capital.
    // Of the two products with this name, the one in shop b1 is wanted.
    const auto found = await(Produit::findByNameInBoutique(world.guard(), world.db(), QStringLiteral("b1"), QStringLiteral("  riz PARFUMÉ ")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, QStringLiteral("b"));
    EXPECT_FALSE(await(Produit::findByNameInBoutique(world.guard(), world.db(), QStringLiteral("b3"), QStringLiteral("Riz Parfumé"))));
}

TEST(ProduitSaleUnit, DefaultUnitCarriesWholesaleKeysOnlyWhenSet) {
    Produit p = Produit::fromJson(QStringLiteral("p1"), Map{{K::nom, "Savon"}, {K::prixVente, 2500}});
    // With no packaging stored, the product makes up a unit of its own: its id is the product id
    // followed by _unite, its quantity is 1 and its price is the product's.
    const Map unit = p.primaryConditionnement();
    EXPECT_EQ(unit.value(K::id).toString(), QStringLiteral("p1_unite"));
    EXPECT_EQ(unit.value(K::nom).toString(), QStringLiteral("Unité"));
    EXPECT_EQ(unit.value(QStringLiteral("quantite")).toInt(), 1);
    EXPECT_EQ(unit.value(QStringLiteral("total_unite")).toInt(), 1);
    EXPECT_EQ(unit.value(K::prixVente).toInt(), 2500);
    EXPECT_TRUE(unit.contains(QStringLiteral("unite_base")));
    EXPECT_FALSE(unit.contains(K::prixGros));
    EXPECT_FALSE(unit.contains(K::seuilGros));

    p.prixGros = 2000;
    p.seuilGros = 10;
    EXPECT_EQ(p.primaryConditionnement().value(K::prixGros).toInt(), 2000);
    EXPECT_EQ(p.primaryConditionnement().value(K::seuilGros).toInt(), 10);

    // Once a packaging is stored, the first one replaces the made-up unit.
    p.conditionnements = docdb::Array{Value(Map{{K::id, "carton"}, {QStringLiteral("quantite"), 12}})};
    Map first = p.primaryConditionnement();
    EXPECT_EQ(first.value(K::id).toString(), QStringLiteral("carton"));
    // The returned map is a copy: changing its id must leave the product's own packaging as it
    // was.
    first.insert(K::id, QStringLiteral("changed"));
    EXPECT_EQ(p.conditionnements.front().toMap().value(K::id).toString(), QStringLiteral("carton"));
}

TEST_F(ProduitLookups, FindReadsOneProductAndFollowsItsDocument) {
    put(QStringLiteral("a"), QStringLiteral("Lait"), QStringLiteral("b1"), Value());
    EXPECT_TRUE(await(Produit::find(world.db(), QStringLiteral("a"))).exists());
    EXPECT_FALSE(await(Produit::find(world.db(), QStringLiteral("zz"))).exists());
    EXPECT_EQ(Produit::findStream(world.db(), QStringLiteral("a")).path(), QStringLiteral("produits/a"));
    // Slashes in an id would turn it into a longer path, so such an id raises an exception instead
    // of giving a document that does not exist.
    EXPECT_THROW(await(Produit::find(world.db(), QStringLiteral("a/b/c"))), std::exception);
}

namespace {
class VitrineUpload : public ::testing::Test {
protected:
    // Must stay first: the storage and the picture path below are both built from its folder.
    TestWorld world;
    std::shared_ptr<platform::EmbeddedFileStorage> storage =
        std::make_shared<platform::EmbeddedFileStorage>(world.folder() + "/storage", QStringLiteral("dorvik-storage://local/"));
    QString picture = world.folder() + "/pick.jpg";

    void SetUp() override {
        // The file is closed when it goes out of scope, so its bytes are on disk before the test
        // reads them.
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpeg bytes");
    }
};
}  // namespace

TEST_F(VitrineUpload, NumbersZeroToFourOnlyAndStorageFailuresGiveNone) {
    // These are the nearest numbers on either side of the range 0 to 4. Each must give no address
    // and leave no file behind.
    for (int n : {-1, 5}) {
        EXPECT_FALSE(await(Produit::uploadVitrineImage(storage.get(), picture, n, QStringLiteral("p1")))) << n;
        EXPECT_FALSE(QFile::exists(storage->localPath(Produit::vitrineImagePath(QStringLiteral("p1"), n))));
    }
    const auto url = await(Produit::uploadVitrineImage(storage.get(), picture, 4, QStringLiteral("p1")));
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->startsWith(QStringLiteral("dorvik-storage://local/images/produits/p1/vitrine_4.jpg")));
    const auto meta = await(storage->metadata(QStringLiteral("images/produits/p1/vitrine_4.jpg")));
    // The picture holds plain text, so the type cannot have been read from its content.
    EXPECT_EQ(meta.contentType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(meta.custom.at(QStringLiteral("produit_id")), QStringLiteral("p1"));

    // The number is valid in both calls, so the missing source file, then the id that climbs out
    // of the folder, is the only reason for the empty result. Neither failure reaches the caller
    // as an exception.
    EXPECT_FALSE(await(Produit::uploadVitrineImage(storage.get(), world.folder() + "/missing.jpg", 0, QStringLiteral("p1"))));
    EXPECT_FALSE(await(Produit::uploadVitrineImage(storage.get(), picture, 0, QStringLiteral("../p1"))));
}

namespace {
// The look-up served by the declared index, on both engines: each stored form of a code is
// found by each of its written forms, within the shop.
class BarcodeLookupOnIndex : public ::testing::TestWithParam<Engine> {
protected:
    TestWorld world;
    // The indexes are declared and the database swapped in before any product is written, so the
    // products go to the engine under test.
    void SetUp() override {
        auto client = openTestEngine(GetParam(), world.clock);
        docdb::declareIndexes(*client, {catalogueIndexes()});
        world.useDatabase(client);
    }
    void put(const QString& id, const QString& shop, Value codes) {
        await(world.db().collection(K::collection).doc(id).set(
            Map{{K::nom, id}, {K::categorie, Map{{QStringLiteral("id"), "c1"}, {QStringLiteral("boutique"), Map{{QStringLiteral("id"), shop}}}}},
                {K::codeBarres, codes}}));
    }
    // Searches in shop b1 only, and returns just the id so that a result can be compared directly
    // with the expected one.
    std::optional<QString> found(const QString& code, std::optional<QString> exclude = std::nullopt) {
        const auto p = await(Produit::findByBarcodeInBoutique(world.guard(), world.db(), code, QStringLiteral("b1"), exclude));
        return p ? std::optional<QString>(p->id) : std::nullopt;
    }
};
}  // namespace

TEST_P(BarcodeLookupOnIndex, EachStoredFormIsFoundByEachWrittenFormWithinTheShop) {
    const QString isbn10 = QStringLiteral("0306406152");
    // The ISBN-13 is derived rather than typed: 978 and the first nine digits of 0306406152 give a
    // sum of 93, hence 9780306406157.
    const QString isbn13 = *BarcodeIntegrity::ean13FromIsbn10(isbn10);
    put(QStringLiteral("upc"), QStringLiteral("b1"), docdb::Array{Value("4006381333931"), Value("036000291452")});
    put(QStringLiteral("book"), QStringLiteral("b1"), docdb::Array{Value(isbn13)});
    put(QStringLiteral("text"), QStringLiteral("b1"), Value("5449000000996"));  // one text, not a list
    // Stored as a number and searched as text. It needs 64 bits, being larger than a 32-bit
    // integer can hold.
    put(QStringLiteral("number"), QStringLiteral("b1"), docdb::Array{Value(qint64(3017620422003))});
    put(QStringLiteral("elsewhere"), QStringLiteral("b2"), docdb::Array{Value("8710398500977")});
    put(QStringLiteral("none"), QStringLiteral("b1"), Value());

    // Each row pairs a typed code with the product expected in b1. The last three give nothing for
    // different reasons; 9780000000002 has a correct check digit, so only the lack of a holder
    // explains its row.
    const struct {
        QString code;
        std::optional<QString> product;
    } cases[] = {
        {QStringLiteral("036000291452"), QStringLiteral("upc")},
        {QStringLiteral(" 0036000291452 "), QStringLiteral("upc")},  // the same article as EAN-13
        {QStringLiteral("4006381333931"), QStringLiteral("upc")},
        {isbn10, QStringLiteral("book")},
        {isbn13, QStringLiteral("book")},
        {QStringLiteral("5449000000996"), QStringLiteral("text")},
        {QStringLiteral("3017620422003"), QStringLiteral("number")},
        {QStringLiteral("8710398500977"), std::nullopt},  // another shop's
        {QStringLiteral("036000291453"), std::nullopt},   // a failed check digit
        {QStringLiteral("9780000000002"), std::nullopt},  // held by no product
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.code), c.product) << c.code.toStdString();
    EXPECT_EQ(found(QStringLiteral("036000291452"), QStringLiteral("upc")), std::nullopt);
}

// Runs the parameterised test once for each engine in the list and names each run after its
// engine.
INSTANTIATE_TEST_SUITE_P(Engines, BarcodeLookupOnIndex, ::testing::ValuesIn(testEngines()), engineName);
