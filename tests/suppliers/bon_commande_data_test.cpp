// Purchase-order operations: numbering, the dates, payments kept as marked entries with their
// trail, status changes read from the stored order, the search and the rights.
#include "suppliers/bon_commande_data.h"
#include "suppliers_fixture.h"

#include "foundation/sequence_counter.h"
#include "stock/stock_error.h"

using namespace docdb;

namespace {

// Runs the purchase-order operations against a test database and checks what ends up stored.
// create() writes an order and reads it back as a record; the cases then call an operation with
// such a record and look at the document by its path. A record in hand is only a copy of the order
// as it was when read, so after a change the document is waited for and read again. Rights are
// changed by signing in again before a call.
class BonCommandeDataTest : public SuppliersFixture {
protected:
    BonCommandeData data{supplierSources()};

    BonCommande create(qint64 total = 50000) { return read(await(data.create(bonForm(total))).id()); }
    BonCommande read(const QString& id) { return BonCommande::fromJson(id, get("bons_commande/" + id).data()); }
    void waitForPaid(const BonCommande& b, qint64 paye) { waitForField("bons_commande/" + b.id, "montant_paye", Value(paye)); }
    QStringList numeros(const Query& q) {
        QStringList out;
        const QuerySnapshot snap = await(q.get());
        for (const DocumentSnapshot& d : snap.docs()) out << d.data().value("numero").toString();
        return out;
    }
};

}  // namespace

TEST_F(BonCommandeDataTest, NumbersAndDatesComeFromTheEnterprisesCounterAndTheDeviceClock) {
    // Half an hour before midnight, the day key must still be the clock's own day: 2024 * 10000 +
    // 3 * 100 + 5 = 20240305.
    world.clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(23, 30)));
    const BonCommande first = create();
    EXPECT_EQ(first.numero, "BC000001");
    EXPECT_EQ(first.dateOnly, 20240305);
    EXPECT_EQ(first.statut, StatutBonCommande::enAttente);
    EXPECT_EQ(first.utilisateur.value("id"), Value("u1"));
    EXPECT_EQ(first.montantRestant, 50000);

    set(SequenceCounter::counterPath("E1", SequenceCounter::bonsCommande), Map{{"value", 999999}});
    // Six digits is the least width and not a limit: 999999 + 1 is written in full with seven.
    EXPECT_EQ(create().numero, "BC1000000");
}

TEST_F(BonCommandeDataTest, PaymentsAreAppendedAndMarkedWithTheAmountsRewritten) {
    BonCommande b = create(50000);
    await(data.ajouterPaiement(b, NouveauPaiement{.montant = 70000, .methode = "Espèces"}));
    waitForPaid(b, 70000);
    // 70000 paid on 50000 is kept as paid, and what remains stops at 0 instead of going to -20000.
    EXPECT_EQ(read(b.id).montantRestant, 0);

    // Entries written before entries had ids go by their place in the whole list.
    Array entries{Value(Map{{"id", "p0"}, {"montant", 70000}, {"supprime", true}}), Value(Map{{"id", "p1"}, {"montant", 5000}, {"supprime", true}}),
                  Value(Map{{"montant", 20000}, {"methode", "Espèces"}})};
    await(world.db().doc("bons_commande/" + b.id).update(Map{{"paiements", entries}, {"montant_paye", 20000}, {"montant_restant", 30000}}));
    b = read(b.id);
    await(data.supprimerPaiement(b, "unknown"));
    // An unknown id writes nothing, so there is no field to wait for; events are run to let a
    // stray write show before the amounts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(read(b.id).montantPaye, 20000);
    EXPECT_EQ(traces(), 0);

    // The entry has no id, so its place serves: legacy_2 is index 2, counted from 0 with the two
    // marked entries included. Counting unmarked entries alone would make it index 0.
    await(data.supprimerPaiement(b, "legacy_2"));
    waitForPaid(b, 0);
    b = read(b.id);
    EXPECT_EQ(b.montantRestant, 50000);
    // The entry stays in the list and its mark alone takes it out of the sums: paid goes from
    // 20000 to 0.
    EXPECT_EQ(b.paiements.size(), 3u);
    const Map marked = b.paiements[2].toMap();
    EXPECT_EQ(marked.value("supprime"), Value(true));
    EXPECT_EQ(marked.value("supprime_par").toMap().value("id"), Value("u1"));
    // The trace is a document apart from the order and can land later, so it is waited for before
    // front() is read.
    pumpUntil([&] { return traces() == 1; });
    const Map trace = await(world.db().collection("traces_fournisseur").get()).docs().front().data();
    EXPECT_EQ(trace.value("document_type"), Value("bon_commande"));
    EXPECT_EQ(trace.value("payload").toMap().value("supprime"), Value(true));
}

TEST_F(BonCommandeDataTest, AStatusChangeReadsTheStoredOrderAndRefusesOneNoLongerPending) {
    const BonCommande b = create();
    const BonCommande cancelled = create();
    await(world.db().doc("bons_commande/" + cancelled.id).update(Map{{"statut", "annule"}}));  // elsewhere

    // The record in hand still says pending; the refusal shows that the stored status decides.
    EXPECT_EQ(refusal(data.valider(cancelled)), AppTranslations::tr("purchase_order_status_changed"));
    EXPECT_EQ(field("bons_commande/" + cancelled.id, "statut"), Value("annule"));
    await(data.valider(b));
    waitForField("bons_commande/" + b.id, "statut", Value("valide"));
    EXPECT_EQ(refusal(data.annuler(b)), AppTranslations::tr("purchase_order_status_changed"));

    // Offline the stored order comes from the cache.
    const BonCommande later = create();
    world.faulty->setReachable(false);
    await(data.annuler(later));
    waitForField("bons_commande/" + later.id, "statut", Value("annule"));
    world.faulty->setReachable(true);
}

TEST_F(BonCommandeDataTest, ASearchTermInAnyCaseFindsTheNumberAndTheSuppliersName) {
    create();
    create();
    const QString boutique = "B1";
    EXPECT_EQ(numeros(data.paginate(boutique, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("BC000002"))), QStringList{"BC000002"});
    EXPECT_EQ(numeros(data.paginate(boutique, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("SOW"))).size(), 2);
    EXPECT_TRUE(numeros(data.paginate(boutique, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("port"))).isEmpty());
}

TEST_F(BonCommandeDataTest, EachOperationAsksItsRightBeforeWriting) {
    const BonCommande b = create();
    signInWith({"voirBonCommande", "modifierBonCommande"});
    EXPECT_EQ(refusal(data.create(bonForm(1000))), AppTranslations::tr("access_denied"));
    EXPECT_EQ(refusal(data.annuler(b)), AppTranslations::tr("access_denied"));
    // Only the order made before the rights were cut down is there, still pending: the refusals
    // wrote nothing.
    EXPECT_EQ(count("bons_commande"), 1);
    EXPECT_EQ(read(b.id).statut, StatutBonCommande::enAttente);
    // The rights to view and to change are enough to validate, though not to create or cancel.
    await(data.valider(b));
    waitForField("bons_commande/" + b.id, "statut", Value("valide"));
    signInWith({"voirBonCommande", "creerBonCommande", "supprimerBonCommande"});
    // Nothing is awaited here, so the refusal has to leave the call itself as an exception.
    EXPECT_THROW(data.ajouterPaiement(read(b.id), NouveauPaiement{.montant = 10}), StockError);
    EXPECT_EQ(refusal(data.valider(b)), AppTranslations::tr("access_denied"));
}
