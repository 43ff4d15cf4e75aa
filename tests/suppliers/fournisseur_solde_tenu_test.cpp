// The balance a supplier's document keeps: every write of a delivery or an order moves it in its
// own batch by what the full count of the stored documents then says; a supplier stored before
// is counted once and its figures stored; the full count repairs figures that went astray.
#include "suppliers/bon_commande_data.h"
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/fournisseur_data.h"
#include "suppliers/fournisseur_page_state.h"
#include "suppliers/livraison_fournisseur_data.h"
#include "suppliers_fixture.h"

#include "foundation/query_list_model.h"

#include <functional>

using namespace docdb;

namespace {

class SoldeTenuTest : public SuppliersFixture {
protected:
    FournisseurCompteService compte{supplierSources()};
    LivraisonFournisseurData livraisons{supplierSources()};
    BonCommandeData bons{supplierSources()};

    // Sow Import as this version stores a new supplier: nothing to count, its balance kept.
    void keptSow() {
        Map m = sow();
        m.remove("id");
        for (const auto& [k, v] : FournisseurSoldeTenu::counted(FournisseurSolde{})) m.insert(k, v);
        set("fournisseurs/f1", m);
    }
    std::optional<FournisseurSolde> kept() { return FournisseurSoldeTenu::read(get("fournisseurs/f1").data()); }
    LivraisonFournisseur livraison(const QString& id) { return LivraisonFournisseur::fromJson(id, get("livraisons_fournisseur/" + id).data()); }
    BonCommande bon(const QString& id) { return BonCommande::fromJson(id, get("bons_commande/" + id).data()); }
    void payer(const QString& id, const QString& type, qint64 montant) {
        await(compte.enregistrerPaiement(shop(), PaiementFournisseur{.fournisseurId = "f1", .documentId = id, .documentType = type,
                                                                     .paiement = {.montant = montant, .methode = "Espèces"}}));
    }
    // Waits for the figures the writes leave (they commit in the background), then holds them
    // to the full count of the stored documents.
    void expectKept(const FournisseurSolde& expected, const std::string& step) {
        pumpUntil([&] { return kept() == expected; });
        EXPECT_EQ(kept(), expected) << step;
        EXPECT_EQ(await(compte.calculerSolde("B1", "f1")), expected) << step << ": the full count";
        EXPECT_EQ(await(compte.lireSolde("B1", "f1")), expected) << step;
    }
};

}  // namespace

TEST_F(SoldeTenuTest, EachDeliveryAndOrderWriteMovesTheKeptBalanceAsTheFullCountDoes) {
    keptSow();
    QString l1, l2, b1;
    struct Step {
        std::string what;
        std::function<void()> write;
        FournisseurSolde expected;
    };
    const std::vector<Step> steps{
        {"a delivery", [&] { l1 = await(livraisons.create(livraisonForm({}, 100000))).id(); }, {100000, 0, 100000, 1, 0}},
        {"a payment on it", [&] { payer(l1, "livraison", 30000); }, {100000, 30000, 70000, 1, 0}},
        {"a second delivery", [&] { l2 = await(livraisons.create(livraisonForm({}, 50000))).id(); }, {150000, 30000, 120000, 2, 0}},
        {"paid in full", [&] { payer(l2, "livraison", 50000); }, {150000, 80000, 70000, 1, 0}},
        {"then deleted", [&] { await(livraisons.supprimer(livraison(l2))); }, {100000, 30000, 70000, 1, 0}},
        {"an order waiting, validated, paid", [&] {
             b1 = await(bons.create(bonForm(80000))).id();
             pumpUntil([&] { return get("bons_commande/" + b1).exists(); });
             await(bons.valider(bon(b1)));
             pumpUntil([&] { return bon(b1).statut == StatutBonCommande::valide; });
             await(bons.ajouterPaiement(bon(b1), NouveauPaiement{.montant = 10000, .methode = "Espèces"}));
             pumpUntil([&] { return bon(b1).montantPaye == 10000; });
         }, {100000, 30000, 70000, 1, 0}},
        {"a cancelled order", [&] {
             const QString b2 = await(bons.create(bonForm(5000))).id();
             pumpUntil([&] { return get("bons_commande/" + b2).exists(); });
             await(bons.annuler(bon(b2)));
         }, {100000, 30000, 70000, 1, 0}},
        {"the first payment deleted", [&] {
             const LivraisonFournisseur l = livraison(l1);
             await(livraisons.supprimerPaiement(l, FournisseurPaiementEntries::clePaiement(l.paiements.front().toMap(), 0)));
         }, {100000, 0, 100000, 1, 0}},
        {"a spread payment settling everything",
         [&] {
             await(compte.enregistrerPaiement(shop(), PaiementFournisseur{.fournisseurId = "f1", .paiement = {.montant = 100000, .methode = "Espèces"}}));
         }, {100000, 100000, 0, 0, 0}},
    };
    for (const Step& step : steps) {
        step.write();
        expectKept(step.expected, step.what);
    }
}

