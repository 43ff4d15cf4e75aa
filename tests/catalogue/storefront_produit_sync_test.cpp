/*
 * Checks how a product record becomes its public copy in the produits_vitrine collection: which
 * changes set off a copy, which fields it carries and in what form, and when it is written, kept
 * or deleted. SyncWorld runs one product map through the sync and reads back the stored document,
 * so the expectations are about what ends up in the database. The later tests come in through a
 * patch, through the product's own create and update, and through the republishing of a whole
 * shop. Writes are followed by a spin of the world before anything is read.
 */
#include "catalogue/produit.h"
#include "catalogue/produit_vitrine_keys.h"
#include "catalogue/storefront_produit_sync.h"
#include "catalogue_world.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace PV = ProduitVitrineKeys;
namespace S = StorefrontProduitSync;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// An empty entrepriseId leaves the "entreprise" key out of the shop instead of writing a blank
// one. The name is padded on purpose: " Pagnes " has to come out as "Pagnes" in the public
// document.
Map categorieOf(const QString& boutiqueId, const QString& entrepriseId = QStringLiteral("E1")) {
    Map shop{{"id", boutiqueId}};
    if (!entrepriseId.isEmpty()) shop.insert("entreprise", Map{{"id", entrepriseId}});
    return Map{{"id", "c1"}, {"nom", " Pagnes "}, {"image", "https://img.test/c1.jpg"}, {"boutique", shop}};
}

// A product published in shop b1, with the given fields laid over it.
Map published(std::initializer_list<std::pair<QString, Value>> over = {}) {
    // The base product meets both conditions for publishing, the boolean true and a category with
    // a shop. It also carries a purchase price of 6500, a private field that the public copy must
    // not contain.
    Map m{{K::nom, "Pagne"}, {K::prixVente, 10000}, {K::prixAchat, 6500}, {K::publieEnLigne, true},
          {K::categorie, categorieOf("b1")}, {K::stock, 7}};
    // An entry of over takes the place of the base value under the same key, so {K::nom, "A"}
    // gives a product named "A" and not "Pagne".
    for (const auto& [k, v] : over) m.insert(k, v);
    return m;
}

// Joins the sync and the read-back in one step, so that a test can state a product map and look at
// the resulting document.
struct SyncWorld : CatalogueWorld {
    // The public document after a sync of the map, none when there is none.
    std::optional<Map> synced(const QString& id, const Map& product) {
        // The sync is awaited and the world spun before the read; a snapshot taken earlier could
        // show the state before the write.
        await(S::syncFromMap(guard(), db(), id, product));
        spin();
        const docdb::DocumentSnapshot snap = await(S::publicCopy(db(), id).get());
        // A missing document gives nullopt, which keeps "not published" apart from a document with
        // no fields.
        return snap.exists() ? std::optional(snap.data()) : std::nullopt;
    }
    // For products expected to be published. Each call writes the same id p1, so within one test a
    // later sync meets the document of the earlier one, and a key expected to be absent must also
    // have been cleared from it. A missing document is reported, then an empty map is returned so
    // that the caller's checks can still run.
    Map doc(const Map& product) {
        const auto d = synced(QStringLiteral("p1"), product);
        EXPECT_TRUE(d.has_value());
        return d.value_or(Map());
    }
};

// Gives UTC text with milliseconds and a Z at the end, such as 2026-02-01T00:00:00.000Z, the form
// in which these tests store the end of a promotion.
QString iso(const QDateTime& at) { return at.toUTC().toString(Qt::ISODateWithMs); }

}  // namespace

// The answer depends on the keys of the patch. Each case holds a single key, so no other key can
// account for its result, and the value 1 is only a filler.
TEST(StorefrontProduitSync, WhichPatchKeysTriggerASync) {
    struct Case {
        QString key;
        bool triggers;
    };
    const Case cases[] = {{K::prixVente, true},   {K::stock, true},      {K::categorie, true}, {K::assetsDigitaux, true},
                          {K::prixAchat, false},  {K::codeBarres, false}, {K::tva, false},      {K::seuilCritique, false}};
    // The four false cases are fields that the public document does not carry, so changing one of
    // them alone gives no reason to rewrite it.
    for (const Case& c : cases) EXPECT_EQ(S::touchesStorefront(Map{{c.key, 1}}), c.triggers) << c.key.toStdString();
    EXPECT_FALSE(S::touchesStorefront(Map{}));
}

