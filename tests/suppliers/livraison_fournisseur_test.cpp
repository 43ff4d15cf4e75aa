// Direct supplier deliveries: their reading, their stock in the document's one batch (floor or
// warehouse, and taken back at deletion), entries and receipts, and the deletion read from the
// stored delivery.
#include "suppliers/livraison_fournisseur.h"
#include "suppliers/livraison_fournisseur_data.h"
#include "suppliers_fixture.h"

#include "foundation/record_fields.h"
#include "stock/stock_error.h"

using namespace docdb;

namespace {

// The stored sums disagree with the entries on purpose: montant_paye is 0 although two active
// entries make 30000. The third, of 5000, is marked deleted. Lines and stock_applied are left out
// to exercise their defaults.
Map storedLivraison() {
    return Map{{"numero", "LF000001"},
               {"date", Value(QDateTime(QDate(2024, 3, 10), QTime(9, 0)))},
               {"date_only", 20240310},
               {"fournisseur", Map{{"id", "f1"}, {"nom", "Sow Import"}}},
               {"boutique", Map{{"id", "B1"}}},
               {"utilisateur", Map{{"id", "u1"}}},
               {"total", 100000},
               {"montant_paye", 0},
               {"montant_restant", 100000},
               {"paiements", Array{Value(Map{{"id", "a"}, {"montant", 20000}}), Value(Map{{"id", "b"}, {"montant", 10000}}),
                                   Value(Map{{"id", "c"}, {"montant", 5000}, {"supprime", true}})}}};
}

class LivraisonData : public SuppliersFixture {
protected:
    // Initialised after the base class, so the fixture's sources can already be used here.
    LivraisonFournisseurData data{supplierSources()};

    // Returns the delivery as read back from the store, so the tests check what was written and
    // not what was passed in.
    LivraisonFournisseur create(const Map& form) {
        const DocumentReference ref = await(data.create(form));
        return read(ref.id());
    }
    LivraisonFournisseur read(const QString& id) { return LivraisonFournisseur::fromJson(id, get("livraisons_fournisseur/" + id).data()); }
};

}  // namespace

TEST(LivraisonFournisseurRecord, PaidAmountsComeFromTheActiveEntriesAndTheRecordIsStrictWhereItMustBe) {
    const LivraisonFournisseur l = LivraisonFournisseur::fromJson("l1", storedLivraison());
    // Worked out from the entries, whatever the document says: 20000 + 10000 = 30000 paid, and
    // 100000 - 30000 = 70000 left.
    EXPECT_EQ(l.montantPaye, 30000);
    EXPECT_EQ(l.montantRestant, 70000);
    EXPECT_TRUE(l.lignes.empty());
    EXPECT_FALSE(l.stockApplied);
    EXPECT_EQ(l.paiementsActifs().size(), 2u);

    // Compared as an ordered list. The foreign fields come after these keys, and only when they
    // are set.
    const QStringList order{"numero", "date", "date_only", "lignes", "fournisseur", "boutique", "utilisateur", "note", "total",
                            "paiements", "montant_paye", "montant_restant", "recus", "stock_applied", "supprime"};
    EXPECT_EQ(l.toJson().keys(), order);
    Map foreign = storedLivraison();
    foreign.insert("devise", "USD");
    // A fractional amount is cut, not rounded: 1205.7 reads as 1205.
    foreign.insert("montant_devise", 1205.7);
    foreign.insert("taux", 8600.5);
    // An unreadable place is dropped and the delivery still reads, unlike the fields tried below.
    foreign.insert("reception_emplacement", "not a place");
    const LivraisonFournisseur f = LivraisonFournisseur::fromJson("l1", foreign);
    EXPECT_EQ(f.montantDevise, 1205);
    EXPECT_FALSE(f.receptionEmplacement.has_value());
    EXPECT_EQ(f.toJson().keys(), order + QStringList({"devise", "montant_devise", "taux"}));

    for (const auto& [key, value] : std::vector<std::pair<QString, Value>>{
             {"stock_applied", Value("true")}, {"numero", Value()}, {"date", Value("2024-03-10")}, {"fournisseur", Value()},
             {"utilisateur", Value("u1")}}) {
        // A new copy for each key, so that the error can only come from the one value that was
        // changed.
        Map bad = storedLivraison();
        bad.insert(key, value);
        EXPECT_THROW(LivraisonFournisseur::fromJson("l1", bad), records::RecordError) << key.toStdString();
    }
}

