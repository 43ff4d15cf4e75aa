// A lease made, swept and terminated with its property and due dates, and the copies rewritten
// after an edit.
#include "real_estate_fixture.h"

#include "real_estate/acteur_immobilier.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/contrat_location.h"
#include "real_estate/immobilier_contrat_service.h"
#include "real_estate/immobilier_snapshot_sync_service.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;

// Local midnight, the form in which the end dates are expected back.
QDateTime ctrAt(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

class ImmobilierContratTest : public RealEstateFixture {
protected:
    // P1 starts vacant with a monthly rent of 100000 and charges of 10000, from which the leases
    // take their amounts. The tenant is not stored here: it is handed to the services as a value.
    ImmobilierContratTest() {
        world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        set("biens_immobiliers/P1", Map{{"nom", "Villa Sow"}, {"boutique", Map{{"id", "B1"}}}, {"statut", "Vacant"},
                                        {"loyer_base", qint64(100000)}, {"charges_base", qint64(10000)}});
        tenant.id = "A1";
        tenant.nom = "Bah";
        tenant.prenom = "Awa";
    }
    ImmobilierContratService service{sources()};
    ActeurImmobilier tenant;

    // Read from the store at each call, so a second lease sees the status that the first one left
    // on the property.
    BienImmobilier bien() { return BienImmobilier::fromJson("P1", get("biens_immobiliers/P1").data()); }
    // A lease of twelve months from 1 January 2025. The 300000 passed here is not the monthly
    // rent, which comes from the property's 100000. Returns the new lease's id; a refusal leaves
    // through await and is caught by refusalText.
    QString lease(qint64 freq = 3) {
        return await(service.createWithEcheances(bien(), shop(), 300000, ctrAt(2025, 1, 1), 12, tenant, freq, std::nullopt));
    }
    ContratLocation read(const QString& id) { return ContratLocation::fromJson(id, get("contrats_location/" + id).data()); }
    // The tenant is written twice, on the due date itself and inside its copy of the lease,
    // because the renaming test expects different things of the two places.
    void due(const QString& id, const QString& contrat, const QString& statut, QDateTime at) {
        set("transactions_immobilieres/" + id,
            Map{{"contrat", Map{{"id", contrat}, {"locataire", Map{{"id", "A1"}, {"nom", "Bah"}}}}}, {"boutique", Map{{"id", "B1"}}},
                {"locataire", Map{{"id", "A1"}, {"nom", "Bah"}}}, {"type", "Loyer"}, {"statut", statut}, {"montant", qint64(1000)},
                {"numero_echeance", qint64(1)}, {"date_prevue", at}});
    }
};

TEST_F(ImmobilierContratTest, TheEndDateRollsAsCalendarDates) {
    // One month after 31 January would be 31 February; with 28 days in that month, the three days
    // over roll to 3 March. QDate::addMonths would stop at 28 February instead.
    EXPECT_EQ(ImmobilierContratService::computeDateFin(ctrAt(2025, 1, 31), 1), ctrAt(2025, 3, 3));
    EXPECT_EQ(ImmobilierContratService::computeDateFin(ctrAt(2025, 1, 31), 12), ctrAt(2026, 1, 31));
    // The hour is dropped: a start at 14:30 still ends at midnight.
    EXPECT_EQ(ImmobilierContratService::computeDateFin(QDateTime(QDate(2025, 6, 15), QTime(14, 30)), 6), ctrAt(2025, 12, 15));
}

TEST_F(ImmobilierContratTest, ALeaseOccupiesItsPropertyInOneCommit) {
    // A payment interval of 0 months is not kept: the lease is stored with 1.
    const QString id = lease(0);
    settleWrites();
    const ContratLocation c = read(id);
    EXPECT_EQ(c.periodicitePaiementMois, 1);
    EXPECT_EQ(c.loyerMensuel, 100000);
    EXPECT_EQ(c.chargesMensuelles, 10000);
    // Twelve months from 1 January 2025 give the same day of the next year, not 31 December.
    EXPECT_EQ(c.dateFin, ctrAt(2026, 1, 1));
    EXPECT_TRUE(c.reference.startsWith("CTR2025"));
    EXPECT_EQ(field("biens_immobiliers/P1", "statut"), Value("Occupé"));
    EXPECT_EQ(field("biens_immobiliers/P1", "locataire_actuel").toMap().value("id"), Value("A1"));

    // A second lease of an occupied property is refused; one whose lease ended is let again.
    EXPECT_EQ(refusalText([&] { lease(); }), ImmobilierContratService::dejaActif);
    // "En Cours" comes last because that pass really makes a new lease, after which the property
    // is taken again. The two passes before it just ask whether an active lease remains.
    for (const char* ended : {"Expiré", "Résilié", "En Cours"}) {
        set("contrats_location/" + id, [&] {
            // The whole document is read, changed and written back, so the fields other than the
            // status survive the rewrite.
            Map m = get("contrats_location/" + id).data();
            m.insert("statut", QString::fromUtf8(ended));
            return m;
        }());
        if (QString::fromUtf8(ended) == "En Cours") {
            EXPECT_FALSE(lease().isEmpty());
        } else {
            EXPECT_FALSE(await(service.hasActiveContract("P1", shop())));
        }
    }
}

TEST_F(ImmobilierContratTest, APropertyWithoutRentIsNotLeased) {
    set("biens_immobiliers/P1", Map{{"nom", "Villa Sow"}, {"boutique", Map{{"id", "B1"}}}, {"loyer_base", qint64(0)}});
    EXPECT_EQ(refusalText([&] { lease(); }), ImmobilierContratService::sansLoyer);
    // Pending writes are let through before counting, so a lease written in spite of the refusal
    // would be seen.
    settleWrites();
    EXPECT_EQ(count("contrats_location"), 0);
}

TEST_F(ImmobilierContratTest, TheExpirySweepEndsOnlyLeasesPastTheirLastDay) {
    const QString ending = lease();
    settleWrites();
    Map m = get("contrats_location/" + ending).data();
    // The last day belongs to the lease: an end on 5 March has not passed at 10:00 that day, while
    // 4 March, tried next, has.
    m.insert("date_fin", ctrAt(2025, 3, 5));
    set("contrats_location/" + ending, m);
    EXPECT_EQ(await(service.syncContratsExpires(shop())), 0);
    m.insert("date_fin", ctrAt(2025, 3, 4));
    set("contrats_location/" + ending, m);
    // Taken just before the sweep that finds something, so the commits of the set-up and of the
    // first sweep stay out of the count.
    const int commitsBefore = world.faulty->calls(docdb::FaultyClient::Kind::Commit);
    EXPECT_EQ(await(service.syncContratsExpires(shop())), 1);
    waitOrFail([&] { return world.faulty->calls(docdb::FaultyClient::Kind::Commit) > commitsBefore; }, "the sweep's commit");
    settleWrites();
    // The expiry and the vacancy it causes in one commit, as the shared server asks of a sweep.
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::Commit), commitsBefore + 2) << "the sweep's batch, then the mark";
    EXPECT_EQ(field("contrats_location/" + ending, "statut"), Value("Expiré"));
    EXPECT_EQ(field("biens_immobiliers/P1", "statut"), Value("Vacant"));
    // The tenant's field must be gone from the document, not merely emptied.
    EXPECT_FALSE(get("biens_immobiliers/P1").data().contains("locataire_actuel"));
}