// Every database sentinel leaves its key out: its outcome is the server's, not the patch's.
TEST(StorefrontProduitSync, PatchMergedOverTheProduct) {
    // Five of these fields are hit by a sentinel below, nom is left alone, and categorie gets a
    // plain new value.
    const Map product{{K::nom, "Pagne"}, {K::description, "Wax"}, {K::categorie, Map{{"id", "c1"}}}, {K::stock, 3},
                      {K::imagesVitrine, Array{Value("a.jpg")}}, {K::promoFinVitrine, "2026-02-01T00:00:00.000Z"},
                      {K::assetsDigitaux, Array{}}};
    // A sentinel is not worked out locally: stock 3 with increment(2) does not become 5, and it
    // does not stay at 3 either. The key disappears from the merged map, as it does for the two
    // array operations, the server time and the deletion.
    const Map merged = S::mergedWithPatch(
        product, Map{{K::description, docdb::FieldValue::deleteField()}, {K::categorie, Map{{"id", "c2"}}},
                     {K::stock, docdb::FieldValue::increment(2)}, {K::imagesVitrine, docdb::FieldValue::arrayUnion({Value("b.jpg")})},
                     {K::assetsDigitaux, docdb::FieldValue::arrayRemove({Value("x")})},
                     {K::promoFinVitrine, docdb::FieldValue::serverTimestamp()}, {K::prixVente, 500}});
    // The lists are compared in order: nom and categorie keep their places from the product, and
    // prixVente, which the product did not have, comes last.
    EXPECT_EQ(merged.keys(), (QStringList{K::nom, K::categorie, K::prixVente}));
    EXPECT_EQ(merged.value(K::categorie), Value(Map{{"id", "c2"}}));
    EXPECT_EQ(merged.value(K::prixVente), Value(500));
}

