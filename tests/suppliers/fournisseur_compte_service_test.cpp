// The supplier account: what is owed, the unpaid documents from the oldest, payments spread
// over them (in another currency too), each document read just before its entry, and what
// blocks a supplier's deletion.
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers_fixture.h"

using namespace docdb;

namespace {

// Checks the sums, the list of unpaid documents and the spreading of payments over deliveries and
// orders stored directly. livraison() and bon() write documents with chosen amounts; pay() sends a
// payment naming no document, so the service divides it over the unpaid ones, and the cases read
// the resulting entries by path. Documents carry over within a case, so a later payment depends on
// what the earlier ones left owing.
class CompteTest : public SuppliersFixture {
protected:
    FournisseurCompteService compte{supplierSources()};

    // A stored document of supplier f1 in shop B1, dated on that day of March 2024.
    QString livraison(const QString& id, int day, qint64 total, qint64 paid = 0, bool supprime = false) {
        Array paiements;
        // A paid amount gets an entry of its own, so the list agrees with montant_paye; a deleted
        // delivery keeps the entry but stores 0 paid and 0 owed.
        if (paid) paiements.push_back(Value(Map{{"id", id + "-p"}, {"montant", paid}, {"supprime", false}}));
        set("livraisons_fournisseur/" + id,
            Map{{"numero", "LF-" + id}, {"date", Value(QDateTime(QDate(2024, 3, day), QTime(9, 0)))}, {"date_only", 20240300 + day},
                {"lignes", Array()}, {"fournisseur", sow()}, {"boutique", shopCopy()}, {"utilisateur", Map{{"id", "u1"}}},
                {"total", total}, {"paiements", paiements}, {"montant_paye", supprime ? 0 : paid},
                {"montant_restant", supprime ? 0 : std::max<qint64>(total - paid, 0)}, {"recus", Array()},
                {"stock_applied", false}, {"supprime", supprime}});
        return id;
    }
    QString bon(const QString& id, int day, qint64 total, const QString& statut = "recu") {
        set("bons_commande/" + id, Map{{"numero", "BC-" + id}, {"date", Value(QDateTime(QDate(2024, 3, day), QTime(9, 0)))},
                                       {"date_only", 20240300 + day}, {"statut", statut}, {"lignes", Array()}, {"fournisseur", sow()},
                                       {"boutique", shopCopy()}, {"utilisateur", Map{{"id", "u1"}}}, {"total", total},
                                       {"paiements", Array()}, {"montant_paye", 0}, {"montant_restant", total}});
        return id;
    }
    Array entries(const QString& path) { return field(path, "paiements").toArray(); }
    // The account service appends without waiting: until the document holds n entries.
    void waitForEntries(const QString& path, size_t n) { pumpUntil([&] { return entries(path).size() == n; }); }
    void pay(qint64 montant, std::optional<QString> devise = std::nullopt, std::optional<double> taux = std::nullopt) {
        // montantDevise is 1 whatever the payment, so a right foreign amount on an entry can only
        // have been worked out from montant and taux.
        await(compte.enregistrerPaiement(shop(), PaiementFournisseur{.fournisseurId = "f1",
                                                                     .paiement = {.montant = montant, .methode = "Espèces",
                                                                                  .devise = devise, .montantDevise = 1, .taux = taux}}));
    }
};

}  // namespace

TEST_F(CompteTest, BalancesCountDeliveriesNotDeletedAndReceivedOrdersOnly) {
    livraison("l1", 10, 100000, 40000);
    bon("b1", 2, 50000);
    bon("b2", 3, 70000, "enAttente");
    bon("b3", 4, 90000, "annule");
    livraison("l2", 5, 30000, 0, true);
    set("livraisons_fournisseur/other", Map{{"boutique", Map{{"id", "B2"}}}, {"fournisseur", sow()}, {"total", 999}, {"montant_restant", 999}});

    // l1 and b1 alone count: 100000 + 50000 in all, 40000 paid, 110000 left, one delivery and one
    // order. The pending b2, the cancelled b3, the deleted l2 and the delivery of shop B2 stay
    // out.
    const FournisseurSolde expected{150000, 40000, 110000, 1, 1};
    EXPECT_EQ(await(compte.calculerSolde("B1", "f1")), expected);
    EXPECT_EQ(await(compte.calculerSoldeBoutique("B1")), expected);
    const std::vector<DocumentImpaye> impayes = await(compte.getDocumentsImpayes("B1", "f1"));
    ASSERT_EQ(impayes.size(), 2u);
    // b1 is dated the 2nd and l1 the 10th, so the order comes first though it was stored second.
    EXPECT_EQ(impayes[0].documentId, "b1");
    EXPECT_EQ(impayes[0].documentType, "bon_commande");
    EXPECT_EQ(impayes[1].montantRestant, 60000);

    const FournisseurDonneesLiees liees = await(compte.compterDonneesLiees("B1", "f1"));
    EXPECT_EQ(liees.nbLivraisons, 1);
    // Linked documents follow another rule than the balance: orders count whatever their status,
    // while the deleted delivery is still left out.
    EXPECT_EQ(liees.nbBonsCommande, 3);
}

