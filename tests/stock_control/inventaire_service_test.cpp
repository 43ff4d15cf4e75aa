// The typed count's save and a count's deletion: the counted units per packaging, what each
// location is corrected to, the limits refused before the commit, the rights asked and a
// deletion that reverses its corrections once.
#include "inventaire_fixture.h"

#include "docdb/types.h"
#include "stock_control/inventaire_presentation.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Tests here run the service through typed() and turn its outcome into text with refusal(): an
// empty string means the call went through, and anything else is the message it was refused with.
// The store is then read back, so the expected numbers are what was really written.
class InventaireServiceTest : public InventaireFixture {
protected:
    Map onlyLine() {
        const auto docs = inventaires();
        EXPECT_EQ(docs.size(), 1u);
        return docs.empty() ? Map() : docs.front().data().value("lignes").toArray().front().toMap();
    }
};

}  // namespace

// lignesFromChamps is called directly, without the store. A field's key is the product id, an
// underscore and the packaging's name, or the product id alone when the product has no packaging.
TEST_F(InventaireServiceTest, PackagingsCountTheirBaseUnits) {
    const Array cartonEtUnite{Value(unite("Unité", 1)), Value(unite("Boîte", 12, "Unité"))};
    struct Case {
        const char* name;
        Array conditionnements;
        QHash<QString, QString> champs;
        qint64 nouveau;
        Map parConditionnement;
    };
    // The first row gives 3 + 2 × 12 = 27. A pallet of 10 boxes counts its total of 120, not 10.
    // For the sack of 2.5 the size is cut to 2 before multiplying, so 2 sacks make 4, where
    // cutting the product of both would make 5. A packaging that adds nothing is left out of the
    // stored map instead of being kept at 0.
    const Case cases[] = {
        {"units and boxes of 12", cartonEtUnite, {{"p1_Unité", "3"}, {"p1_Boîte", "2"}}, 27, Map{{"Unité", 3}, {"Boîte", 2}}},
        {"negative, text and 0 add nothing", cartonEtUnite, {{"p1_Unité", "-4"}, {"p1_Boîte", "deux"}}, 0, Map()},
        {"a box left at 0", cartonEtUnite, {{"p1_Unité", "5"}, {"p1_Boîte", "0"}}, 5, Map{{"Unité", 5}}},
        {"a pallet counts its total units", Array{Value(unite("Palette", 10, "Boîte", 120))}, {{"p1_Palette", "1"}}, 120,
         Map{{"Palette", 1}}},
        {"a box whose size is not whole counts its whole part", Array{Value(unite("Sac", 2.5, "Unité"))}, {{"p1_Sac", "2"}}, 4,
         Map{{"Sac", 2}}},
        {"no packaging: the product's own field", Array(), {{"p1", " 8 "}}, 8, Map()},
        {"no packaging, nothing typed", Array(), {}, 0, Map()},
    };
    for (const Case& c : cases) {
        const Produit p = Produit::fromJson("p1", Map{{"nom", "Lait"}, {"stock", 9}, {"conditionnements", c.conditionnements}});
        const Array lignes = InventaireService::lignesFromChamps({p}, {{"p1", 9}}, c.champs);
        // This has to be an assertion that stops the test, because front() on an empty array is
        // undefined. The case's name is printed since all rows share these checks.
        ASSERT_EQ(lignes.size(), 1u) << c.name;
        const Map l = lignes.front().toMap();
        EXPECT_EQ(l.value("ancien_stock"), Value(9)) << c.name;
        EXPECT_EQ(l.value("nouveau_stock"), Value(c.nouveau)) << c.name;
        EXPECT_EQ(l.value("conditionnements").toMap(), c.parConditionnement) << c.name;
        EXPECT_EQ(l.value("produit").toMap().value("id"), Value("p1")) << c.name;
    }
}