// The whole document of a full product, key by key and in order: nothing of the product map
// beyond them, the purchase price least of all.
TEST(StorefrontProduitSync, PublishesTheDocumentItBuildsAndNeverTheProductMap) {
    SyncWorld w;
    // A complete option, which must be published unchanged. The product below adds a second option
    // whose name is blank, and that one must be dropped.
    const Map option{{"id", "o1"}, {"nom", "Taille"}, {"valeurs", Array{Value("S"), Value("M")}}, {"obligatoire", true}};
    const Map variant{{"selection", Map{{"Taille", "S"}}}, {"stock", 3}};
    // Many values are stored in a form that the sync has to tidy: the texts "2" and "30" become
    // numbers, and " 48 h " and the first image address lose their spaces. The role " base" keeps
    // its leading space. The last fields are private ones that must not get through.
    const Map product = published({{K::description, "Wax hollandais"}, {K::image, "https://img.test/main.jpg"},
                                   {K::includePrice, false}, {K::suivreStock, true}, {K::ordreVitrine, "2"},
                                   {K::optionsVitrine, Array{Value(option), Value(Map{{"nom", " "}})}},
                                   {K::variantesVitrine, Array{Value(variant)}}, {K::suivreStockVariantesVitrine, true},
                                   {K::imagesVitrine, Array{Value(" https://img.test/1.jpg "), Value("https://img.test/2.jpg")}},
                                   {K::delaiLivraison, " 48 h "}, {K::paiementTrancheActif, true}, {K::acompteType, "percent"},
                                   {K::acompteValeur, "30"}, {K::roleCadeau, " base"}, {K::codeBarres, Array{Value("123")}},
                                   {K::conditionnements, Array{}}, {K::searchTerme, Array{Value("pa")}}, {K::tva, true}});
    const Map doc = w.doc(product);
    // Comparing the full key list catches an extra field as well as a missing one.
    // promoVitrineActif and typeLivraison are in it although the product has neither: they are
    // published with the defaults false and "physique".
    EXPECT_EQ(doc.keys(),
              (QStringList{PV::produitId, PV::boutiqueId, PV::entrepriseId, PV::nom, PV::prixVente, PV::description, PV::image,
                           PV::includePrice, PV::suivreStock, PV::stock, PV::ordreVitrine, PV::categorieId, PV::categorieNom,
                           PV::categorieImage, PV::optionsVitrine, PV::variantesVitrine, PV::suivreStockVariantesVitrine,
                           PV::imagesVitrine, PV::delaiLivraison, PV::paiementTrancheActif, PV::acompteType, PV::acompteValeur,
                           PV::promoVitrineActif, PV::roleCadeau, PV::typeLivraison, PV::updatedAt}));
    // The main image is 1.jpg, the first of the storefront images, and not the main.jpg stored on
    // the product. updatedAt is left out because the test has no fixed value for it.
    const Map expected{{PV::produitId, "p1"},
                       {PV::boutiqueId, "b1"},
                       {PV::entrepriseId, "E1"},
                       {PV::nom, "Pagne"},
                       {PV::prixVente, 10000},
                       {PV::description, "Wax hollandais"},
                       {PV::image, "https://img.test/1.jpg"},
                       {PV::includePrice, false},
                       {PV::suivreStock, true},
                       {PV::stock, 7},
                       {PV::ordreVitrine, 2},
                       {PV::categorieId, "c1"},
                       {PV::categorieNom, "Pagnes"},
                       {PV::categorieImage, "https://img.test/c1.jpg"},
                       {PV::optionsVitrine, Array{Value(option)}},
                       {PV::variantesVitrine, Array{Value(variant)}},
                       {PV::suivreStockVariantesVitrine, true},
                       {PV::imagesVitrine, Array{Value("https://img.test/1.jpg"), Value("https://img.test/2.jpg")}},
                       {PV::delaiLivraison, "48 h"},
                       {PV::paiementTrancheActif, true},
                       {PV::acompteType, "percent"},
                       {PV::acompteValeur, 30},
                       {PV::promoVitrineActif, false},
                       {PV::roleCadeau, " base"},
                       {PV::typeLivraison, "physique"}};
    for (const auto& [key, value] : expected) EXPECT_EQ(doc.value(key), value) << key.toStdString();
    // Only the kind is checked here, since the moment of the write is not fixed by the test.
    EXPECT_TRUE(doc.value(PV::updatedAt).isTimestamp());

    // Through the product's own writes too: created published, then republished by an update.
    const docdb::DocumentReference created = Produit::create(w.session, w.guard(), w.db(), product);
    // create hands back a reference and not something to await, so the public copy is given its
    // chance to be written here, before it is read.
    w.spin();
    const Map afterCreate = w.data("produits_vitrine/" + created.id());
    EXPECT_EQ(afterCreate.value(PV::nom), Value("Pagne"));
    // The patch names only the product's name. The publication flag and the shop, without which
    // nothing would be published, must therefore come from the record read back from the database.
    Produit::fromJson(created.id(), w.data("produits/" + created.id())).update(w.session, w.guard(), w.db(), Map{{K::nom, "Boubou"}});
    w.spin();
    const Map afterUpdate = w.data("produits_vitrine/" + created.id());
    EXPECT_EQ(afterUpdate.value(PV::nom), Value("Boubou"));
    // The full key list above was checked on the direct sync only. This loop holds the copies made
    // by create and update to the same limit for six private fields.
    for (const Map& d : {doc, afterCreate, afterUpdate})
        for (const QString& privateKey : {K::prixAchat, K::codeBarres, K::conditionnements, K::searchTerme, K::tva, K::publieEnLigne})
            EXPECT_FALSE(d.contains(privateKey)) << privateKey.toStdString();
}

// What is published at all: only the boolean true, and only in a shop.
TEST(StorefrontProduitSync, OnlyTheBooleanTrueInAShopPublishes) {
    SyncWorld w;
    for (const Value& flag : {Value("true"), Value(1), Value(false), Value()}) {
        SCOPED_TRACE(flag.debugString().toStdString());
        // A public copy is put back before every turn, so its absence afterwards proves a deletion
        // and not merely that nothing was written.
        w.put("produits_vitrine/p1", Map{{PV::nom, "Pagne"}});
        EXPECT_FALSE(w.synced("p1", published({{K::publieEnLigne, flag}})).has_value());
    }
    // A category naming no shop: nothing written, nothing deleted.
    for (const Value& cat : {Value(Map{{"id", "c1"}}), Value(categorieOf(QString())), Value("c1"), Value()}) {
        // The four categories are a map without a shop, a shop with an empty id, a bare text and
        // an empty value.
        SCOPED_TRACE(cat.debugString().toStdString());
        // p2 has no earlier copy, so finding none shows that nothing was written, even though the
        // publication flag is true.
        EXPECT_FALSE(w.synced("p2", published({{K::categorie, cat}})).has_value());
        // p3 does have an earlier copy. It must survive unchanged, unlike the copy of a product
        // whose flag is not true, which is deleted above.
        w.put("produits_vitrine/p3", Map{{PV::nom, "ancien"}});
        EXPECT_EQ(w.synced("p3", published({{K::categorie, cat}})), (Map{{PV::nom, "ancien"}}));
    }
    // No enterprise in the shop's map: the empty text.
    EXPECT_EQ(w.doc(published({{K::categorie, categorieOf("b1", QString())}})).value(PV::entrepriseId), Value(""));
    // A switch of another kind than a boolean stops the product from being published.
    for (const QString& key : {K::includePrice, K::suivreStock}) {
        // The text "oui" is not read as true or false: the sync fails with a RecordError, and the
        // check after the spin confirms that no partial document was left behind.
        EXPECT_THROW(await(S::syncFromMap(w.guard(), w.db(), "p4", published({{key, "oui"}}))), records::RecordError);
        w.spin();
        EXPECT_FALSE(w.exists("produits_vitrine/p4"));
    }
}

