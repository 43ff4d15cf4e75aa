// Suppliers' operations and the deletion trail: the search prefixes an update rebuilds, a
// rename that leaves the documents' copies, the deletion guarded by right and by linked
// documents, and the supplier's newest traces.
#include "suppliers/bon_commande_data.h"
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/fournisseur_data.h"
#include "suppliers/fournisseur_trace_service.h"
#include "suppliers_fixture.h"

#include "foundation/local_keys.h"

using namespace docdb;

namespace {

// Follows suppliers through the database: found by search, changed, deleted, and their trail of
// traces read back. create() returns the stored document as a record, which the cases pass to the
// update and the removal; found() gives the names of a search in shop B1 in the order the query
// returns them. Purchase orders are made through their own operations, to show what a supplier's
// rename or deletion means for documents that hold a copy of it.
class FournisseurDataTest : public SuppliersFixture {
protected:
    FournisseurData data{supplierSources()};

    Fournisseur create(const Map& form) {
        const DocumentReference ref = data.create(form);
        // The call above returns a reference and not a task, so the write is waited for by pumping
        // events until the document exists.
        pumpUntil([&] { return get("fournisseurs/" + ref.id()).exists(); });
        return Fournisseur::fromJson(ref.id(), get("fournisseurs/" + ref.id()).data());
    }
    QStringList found(const QString& terme) {
        QStringList noms;
        const QuerySnapshot snap = await(data.paginate("B1", terme).get());
        for (const DocumentSnapshot& d : snap.docs()) noms << d.data().value("nom").toString();
        return noms;
    }
    Array terms(const Fournisseur& f) { return field("fournisseurs/" + f.id, "search_terme").toArray(); }
};

}  // namespace

TEST_F(FournisseurDataTest, FoundByTheBeginningOfEachWordAndAnUpdateRebuildsTheTermsOnlyWhenTheyChange) {
    const Fournisseur f = create(Map{{"nom", "Sow Import"}, {"telephone", Value()}, {"email", Value()}, {"adresse", Value()},
                                     {"boutique", shopCopy()}});
    create(Map{{"nom", "Bah Frères"}, {"telephone", "620112233"}, {"boutique", shopCopy()}});
    EXPECT_EQ(found("sow"), QStringList{"Sow Import"});
    EXPECT_EQ(found("IMP"), QStringList{"Sow Import"});
    EXPECT_TRUE(found("port").isEmpty());
    EXPECT_EQ(found("6201"), QStringList{"Bah Frères"});
    // An empty term lists both suppliers of the shop by name: Bah comes before Sow though it was
    // created after.
    EXPECT_EQ(found(""), (QStringList{"Bah Frères", "Sow Import"}));

    const Array before = terms(f);
    data.update(f, Map{{"adresse", "Madina"}});
    waitForField("fournisseurs/" + f.id, "adresse", Value("Madina"));
    // The address feeds no search term, so the stored terms are as they were.
    EXPECT_EQ(terms(f), before);

    // The order written before the rename keeps the old name and is still found by the id.
    BonCommandeData bons(supplierSources());
    Map form = bonForm(1000);
    form.insert("fournisseur", f.toJson());
    const QString bc = await(bons.create(form)).id();
    data.update(f, Map{{"nom", "Sow Négoce"}, {"email", Value()}});
    waitForField("fournisseurs/" + f.id, "nom", Value("Sow Négoce"));
    // neg finds Négoce, so accents do not count in a search.
    EXPECT_EQ(found("neg"), QStringList{"Sow Négoce"});
    EXPECT_TRUE(found("imp").isEmpty());
    EXPECT_EQ(field("bons_commande/" + bc, "fournisseur").toMap().value("nom"), Value("Sow Import"));
    EXPECT_EQ(await(bons.paginate("B1", f.id, std::nullopt).get()).size(), 1u);
}

TEST_F(FournisseurDataTest, ADeletionNeedsItsRightAndASupplierWithoutDocuments) {
    const Fournisseur f = create(Map{{"nom", "Sow Import"}, {"boutique", shopCopy()}});
    BonCommandeData bons(supplierSources());
    Map form = bonForm(1000);
    form.insert("fournisseur", f.toJson());
    const QString bc = await(bons.create(form)).id();
    await(world.db().doc("bons_commande/" + bc).update(Map{{"statut", "annule"}}));
    // Even a cancelled order blocks the deletion; the message is built from 0 deliveries and 1
    // order.
    EXPECT_EQ(refusal(data.remove(f)), (FournisseurDonneesLiees{0, 1}.refusMessage("Sow Import")));

    const Fournisseur free = create(Map{{"nom", "Diallo"}, {"boutique", shopCopy()}});
    signInWith({"voirFournisseur", "modifierFournisseur"});
    // The right to change a supplier does not cover deleting one.
    EXPECT_EQ(refusal(data.remove(free)), AppTranslations::tr("access_denied"));
    EXPECT_TRUE(get("fournisseurs/" + free.id).exists());
    signInWith({"voirFournisseur", "supprimerFournisseur"});
    await(data.remove(free));
    pumpUntil([&] { return !get("fournisseurs/" + free.id).exists(); });
    EXPECT_TRUE(get("fournisseurs/" + f.id).exists());
}

TEST_F(FournisseurDataTest, TheTrailLoadsTheSuppliersNewestHundredAndAFailedTraceSaysNothing) {
    FournisseurTraceService trail(supplierSources());
    for (int i = 0; i < 250; ++i) {
        const bool mine = i % 5 != 0;  // 200 of f1, 50 of another supplier
        set(QStringLiteral("traces_fournisseur/t%1").arg(i, 3, 10, QLatin1Char('0')),
            Map{{"action", "suppression_paiement"}, {"boutique", shopCopy()}, {"fournisseur", Map{{"id", mine ? "f1" : "f2"}}},
                {"date", Value(QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 3600))}});
    }
    const std::vector<Map> traces = await(trail.loadTraces("B1", "f1"));
    // Hourly dates make t249 the newest. From 249 down to 126 there are 124 numbers, of which 24
    // are multiples of 5 and belong to f2, leaving 100: the other supplier's traces are left out
    // before the limit is applied.
    ASSERT_EQ(traces.size(), 100u);
    // No id was stored in the trace's map, so the loader adds the document's own.
    EXPECT_EQ(traces.front().value("id"), Value("t249"));
    EXPECT_EQ(traces.back().value("id"), Value("t126"));

    // With the stored user taken away the trace is not written; log() must not throw, and the
    // count stays at 250.
    world.kv().remove(LocalKeys::user);
    trail.log("suppression_recu", shopCopy(), "l1", "LF000001", "livraison", sow(), Map{});
    QCoreApplication::processEvents();
    EXPECT_EQ(count("traces_fournisseur"), 250);
}