TEST_F(InventaireServiceTest, AFloorCountSetsEachChosenProductToItsCount) {
    // The three products cover a rise, a fall and no change: p1 goes from 10 to 3 + 2 × 12 = 27,
    // p2 from 6 to 0 because no field is given for it, and p3 stays at 4.
    const Produit lait = stocked("p1", 10, Array{Value(unite("Unité", 1)), Value(unite("Boîte", 12, "Unité"))});
    const Produit sucre = stocked("p2", 6);  // chosen, left untouched
    const Produit riz = stocked("p3", 4);
    ASSERT_EQ(refusal(typed().save(shop(), floor, QString("  "), {lait, sucre, riz},
                                   {{"p1_Unité", "3"}, {"p1_Boîte", "2"}, {"p3", "4"}})),
              "");
    EXPECT_EQ(stockOf("p1"), 27);
    EXPECT_EQ(stockOf("p2"), 0) << "a product left untouched is counted 0";
    EXPECT_EQ(stockOf("p3"), 4);
    const Map doc = inventaires().front().data();
    // The lists are compared in order, so a key that is added, dropped or moved fails here. A
    // floor count has neither entrepot nor entrepot_id, and one that fits in its document has no
    // lignes_documents.
    EXPECT_EQ(doc.keys(), (QStringList{"date", "date_only", "note", "lignes", "boutique", "utilisateur", "status", "stock_applied",
                                       "stock_applied_at", "emplacement"}));
    EXPECT_TRUE(doc.value("note").isNull()) << "a blank note is none";
    EXPECT_EQ(doc.value("lignes").toArray().size(), 3u) << "an equal count keeps its line";
    EXPECT_EQ(doc.value("lignes").toArray()[1].toMap().value("nouveau_stock"), Value(0));
    EXPECT_FALSE(doc.value("boutique").toMap().contains("token")) << "the shop without its credentials";
    EXPECT_EQ(doc.value("utilisateur").toMap().value("id"), Value("u1"));
    EXPECT_EQ(doc.value("emplacement").toMap(), (Map{{"type", "rayon"}}));
}

TEST_F(InventaireServiceTest, AWarehouseCountCorrectsOnlyItsRows) {
    // Each product has 50 on the shop floor, far from any warehouse quantity used here, so a
    // correction written to the wrong place would show at once.
    const Produit kept = stocked("p1", 50);
    const Produit newRow = stocked("p2", 50);
    const Produit none = stocked("p3", 50);
    row("p1", "W1", 8);
    ASSERT_EQ(refusal(typed().save(shop(), w1, QString("Dépôt"), {kept, newRow, none}, {{"p1", "6"}, {"p2", "5"}, {"p3", "0"}})), "");
    EXPECT_EQ(rowQty("p1", "W1"), 6);
    EXPECT_EQ(rowQty("p2", "W1"), 5) << "a count of 5 makes the row";
    // rowQty gives -1 when there is no row, which tells this case apart from a row that exists and
    // holds 0.
    EXPECT_EQ(rowQty("p3", "W1"), -1) << "a count of 0 without a row writes nothing";
    for (const QString& id : {"p1", "p2", "p3"}) EXPECT_EQ(stockOf(id), 50) << "the shop floor is left alone";
    const Map doc = inventaires().front().data();
    const Array lignes = doc.value("lignes").toArray();
    // The recorded stock comes from the warehouse's rows and not from the product: p2 has 50 on
    // the floor but no row in W1, so its line goes from 0 to 5.
    EXPECT_EQ(lignes[1].toMap().value("ancien_stock"), Value(0)) << "no row: recorded 0";
    EXPECT_EQ(doc.value("entrepot_id"), Value("W1"));
    EXPECT_EQ(doc.value("entrepot").toMap(), (Map{{"id", "W1"}, {"nom", "Dépôt Matoto"}}));
    EXPECT_EQ(doc.value("note"), Value("Dépôt"));
}

TEST_F(InventaireServiceTest, RefusalsComeBeforeAnyWrite) {
    const Produit p = stocked("p1", 3);
    struct Case {
        const char* name;
        QStringList rights;
        EmplacementStock where;
        std::vector<Produit> produits;
        QString message;
        bool reads;
    };
    // Each row breaks one condition and keeps the others valid, so the message can only come from
    // that condition. The reads column is false throughout: these refusals are decided before the
    // store is even read.
    const Case cases[] = {
        {"without creerInventaire", {"voirInventaire", "supprimerInventaire"}, floor, {p}, tr("access_denied"), false},
        {"a warehouse without its id", {"creerInventaire"}, EmplacementStock::entrepot("", "Dépôt"), {p}, tr("select_warehouse"), false},
        {"no product", {"creerInventaire"}, floor, {}, "Aucune ligne d'inventaire", false},
    };
    for (const Case& c : cases) {
        signInWith(c.rights);
        // The counters are reset after the products are stored and the user is signed in, so that
        // reads() and commits() cover the save alone.
        world.faulty->resetCalls();
        const QString outcome = refusal(typed().save(shop(), c.where, std::nullopt, c.produits, {{"p1", "9"}}));
        EXPECT_EQ(outcome, c.message) << c.name;
        EXPECT_EQ(reads() > 0, c.reads) << c.name;
        EXPECT_EQ(commits(), 0) << c.name;
    }
    EXPECT_EQ(stockOf("p1"), 3);
    signInWith({"creerInventaire"});
    EXPECT_EQ(refusal(typed().save(shop(), floor, std::nullopt, {p}, {{"p1", "9"}})), "") << "the right alone is enough";
    EXPECT_EQ(stockOf("p1"), 9);
    // A second product is used because p1 has just been changed to 9. Its move from 3 to 5 then
    // proves that this other right is also enough by itself.
    const Produit p2 = stocked("p2", 3);
    signInWith({"gererLInventaire"});
    EXPECT_EQ(refusal(typed().save(shop(), floor, std::nullopt, {p2}, {{"p2", "5"}})), "") << "managing the inventory counts too";
    EXPECT_EQ(stockOf("p2"), 5);
}