TEST_F(LivraisonData, LinesRaiseTheFloorStockInTheDocumentsBatchAndTheDeletionTakesItBackStoppingAtZero) {
    product("p1", 10);
    world.clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(15, 0)));
    // Two lines name the same product. They must add up to 5 within the batch, 10 + 3 + 2 = 15; if
    // each wrote its own result from the first stock, one would overwrite the other.
    LivraisonFournisseur l = create(livraisonForm({ligne("p1", 3), ligne("p1", 2)}, 5000));
    EXPECT_EQ(l.numero, "LF000001");
    // The date number follows the clock set above: 5 March 2024 gives 20240305.
    EXPECT_EQ(l.dateOnly, 20240305);
    EXPECT_TRUE(l.stockApplied);
    EXPECT_EQ(l.montantRestant, 5000);
    EXPECT_EQ(field("livraisons_fournisseur/" + l.id, "supprime"), Value(false));
    EXPECT_EQ(stockOf("p1"), 15);

    set("produits/p1", Map{{"nom", "Produit p1"}, {"stock", 2}});  // most of it sold since
    // The deletion would take back 5 where 2 are left. On the floor it stops at 0 instead of
    // refusing or going to -3.
    await(data.supprimer(l));
    EXPECT_EQ(stockOf("p1"), 0);
    l = read(l.id);
    EXPECT_TRUE(l.supprime);
    EXPECT_FALSE(l.stockApplied);
    // Read straight from the document, because fromJson works the remainder out again from the
    // total and the entries.
    EXPECT_EQ(field("livraisons_fournisseur/" + l.id, "montant_restant"), Value(0));
    // The trace may arrive after the deletion has finished, so the test waits for it.
    pumpUntil([&] { return traces() == 1; });
    const Map trace = await(world.db().collection("traces_fournisseur").get()).docs().front().data();
    EXPECT_EQ(trace.value("action"), Value("suppression_livraison"));
    EXPECT_EQ(trace.value("document_numero"), Value("LF000001"));
    EXPECT_EQ(trace.value("payload").toMap().value("stock_applied"), Value(true));  // as it was before
}

TEST_F(LivraisonData, AnAmountOnlyDeliveryMovesNoStockAndAPlaceWithoutWarehouseMeansTheFloor) {
    product("p1", 4);
    LivraisonFournisseur amount = create(livraisonForm({}, 80000));
    // Without lines the flag stays false, and that is what keeps the deletion below from touching
    // the 4 in stock.
    EXPECT_FALSE(amount.stockApplied);
    await(data.supprimer(amount));
    EXPECT_EQ(stockOf("p1"), 4);

    // The type says warehouse but the id is null, so the goods go to the floor, 4 + 3 = 7, and no
    // warehouse row is created.
    create(livraisonForm({ligne("p1", 3)}, 3000, Value(Map{{"type", "entrepot"}, {"entrepot_id", Value()}})));
    EXPECT_EQ(stockOf("p1"), 7);
    EXPECT_EQ(count("stock_emplacements"), 0);
}

TEST_F(LivraisonData, AWarehouseDeliveryMovesItsRowsOnlyAndIsNotTakenBackOnceItsUnitsLeft) {
    product("p1", 10);
    warehouse("w1", "Dépôt Matoto", {Value(shopRef("B1", "Boutique Kaloum"))});
    const Value place(Map{{"type", "entrepot"}, {"entrepot_id", "w1"}, {"entrepot_nom", "Dépôt Matoto"}});
    LivraisonFournisseur l = create(livraisonForm({ligne("p1", 5)}, 5000, place));
    // The warehouse row takes the 5 units and the product's floor stock stays at 10; the two are
    // separate counts.
    EXPECT_EQ(rowQty("p1", "w1"), 5);
    EXPECT_EQ(stockOf("p1"), 10);

    namedRow("p1", "w1", 1, "Produit p1");  // 4 of the 5 moved on
    // Taking 5 from a row of 1 is refused, where the floor would have stopped at zero. The refusal
    // is complete: no deletion mark, no change to the row and no trace.
    EXPECT_EQ(refusal(data.supprimer(l)), AppTranslations::tr("transfer_insufficient_source_stock"));
    EXPECT_FALSE(read(l.id).supprime);
    EXPECT_EQ(rowQty("p1", "w1"), 1);
    EXPECT_EQ(traces(), 0);

    // With the 5 units back in the row the same deletion goes through.
    namedRow("p1", "w1", 5, "Produit p1");
    await(data.supprimer(l));
    EXPECT_EQ(rowQty("p1", "w1"), 0);
    EXPECT_EQ(stockOf("p1"), 10);
}

