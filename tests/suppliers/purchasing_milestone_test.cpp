// A shop's purchasing from end to end in the embedded store, through the services alone: a
// supplier, an order validated, a delivery into a warehouse, a spread payment, the balances, the
// delivery deleted and found in the supplier's trail.
#include "suppliers/bon_commande_data.h"
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/fournisseur_data.h"
#include "suppliers/fournisseur_trace_service.h"
#include "suppliers/livraison_fournisseur_data.h"
#include "suppliers_fixture.h"

using namespace docdb;

// Each step works on what the one before stored, and the clock is moved by hand so that every
// document gets its own date: order on 2 March, deliveries on 5 and 10 March. The figures follow
// from there: 100000 and 30000 delivered, 70000 paid, then the first delivery deleted.
TEST_F(SuppliersFixture, ASupplierOrderDeliveryPaymentAndDeletionFromEndToEnd) {
    const SupplierSources s = supplierSources();
    FournisseurData fournisseurs(s);
    BonCommandeData bons(s);
    LivraisonFournisseurData livraisons(s);
    FournisseurCompteService compte(s);
    FournisseurTraceService trail(s);
    product("p1", 0);
    product("p2", 0);
    warehouse("w1", "Dépôt Matoto", {Value(shopRef("B1", "Boutique Kaloum"))});

    // create() hands back the reference at once rather than a task, so the document has to be
    // waited for before it is read.
    const DocumentReference f = fournisseurs.create(Map{{"nom", "Sow Import"}, {"telephone", "620000001"}, {"email", Value()},
                                                        {"adresse", Value()}, {"boutique", shopCopy()}});
    pumpUntil([&] { return get(f.path()).exists(); });
    const Fournisseur sowImport = Fournisseur::fromJson(f.id(), get(f.path()).data());

    world.clock.setNow(QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
    Map order = bonForm(30000);
    // bonForm() names the fixture's supplier f1; the order must carry the supplier just created,
    // or the reads by f.id() below would miss it. The two deliveries do the same.
    order.insert("fournisseur", sowImport.toJson());
    const QString bc = await(bons.create(order)).id();
    const BonCommande pending = BonCommande::fromJson(bc, get("bons_commande/" + bc).data());
    EXPECT_EQ(pending.numero, "BC000001");
    EXPECT_EQ(pending.statut, StatutBonCommande::enAttente);
    await(bons.valider(pending));
    waitForField("bons_commande/" + bc, "statut", Value("valide"));

    // The goods into the warehouse, the document and its rows in one commit; later an amount
    // owed without goods.
    world.clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    // The two rows add up to the total given: 4 × 10000 + 6 × 10000 = 100000.
    Map goods = livraisonForm({ligne("p1", 4, 10000), ligne("p2", 6, 10000)}, 100000,
                              Value(Map{{"type", "entrepot"}, {"entrepot_id", "w1"}, {"entrepot_nom", "Dépôt Matoto"}}));
    goods.insert("fournisseur", sowImport.toJson());
    // Taken just before the creation, so that the difference below counts this delivery's commits
    // and not the earlier ones.
    const int commits = world.faulty->calls(docdb::FaultyClient::Kind::Commit);
    const QString lf = await(livraisons.create(goods)).id();
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::Commit) - commits, 1);
    EXPECT_EQ(field("livraisons_fournisseur/" + lf, "numero"), Value("LF000001"));
    EXPECT_EQ(rowQty("p1", "w1"), 4);
    EXPECT_EQ(rowQty("p2", "w1"), 6);
    world.clock.setNow(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    // No rows, so this delivery moves no stock; it only adds 30000 to what is owed.
    Map owed = livraisonForm({}, 30000);
    owed.insert("fournisseur", sowImport.toJson());
    const QString later = await(livraisons.create(owed)).id();

    // No document is named, so the service chooses where the money goes. The delivery of 5 March
    // owes 100000 and takes all 70000, which leaves the one of 10 March with its whole 30000 to
    // pay.
    await(compte.enregistrerPaiement(shop(), PaiementFournisseur{.fournisseurId = f.id(), .paiement = {.montant = 70000, .methode = "Espèces"}}));
    waitForField("livraisons_fournisseur/" + lf, "montant_paye", Value(70000));
    EXPECT_EQ(field("livraisons_fournisseur/" + later, "montant_restant"), Value(30000));
    const FournisseurSolde solde = await(compte.calculerSolde("B1", f.id()));
    // 100000 + 30000 = 130000 bought, 70000 paid, 60000 due, over two deliveries.
    EXPECT_EQ(solde, (FournisseurSolde{130000, 70000, 60000, 2, 0})) << "a validated order owes nothing yet";
    EXPECT_EQ(await(compte.calculerSoldeBoutique("B1")), solde);

    // Read again from the store, because the payment changed the document after it was created.
    await(livraisons.supprimer(LivraisonFournisseur::fromJson(lf, get("livraisons_fournisseur/" + lf).data())));
    EXPECT_EQ(rowQty("p1", "w1"), 0);
    EXPECT_EQ(rowQty("p2", "w1"), 0);
    // The deleted delivery leaves with its payment as well as its total. Were the 70000 still
    // counted against the remaining 30000, the balance would be -40000.
    EXPECT_EQ(await(compte.calculerSolde("B1", f.id())).montantDu, 30000);
    // front() needs at least one trace, so the trail is asked again until it holds one.
    pumpUntil([&] { return !await(trail.loadTraces("B1", f.id())).empty(); });
    const Map trace = await(trail.loadTraces("B1", f.id())).front();
    EXPECT_EQ(trace.value("action"), Value("suppression_livraison"));
    EXPECT_EQ(trace.value("document_id"), Value(lf));
    EXPECT_EQ(await(compte.compterDonneesLiees("B1", f.id())).nbBonsCommande, 1);
}