TEST_F(InventaireServiceTest, PublishedProductsCountTwiceTowardsTheBatchLimit) {
    // Each changed product with a storefront copy takes two writes, the document one: 250 make
    // 501, past what one batch takes; 249 make 499.
    for (int n : {300, 250, 249}) {
        // The size that is accepted comes last. inventaires() counts what is in the store, so a
        // save that went through earlier would spoil the zero expected for the refused sizes. Each
        // round also writes its products again with a stock of 2.
        std::vector<Produit> produits;
        QHash<QString, QString> champs;
        // Seeding goes by slices of 200 products with two writes each, so 400 per batch. One batch
        // for all of them would meet the very limit this test is about.
        for (int i = 0; i < n; i += 200) {
            docdb::WriteBatch seed = world.db().batch();
            for (int j = i; j < std::min(n, i + 200); ++j) {
                const QString id = QStringLiteral("p%1").arg(j);
                const Map p{{"nom", "Produit " + id}, {"stock", 2}};
                seed.set(world.db().doc("produits/" + id), p);
                seed.set(world.db().doc("produits_vitrine/" + id), Map{{"stock", 2}});
                produits.push_back(Produit::fromJson(id, p));
                champs.insert(id, "3");
            }
            await(seed.commit());
        }
        // The seeding batches are commits too, and without this reset they would be counted with
        // the save's.
        world.faulty->resetCalls();
        const bool fits = n < 250;
        EXPECT_EQ(refusal(typed().save(shop(), floor, std::nullopt, produits, champs)), fits ? QString() : tr("inventory_batch_too_large"))
            << n;
        // Zero commits shows that the service counted the writes itself. Had it left the refusal
        // to the store, one commit would have been attempted and counted.
        EXPECT_EQ(commits(), fits ? 1 : 0) << n << ": refused before the commit, not by the store";
        EXPECT_EQ(stockOf("p0"), fits ? 3 : 2) << n;
        // The storefront copy has to move with its product, both to 3 or both still at 2, which is
        // why each changed product costs two writes.
        EXPECT_EQ(field("produits_vitrine/p0", "stock"), Value(fits ? 3 : 2)) << n;
        EXPECT_EQ(inventaires().size(), fits ? 1u : 0u) << n;
    }
}

TEST_F(InventaireServiceTest, DeletingReversesTheStoredCorrectionsAtTheirPlace) {
    stocked("p1", 5);  // counted 10 -> 4, one sold since
    stocked("p2", 7);
    stocked("p3", 20);
    row("p3", "W1", 3);
    // p1 appears on two lines, the second with its numbers as text. Both differences are given
    // back: 10 - 4 = 6 and 2 - 1 = 1, so the current 5 becomes 12. Putting back the old stock of
    // 10 would lose the sale made since the count.
    const Inventaire floorCount = storedInventaire(storeCount("i1", Array{countLine("p1", 10, 4), countLine("p1", "2", "1"), countLine("p2", 7, 7)}));
    const Inventaire warehouseCount = storedInventaire(storeCount("i2", Array{countLine("p3", 0, 3)}, w1));
    const Inventaire equalCount = storedInventaire(storeCount("i3", Array{countLine("p2", 7, 7)}));

    ASSERT_EQ(refusal(typed().remove(floorCount)), "");
    EXPECT_EQ(stockOf("p1"), 12) << "6 and 1 back on the current stock";
    EXPECT_EQ(stockOf("p2"), 7);
    ASSERT_EQ(refusal(typed().remove(warehouseCount)), "");
    // The row held 3 and the count had added 3, so it goes back to 0. It stays as a row at 0,
    // since rowQty would give -1 if it had been removed.
    EXPECT_EQ(rowQty("p3", "W1"), 0);
    EXPECT_EQ(stockOf("p3"), 20) << "a warehouse count leaves the product's own stock";
    std::vector<docdb::WriteBatch> sent;
    // With true, keeping() records the batch and still lets it reach the store, so both its writes
    // and its effect can be checked. With false, as in the next test, it only holds it.
    ASSERT_EQ(refusal(typed(keeping(sent, true)).remove(equalCount)), "");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(paths(sent.front()), (QStringList{"inventaires/i3", "inventaires/i3"})) << "its mark and its deletion only";
    EXPECT_TRUE(inventaires().empty());
}