// First the choice of the base price, then the conditions under which a promotion replaces it.
TEST(StorefrontProduitSync, TheOnlinePriceAndThePromotion) {
    SyncWorld w;
    struct Price {
        const char* name;
        Map product;
        qint64 shown;
    };
    // The online price wins when it is a whole number above zero, and the text "12000" counts as
    // one. Otherwise the sale price of 10000 from the base product is used: "12.5" is not rounded
    // to 12 but set aside. With neither price the document shows 0.
    for (const Price& c : {Price{"online price", published({{K::prixVenteEnLigne, "12000"}}), 12000},
                           Price{"online price 0", published({{K::prixVenteEnLigne, 0}}), 10000},
                           Price{"blank", published({{K::prixVenteEnLigne, "  "}}), 10000},
                           Price{"not whole", published({{K::prixVenteEnLigne, "12.5"}}), 10000},
                           Price{"both absent", published({{K::prixVente, Value()}}), 0}})
        EXPECT_EQ(w.doc(c.product).value(PV::prixVente), Value(c.shown)) << c.name;

    // The promotion dates are built from the world's own clock, so "ended" lies exactly one second
    // in its past whatever the real time is.
    const QDateTime now = w.world.clock.now();
    const QDateTime later = now.addDays(3);
    struct Promo {
        const char* name;
        Map product;
        bool applies;
    };
    // The online price is set to 9000 while the base product still sells at 10000. This shows
    // which of the two a promotion is measured against.
    const auto promo = [](Value prix, Value fin, Value actif = Value(true)) {
        return published({{K::prixVenteEnLigne, 9000}, {K::promoVitrineActif, actif}, {K::prixPromoVitrine, prix},
                          {K::promoBadgeVitrine, " -20 % "}, {K::promoFinVitrine, fin}});
    };
    // A promotion needs the boolean true, a price above 0 and strictly below the online price, and
    // an end that has not passed; having no end is allowed. The case of 9500 settles the
    // reference: it is below the sale price of 10000 but above 9000, and it does not apply.
    for (const Promo& c : {Promo{"live", promo(Value(7200), Value(iso(later))), true},
                           Promo{"live without end", promo(Value("7200"), Value()), true},
                           Promo{"at the price", promo(Value(9000), Value(iso(later))), false},
                           Promo{"above the price", promo(Value(9500), Value()), false},
                           Promo{"of 0", promo(Value(0), Value()), false},
                           Promo{"ended", promo(Value(7200), Value(iso(now.addSecs(-1)))), false},
                           Promo{"switched off", promo(Value(7200), Value(), Value(false)), false},
                           Promo{"switched on by a text", promo(Value(7200), Value(), Value("true")), false}}) {
        SCOPED_TRACE(c.name);
        const Map doc = w.doc(c.product);
        EXPECT_EQ(doc.value(PV::promoVitrineActif), Value(c.applies));
        // When the promotion applies, its price takes the place of the normal one, 7200 for 9000,
        // and the 9000 moves to the crossed-out price checked below.
        EXPECT_EQ(doc.value(PV::prixVente), Value(c.applies ? 7200 : 9000));
        EXPECT_EQ(doc.contains(PV::prixBarreVitrine), c.applies);
        EXPECT_EQ(doc.contains(PV::promoBadgeVitrine), c.applies);
        if (c.applies) {
            EXPECT_EQ(doc.value(PV::prixBarreVitrine), Value(9000));
            EXPECT_EQ(doc.value(PV::promoBadgeVitrine), Value("-20 %"));
        } else {
            // All the cases write to the same document, so the fields of a promotion that applied
            // in an earlier case must be gone by now.
            EXPECT_FALSE(doc.contains(PV::promoFinVitrine));
        }
    }
    // Checked outside the loop because only one of the applying cases has an end date; it must be
    // published exactly as stored.
    EXPECT_EQ(w.doc(promo(Value(7200), Value(iso(later)))).value(PV::promoFinVitrine), Value(iso(later)));
}