TEST_F(ImmobilierContratTest, TerminationCancelsOpenDueDatesWithTheLeaseAndProperty) {
    const QString id = lease();
    settleWrites();
    // One due date for each outcome: the late and the pending ones are still open and get
    // cancelled, the paid one must keep its status.
    due("late", id, "En Retard", ctrAt(2025, 1, 1));
    due("pending", id, "En Attente", ctrAt(2025, 4, 1));
    due("paid", id, "Payé", ctrAt(2025, 2, 1));
    await(service.resilier(shop(), read(id), "Départ"));
    settleWrites();
    EXPECT_EQ(field("contrats_location/" + id, "statut"), Value("Résilié"));
    EXPECT_EQ(field("contrats_location/" + id, "motif_resiliation"), Value("Départ"));
    EXPECT_EQ(field("biens_immobiliers/P1", "statut"), Value("Vacant"));
    EXPECT_EQ(field("transactions_immobilieres/late", "statut"), Value("Annulé"));
    // A cancelled due date also says why, while the reason given by the user is kept on the lease.
    EXPECT_EQ(field("transactions_immobilieres/pending", "remarques"), Value("Contrat résilié"));
    EXPECT_EQ(field("transactions_immobilieres/paid", "statut"), Value("Payé"));
}

TEST_F(ImmobilierContratTest, RenamingATenantRewritesItsCopiesButNotInsideTheLease) {
    const QString id = lease();
    settleWrites();
    due("t1", id, "En Attente", ctrAt(2025, 4, 1));
    // The name changes on the value alone and the id stays A1, by which the copies can still be
    // recognised.
    tenant.nom = "Barry";
    await(ImmobilierSnapshotSyncService(sources()).syncLocataireSnapshots(tenant, shop()));
    settleWrites();
    EXPECT_EQ(field("contrats_location/" + id, "locataire").toMap().value("nom"), Value("Barry"));
    EXPECT_EQ(field("transactions_immobilieres/t1", "locataire").toMap().value("nom"), Value("Barry"));
    // The copy of the lease inside a due date keeps the tenant's name as it was, although the due
    // date's own tenant is renamed.
    EXPECT_EQ(field("transactions_immobilieres/t1", "contrat").toMap().value("locataire").toMap().value("nom"), Value("Bah"));
}

}  // namespace