TEST_F(InventaireServiceTest, TheSameCountDeletedTwiceIsReversedOnce) {
    stocked("p1", 4);
    const Inventaire count = storedInventaire(storeCount("i1", Array{countLine("p1", 10, 4)}));
    // The first device's batch is made, then held before it reaches the store.
    std::vector<docdb::WriteBatch> held;
    // The held deletion reports success although nothing was written. Its batch was built while
    // the count was still stored, which is the state of a device that is late.
    ASSERT_EQ(refusal(typed(keeping(held, false)).remove(count)), "");
    ASSERT_EQ(refusal(typed().remove(count)), "");  // the second device's lands first
    EXPECT_EQ(stockOf("p1"), 10);
    try {
        // The count's document is gone by now, so the held batch fails as a whole and its stock
        // correction fails with it. Applied a second time, the 6 units would take the stock from
        // 10 to 16.
        await(held.front().commit());
        ADD_FAILURE() << "the held batch should be refused";
    } catch (const docdb::Error& e) {
        EXPECT_EQ(e.code(), "not-found");
    }
    EXPECT_EQ(stockOf("p1"), 10) << "reversed once";
    // A second tap after the list caught up reads nothing and writes nothing.
    world.faulty->resetCalls();
    // The count passed is still the old object in memory. Deleting one that is already gone is
    // accepted quietly, not reported as an error.
    EXPECT_EQ(refusal(typed().remove(count)), "");
    EXPECT_EQ(commits(), 0);
    EXPECT_EQ(stockOf("p1"), 10);
}

TEST_F(InventaireServiceTest, ARefusedDeletionLeavesTheCountAndTheStock) {
    stocked("p1", 4);
    const Inventaire count = storedInventaire(storeCount("i1", Array{countLine("p1", 10, 4)}));
    signInWith({"voirInventaire", "creerInventaire"});
    world.faulty->resetCalls();
    EXPECT_EQ(refusal(typed().remove(count)), tr("access_denied"));
    // No read at all means the right is checked before the count or the stock is looked up.
    EXPECT_EQ(reads(), 0);
    signInWith({"supprimerInventaire"});
    // The failure is injected at the commit, after the service has passed its own checks. The
    // store's error reaches the caller as the stock message, not as its own text.
    world.faulty->failWith(docdb::FaultyClient::Kind::Commit, docdb::Error(docdb::Code::Unavailable, "down"));
    EXPECT_EQ(refusal(typed().remove(count)), tr("stock_batch_failed"));
    world.faulty->clearFailure(docdb::FaultyClient::Kind::Commit);
    EXPECT_EQ(stockOf("p1"), 4);
    EXPECT_TRUE(get("inventaires/i1").exists());
    // The same object is used again after the failed commit. Since nothing had been applied, this
    // deletion gives back the full 6 units and the stock goes from 4 to 10.
    EXPECT_EQ(refusal(typed().remove(count)), "") << "the right alone deletes";
    EXPECT_EQ(stockOf("p1"), 10);
    stocked("p2", 4);
    const Inventaire other = storedInventaire(storeCount("i2", Array{countLine("p2", 10, 4)}));
    signInWith({"gererLInventaire"});
    EXPECT_EQ(refusal(typed().remove(other)), "") << "managing the inventory deletes too";
    EXPECT_EQ(stockOf("p2"), 10);
}