TEST_F(LivraisonData, TheStoredDeliveryDecidesItsDeletion) {
    product("p1", 0);
    // This copy is never read again, so it goes on showing an active delivery with its stock
    // applied.
    const LivraisonFournisseur card = create(livraisonForm({ligne("p1", 5)}, 5000));
    EXPECT_EQ(stockOf("p1"), 5);
    await(data.supprimer(card));  // another device
    pumpUntil([&] { return traces() == 1; });
    // Puts the stock back to 5, so that taking it back a second time would show as 0.
    product("p1", 5);

    // The stored document already carries the deletion, and it wins over the outdated copy: no
    // stock moves and no second trace is left.
    await(data.supprimer(card));  // this card still shows it active
    EXPECT_EQ(stockOf("p1"), 5);
    // Gives a trace written by mistake the chance to arrive before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(traces(), 1);
}

TEST_F(LivraisonData, ARefusedBatchWritesNeitherTheDeliveryNorItsStock) {
    product("p1", 1);
    // Makes the commit itself fail, after the delivery and its stock have been put in the same
    // batch. The caller sees the stock message, not the text of the store's error.
    world.faulty->failWith(docdb::FaultyClient::Kind::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    EXPECT_EQ(refusal(data.create(livraisonForm({ligne("p1", 2)}, 2000))), AppTranslations::tr("stock_batch_failed"));
    world.faulty->clearFailure(docdb::FaultyClient::Kind::Commit);
    EXPECT_EQ(count("livraisons_fournisseur"), 0);
    EXPECT_EQ(stockOf("p1"), 1);
}

TEST_F(LivraisonData, EntriesAreMarkedNeverRemovedAndEachDeletionLeavesItsTrace) {
    LivraisonFournisseur l = create(livraisonForm({}, 50000));
    await(data.ajouterPaiement(l, NouveauPaiement{.montant = 30000, .methode = "Espèces"}));
    // The record in hand is a snapshot, so the test waits for the stored sum and then reads it
    // again.
    waitForField("livraisons_fournisseur/" + l.id, "montant_paye", Value(30000));
    l = read(l.id);
    EXPECT_EQ(l.montantRestant, 20000);
    // The entry is only marked as deleted: it no longer counts, which brings the remainder from
    // 20000 back to 50000, but it stays in the list.
    await(data.supprimerPaiement(l, l.paiements.front().toMap().value("id").toString()));
    waitForField("livraisons_fournisseur/" + l.id, "montant_restant", Value(50000));
    l = read(l.id);
    EXPECT_EQ(l.paiements.size(), 1u);
    EXPECT_EQ(l.paiements.front().toMap().value("supprime"), Value(true));

    for (const char* name : {"a.pdf", "b.jpg", "c.png"}) data.ajouterRecu(l, name, QStringLiteral("files/") + name);
    pumpUntil([&] { return read(l.id).recus.size() == 3; });
    // An entry written before receipts had ids goes by its address.
    Array recus = read(l.id).recus;
    Map legacy = recus[1].toMap();
    legacy.remove("id");
    recus[1] = Value(legacy);
    // Receipts live in one array field, so the changed entry is written back together with the
    // whole array.
    await(world.db().doc("livraisons_fournisseur/" + l.id).update(Map{{"recus", recus}}));
    data.supprimerRecu(read(l.id), "files/b.jpg");
    pumpUntil([&] { return read(l.id).recusActifs().size() == 2; });
    // One trace comes from the deleted payment and one from the deleted receipt; adding them left
    // none.
    pumpUntil([&] { return traces() == 2; });
    EXPECT_EQ(read(l.id).recus.size(), 3u);
}

TEST_F(LivraisonData, EveryOperationNeedsTheSupplierKeepersRight) {
    product("p1", 0);
    // Created while the user still has the right, so that there is a real delivery to refuse
    // changes on.
    const LivraisonFournisseur l = create(livraisonForm({ligne("p1", 1)}, 1000));
    signInWith({"voirFournisseur"});
    EXPECT_EQ(refusal(data.create(livraisonForm({ligne("p1", 1)}, 1000))), AppTranslations::tr("access_denied"));
    EXPECT_EQ(refusal(data.supprimer(l)), AppTranslations::tr("access_denied"));
    // This one throws from the call itself, so it is caught without waiting for a task.
    EXPECT_THROW(data.ajouterPaiement(l, NouveauPaiement{.montant = 1}), StockError);
    EXPECT_EQ(stockOf("p1"), 1);
    EXPECT_FALSE(read(l.id).supprime);
}