// Covers the cleaning of the image list, the instalment fields that depend on their switch, and
// the details derived from digital assets.
TEST(StorefrontProduitSync, ImagesInstalmentsAndDigitalGoods) {
    SyncWorld w;
    Array seven;
    // Read from the left, 1.jpg and 2.jpg are kept, the second 1.jpg is a repeat, and the
    // default.jpg and the empty text are dropped. 3.jpg, 4.jpg and 5.jpg bring the list to its
    // limit of five, so 6.jpg is left out. The limit counts the images kept, not the entries read.
    for (const char* i : {"1.jpg", "2.jpg", "1.jpg", "x/default.jpg", "", "3.jpg", "4.jpg", "5.jpg", "6.jpg"}) seven.push_back(Value(i));
    seven.push_back(Value());
    const Map many = w.doc(published({{K::imagesVitrine, seven}, {K::image, "main.jpg"}}));
    EXPECT_EQ(many.value(PV::imagesVitrine),
              Value(Array{Value("1.jpg"), Value("2.jpg"), Value("3.jpg"), Value("4.jpg"), Value("5.jpg")}));
    // The first image of the cleaned list goes before the product's own main.jpg.
    EXPECT_EQ(many.value(PV::image), Value("1.jpg"));
    const Map placeholders =
        w.doc(published({{K::imagesVitrine, Array{Value("a/default.jpg")}}, {K::image, ProduitDefaults::placeholderImage}}));
    // With only placeholders the list is left out altogether, not published empty, and the
    // placeholder main image is not used to fill it.
    EXPECT_FALSE(placeholders.contains(PV::imagesVitrine));
    EXPECT_EQ(placeholders.value(PV::image), Value(ProduitDefaults::placeholderImage));

    // Here the text "true" counts as off and the product is still published, whereas includePrice
    // and suivreStock refuse a text with an error. With instalments off, the stored type and
    // amount of the deposit stay out of the document.
    const Map off = w.doc(published({{K::paiementTrancheActif, "true"}, {K::acompteType, "fixed"}, {K::acompteValeur, 2000}}));
    EXPECT_EQ(off.value(PV::paiementTrancheActif), Value(false));
    EXPECT_FALSE(off.contains(PV::acompteType));
    EXPECT_FALSE(off.contains(PV::acompteValeur));

    const auto asset = [](const char* id, const char* mime) {
        return Value(Map{{"id", id}, {"nom", "Guide.pdf"}, {"storage_path", "digital/E1/p1/guide.pdf"}, {"mime", mime}});
    };
    // The second asset has nothing but an id and is not counted, hence a count of 1 for two
    // entries.
    const Map pdf = w.doc(published({{K::typeLivraison, "digital"}, {K::modeLivraisonDigital, "fichier"},
                                     {K::assetsDigitaux, Array{asset("a1", "application/pdf"), Value(Map{{"id", "a2"}})}}}));
    EXPECT_EQ(pdf.value(PV::typeLivraison), Value("digital"));
    EXPECT_EQ(pdf.value(PV::modeLivraisonDigital), Value("fichier"));
    EXPECT_EQ(pdf.value(PV::digitalFormatLabel), Value("PDF"));
    EXPECT_EQ(pdf.value(PV::digitalAssetCount), Value(1));
    // The mode is trimmed, and without assets it also serves as the format label. The count is
    // then absent, not 0.
    const Map cle = w.doc(published({{K::typeLivraison, "digital"}, {K::modeLivraisonDigital, " cle "}}));
    EXPECT_EQ(cle.value(PV::modeLivraisonDigital), Value("cle"));
    EXPECT_EQ(cle.value(PV::digitalFormatLabel), Value("cle"));
    EXPECT_FALSE(cle.contains(PV::digitalAssetCount));
    // Only a product stored as digital has a format.
    const Map physical = w.doc(published({{K::typeLivraison, " digital "}, {K::assetsDigitaux, Array{asset("a1", "application/zip")}}}));
    // The type " digital " with its spaces is not taken as digital, although the mode above was
    // trimmed. The asset count does not depend on the type and is still published.
    EXPECT_FALSE(physical.contains(PV::digitalFormatLabel));
    EXPECT_EQ(physical.value(PV::digitalAssetCount), Value(1));
}