TEST_F(InventaireServiceTest, ACountOfTenThousandLinesIsSavedInOneBatchReadBackWholeAndDeleted) {
    // Products as the catalogue stores them: it is their whole maps that used to fill the count's
    // one document past the store's limit at about a thousand lines.
    constexpr int kLines = 10000;
    std::vector<Produit> produits;
    QHash<QString, QString> champs;
    for (int i = 0; i < kLines; i += 400) {
        docdb::WriteBatch seed = world.db().batch();
        for (int j = i; j < std::min(kLines, i + 400); ++j) {
            // Ids are padded to five digits, as in p00042, and the checks further down rebuild
            // them the same way from a line's index.
            const QString id = QStringLiteral("p%1").arg(j, 5, 10, QLatin1Char('0'));
            const Map p{{"nom", "Savon de ménage parfumé " + id}, {"stock", 20}, {"suivre_stock", true}, {"prix_vente", 2500},
                        {"prix_achat", 1800}, {"image", "dorvik-asset://images/produits/" + id + ".jpg"},
                        {"categorie", categorieOf("Entretien")}, {"code_barres", Array{Value("613" + id), Value("614" + id)}},
                        {"conditionnements", Array{Value(unite("Unité", 1))}}, {"description", QString(200, QLatin1Char('d'))}};
            seed.set(world.db().doc("produits/" + id), p);
            produits.push_back(Produit::fromJson(id, p));
            // Every twenty-second product found one more than recorded: 455 would be too many.
            champs.insert(InventaireService::champ(id, "Unité"), j % 23 == 0 ? "21" : "20");
        }
        await(seed.commit());
    }
    world.faulty->resetCalls();
    ASSERT_EQ(refusal(typed().save(shop(), floor, QString("Tout le magasin"), produits, champs)), "");
    // Indexes divisible by 23 run from 0 to 9982, which makes 435 changed products and as many
    // stock writes. These products have no storefront copy, so room is left in the batch for the
    // count and the documents holding its further lines.
    EXPECT_EQ(commits(), 1) << "the count, its further lines and its corrections in one batch";
    EXPECT_EQ(stockOf("p00000"), 21);
    EXPECT_EQ(stockOf("p00001"), 20);

    const auto docs = inventaires();
    ASSERT_EQ(docs.size(), 1u);
    // This object is built from the count's own document only, so it holds part of the lines.
    // lignesDocuments tells that others are stored beside it, and code that needs each line must
    // go through withAllLines first.
    const Inventaire count = Inventaire::fromJson(docs.front().id(), docs.front().data());
    EXPECT_GT(count.lignesDocuments, 0);
    EXPECT_LT(count.lignes.size(), size_t(kLines));
    // The label gives the full 10000 from the partial count, so a list can show it without loading
    // the further lines.
    EXPECT_EQ(InventairePresentation::articles(count), QString("10000 ") + tr("articles"));
    const Inventaire whole = await(InventaireService::withAllLines(world.db(), world.guard(), count));
    ASSERT_EQ(whole.lignes.size(), size_t(kLines));
    // The places checked are both ends and the middle, where a wrong joining order would show.
    // Only index 0 was counted 21: 4999 leaves 8 when divided by 23, and 9999 leaves 17.
    for (int i : {0, 1, 4999, kLines - 1}) {
        const Map l = whole.lignes[size_t(i)].toMap();
        const QString id = QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0'));
        EXPECT_EQ(l.value("produit").toMap(), (Map{{"id", id}, {"nom", "Savon de ménage parfumé " + id},
                                                   {"image", "dorvik-asset://images/produits/" + id + ".jpg"}, {"prix_achat", 1800}}))
            << "in counted order, the product as the count's screens read it";
        EXPECT_EQ(l.value("ancien_stock"), Value(20)) << i;
        EXPECT_EQ(l.value("nouveau_stock"), Value(i % 23 == 0 ? 21 : 20)) << i;
    }

    // The partial count is passed on purpose, not the whole one: remove has to find the further
    // lines itself.
    ASSERT_EQ(refusal(typed().remove(count)), "");
    EXPECT_EQ(stockOf("p00000"), 20) << "every line reversed, those beside the count too";
    EXPECT_TRUE(inventaires().empty());
    // The further lines need their own check, because inventaires() lists the counts and not the
    // documents stored under them.
    EXPECT_FALSE(get(docs.front().path() + "/inventaire_lignes/1").exists()) << "its further lines go with it";
}

TEST_F(InventaireServiceTest, ACountThatFitsKeepsItsLinesInItsOwnDocument) {
    const Produit p = stocked("p1", 3);
    std::vector<docdb::WriteBatch> sent;
    ASSERT_EQ(refusal(typed(keeping(sent, true)).save(shop(), floor, std::nullopt, {p}, {{"p1", "5"}})), "");
    ASSERT_EQ(sent.size(), 1u);
    // Two writes are the least a changed count can take. Lines moved to a document of their own
    // would show here as a third path.
    EXPECT_EQ(paths(sent.front()).size(), 2u) << "the count and one stock increment";
    const Map doc = inventaires().front().data();
    EXPECT_FALSE(doc.contains("lignes_documents"));
    EXPECT_EQ(doc.value("lignes").toArray().front().toMap().value("produit").toMap().keys(), (QStringList{"id", "nom", "image", "prix_achat"}))
        << "the product as the count's screens read it, not its whole map";
}