TEST_F(SoldeTenuTest, ANewSupplierIsKeptFromTheStartAndOneStoredBeforeIsCountedOnce) {
    const DocumentReference created =
        FournisseurData(supplierSources()).create(Map{{"nom", "Bah"}, {"telephone", Value()}, {"email", Value()}, {"adresse", Value()}, {"boutique", shopCopy()}});
    pumpUntil([&] { return get(created.path()).exists(); });
    EXPECT_EQ(FournisseurSoldeTenu::read(get(created.path()).data()), FournisseurSolde{});

    // Sow Import and its documents as an older version stored them: no figures on the supplier.
    Map old = sow();
    old.remove("id");
    set("fournisseurs/f1", old);
    set("livraisons_fournisseur/old", Map{{"numero", "LF-old"}, {"date", Value(QDateTime(QDate(2024, 3, 2), QTime(9, 0)))},
                                          {"date_only", 20240302}, {"fournisseur", sow()}, {"boutique", shopCopy()}, {"total", 40000},
                                          {"paiements", Array{Value(Map{{"id", "p"}, {"montant", 15000}})}}, {"montant_restant", 25000},
                                          {"supprime", false}});
    const FournisseurSolde counted{40000, 15000, 25000, 1, 0};
    EXPECT_FALSE(kept());
    EXPECT_EQ(await(compte.lireSolde("B1", "f1")), counted);
    EXPECT_EQ(kept(), counted) << "the count is stored with its mark";
    // Kept from here: the next delivery moves the stored figures, with no count.
    await(livraisons.create(livraisonForm({}, 10000)));
    pumpUntil([&] { return kept() && kept()->totalAchats == 50000; });
    EXPECT_EQ(kept(), (FournisseurSolde{50000, 15000, 35000, 2, 0}));

    // The directory's header sums the suppliers' kept figures.
    FournisseurPageState page(supplierSources(), shop());
    pumpUntil([&] { return !page.statistiques().loading; });
    EXPECT_EQ(page.statistiques().solde, (FournisseurSolde{50000, 15000, 35000, 2, 0}));
}

TEST_F(SoldeTenuTest, TheFullCountRepairsFiguresGoneAstrayAndASupplierNotStoredKeepsNothing) {
    keptSow();
    await(livraisons.create(livraisonForm({}, 20000)));
    pumpUntil([&] { return kept() && kept()->totalAchats == 20000; });
    // Figures moved by hand, as a fault would leave them.
    await(world.db().doc("fournisseurs/f1").update(Map{{FournisseurSoldeTenu::montantDu, 999}}));
    EXPECT_EQ(await(compte.lireSolde("B1", "f1"))->montantDu, 999) << "the directory reads the supplier's document alone";
    EXPECT_EQ(await(compte.recompterSolde("B1", "f1")).montantDu, 999) << "kept figures stand unless a repair is asked";
    EXPECT_EQ(await(compte.recompterSolde("B1", "f1", true)), (FournisseurSolde{20000, 0, 20000, 1, 0}));
    EXPECT_EQ(kept(), (FournisseurSolde{20000, 0, 20000, 1, 0}));

    // A delivery naming a supplier with no document: written, and no supplier made up for it.
    Map form = livraisonForm({}, 7000);
    form.insert("fournisseur", Map{{"id", "gone"}, {"nom", "Parti"}});
    const DocumentReference l = await(livraisons.create(form));
    EXPECT_TRUE(get(l.path()).exists());
    EXPECT_FALSE(get("fournisseurs/gone").exists());
    EXPECT_EQ(await(compte.lireSolde("B1", "gone")), std::nullopt);
}