TEST_F(CompteTest, ASpreadPaysTheOldestFirstAndKeepsAnEntryWrittenMeanwhile) {
    livraison("l1", 10, 60000);
    bon("b1", 2, 30000);
    // Another device paid the delivery after this one listed it: the spread reads it again.
    await(world.db().doc("livraisons_fournisseur/l1").update(
        Map{{"paiements", Array{Value(Map{{"id", "other"}, {"montant", 10000}})}}, {"montant_restant", 50000}}));
    // b1 is older and takes its 30000 first; the 40000 left goes to l1, which then owes 50000 -
    // 40000 = 10000. The other device's entry stays at index 0.
    pay(70000);
    waitForEntries("livraisons_fournisseur/l1", 2);
    waitForEntries("bons_commande/b1", 1);
    EXPECT_EQ(entries("bons_commande/b1")[0].toMap().value("montant"), Value(30000));
    EXPECT_EQ(entries("livraisons_fournisseur/l1")[1].toMap().value("montant"), Value(40000));
    waitForField("livraisons_fournisseur/l1", "montant_restant", Value(10000));
    EXPECT_FALSE(entries("bons_commande/b1")[0].toMap().contains("devise"));

    // Dated the 1st, l9 would be first in line if fully paid documents were not passed over.
    livraison("l9", 1, 10000, 10000);  // nothing owed on it
    // l1 takes its last 10000, and the other 40000 is written to no document.
    pay(50000);                         // what is left after the last unpaid document
    QCoreApplication::processEvents();
    EXPECT_EQ(entries("livraisons_fournisseur/l9").size(), 1u);
    EXPECT_EQ(await(compte.calculerSolde("B1", "f1")).montantDu, 0);
}

TEST_F(CompteTest, AForeignPaymentCarriesEachPartInItsCurrencyAndTheShopsCurrencyNone) {
    livraison("l1", 10, 860000);
    livraison("l2", 11, 860000);
    // l1 takes the whole payment, leaving l2 as the oldest unpaid document for the two payments
    // below.
    pay(860000, QStringLiteral("USD"), 8600);
    waitForEntries("livraisons_fournisseur/l1", 1);
    const Map part = entries("livraisons_fournisseur/l1")[0].toMap();
    // 860000 at 8600 is 100 dollars, stored in hundredths as 10000.
    EXPECT_EQ(part.value("montant_devise"), Value(10000));
    EXPECT_EQ(part.value("devise"), Value("USD"));

    // The shop's own currency and a rate of 0, which cannot be divided by, both leave a plain
    // entry without the three foreign fields.
    for (const auto& [devise, taux] : std::vector<std::pair<QString, double>>{{"GNF", 1}, {"USD", 0}}) {
        const size_t before = entries("livraisons_fournisseur/l2").size();
        pay(1000, devise, taux);
        waitForEntries("livraisons_fournisseur/l2", before + 1);
        const Map e = entries("livraisons_fournisseur/l2").back().toMap();
        EXPECT_FALSE(e.contains("devise") || e.contains("montant_devise") || e.contains("taux")) << devise.toStdString();
    }
}

TEST_F(CompteTest, APaymentOnOneDocumentNeedsTheRightAndSkipsADocumentGone) {
    bon("b1", 2, 30000, "valide");
    // No document has this id, and the call must still end without throwing.
    await(compte.enregistrerPaiement(shop(), PaiementFournisseur{.fournisseurId = "f1", .documentId = "gone", .documentType = "livraison",
                                                                 .paiement = {.montant = 100}}));
    signInWith({"voirFournisseur", "modifierFournisseur"});  // no right on orders: paid as the supplier's keeper
    // A payment aimed at one document reaches an order that is only valide, while the balance
    // takes in received ones.
    await(compte.enregistrerPaiement(shop(), PaiementFournisseur{.fournisseurId = "f1", .documentId = "b1", .documentType = "bon_commande",
                                                                 .paiement = {.montant = 5000}}));
    waitForEntries("bons_commande/b1", 1);
    signInWith({"voirFournisseur"});
    EXPECT_EQ(refusal(compte.enregistrerPaiement(shop(), PaiementFournisseur{.fournisseurId = "f1", .paiement = {.montant = 1}})),
              AppTranslations::tr("access_denied"));
}