TEST(StorefrontProduitSync, APatchRepublishesFromTheRecordHeldBefore) {
    SyncWorld w;
    // This record is never stored under produits, so the public document can only be built from it
    // and the patch. It does not change between calls either: each patch is laid over this same
    // state and not over the result of the one before.
    const Produit held = Produit::fromJson(
        "p1", published({{K::image, "https://img.test/main.jpg"},
                         {K::imagesVitrine, Array{Value("https://img.test/1.jpg"), Value("https://img.test/2.jpg")}}}));
    const auto patched = [&](const Map& patch) {
        await(S::applyProductPatch(w.guard(), w.db(), patch, held));
        w.spin();
        return w.exists("produits_vitrine/p1") ? std::optional(w.data("produits_vitrine/p1")) : std::nullopt;
    };
    // A patch of private fields alone must not create a public copy, even for a product that is
    // published.
    EXPECT_FALSE(patched(Map{{K::codeBarres, Array{Value("123")}}}).has_value());
    const auto cleared = patched(Map{{K::imagesVitrine, docdb::FieldValue::deleteField()}});
    ASSERT_TRUE(cleared.has_value());
    // With its storefront images deleted, the product falls back on its main image, which then
    // also forms the list of one.
    EXPECT_EQ(cleared->value(PV::imagesVitrine), Value(Array{Value("https://img.test/main.jpg")}));
    EXPECT_EQ(cleared->value(PV::image), Value("https://img.test/main.jpg"));
    // This relies on the copy written by the previous patch: switching publication off has to
    // delete it.
    EXPECT_FALSE(patched(Map{{K::publieEnLigne, false}}).has_value());
    // A product without id is no product of the storefront.
    await(S::applyProductPatch(w.guard(), w.db(), Map{{K::nom, "x"}}, Produit::fromJson(QString(), published())));
    w.spin();
    // The whole collection is counted, so a copy written under an unexpected id would show up too.
    // It starts out empty because the patch before removed p1.
    EXPECT_EQ(await(w.db().collection(S::collection).get()).size(), 0);
}

// One query for the shop, the published products republished one by one; the others' public
// copies, and other shops', stay as they are.
TEST(StorefrontProduitSync, AShopsPublishedProductsAreRepublished) {
    SyncWorld w;
    // Of the four products only this one qualifies: b is not published, c belongs to shop b2, and
    // d has the shop id b1 but under enterprise E2.
    w.put("produits/a", published({{K::nom, "A"}}));
    w.put("produits/b", published({{K::nom, "B"}, {K::publieEnLigne, false}}));
    w.put("produits/c", published({{K::nom, "C"}, {K::categorie, categorieOf("b2")}}));
    w.put("produits/d", published({{K::nom, "D"}, {K::categorie, categorieOf("b1", "E2")}}));
    w.put("produits_vitrine/b", Map{{PV::nom, "B ancien"}});
    // A blank shop or a blank enterprise must republish nothing. These calls come before the valid
    // one, while the absence of a copy of a still proves something.
    for (const auto& [shop, ent] : {std::pair<QString, QString>{"", "E1"}, {"b1", ""}}) {
        await(S::syncAllPublishedForBoutique(w.guard(), w.db(), shop, ent));
        w.spin();
        EXPECT_FALSE(w.exists("produits_vitrine/a"));
    }
    await(S::syncAllPublishedForBoutique(w.guard(), w.db(), "b1", "E1"));
    w.spin();
    EXPECT_EQ(w.data("produits_vitrine/a").value(PV::nom), Value("A"));
    // The old copy of an unpublished product stays here, while a sync of that product on its own
    // would delete it.
    EXPECT_EQ(w.data("produits_vitrine/b"), (Map{{PV::nom, "B ancien"}}));
    EXPECT_FALSE(w.exists("produits_vitrine/c"));
    EXPECT_FALSE(w.exists("produits_vitrine/d"));
}

TEST(StorefrontProduitSync, TheCopyRemoved) {
    SyncWorld w;
    // The copy is put in place directly, with no product behind it: removal needs only the id.
    w.put("produits_vitrine/p1", Map{{K::nom, "Pagne"}});
    await(S::remove(w.guard(), w.db(), "p1"));
    w.spin();
    EXPECT_FALSE(w.exists("produits_vitrine/p1"));
}
