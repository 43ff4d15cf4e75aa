/*
 * Exercises the numbering of references, the audit trail, search terms, list queries, the delete
 * rule and the write rights of real-estate records against the fixture's database. A test puts
 * documents in place through the services or directly with set, acts on them, then reads the
 * stored documents back rather than relying on what a call returned. The clock starts in March
 * 2025, and since references and counter paths carry the year, the expected strings depend on it
 * until a test moves it. Several writes hand back nothing to await, so settleWrites has to come
 * before the stored state is read.
 */
#include "real_estate_fixture.h"

#include "real_estate/acteur_immobilier.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/contrat_location.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immobilier_audit_service.h"
#include "real_estate/immobilier_reference_service.h"
#include "real_estate/transaction_immobiliere.h"

#include <gtest/gtest.h>

namespace {

class RealEstateServicesTest : public RealEstateFixture {
protected:
    RealEstateServicesTest() { world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0))); }

    // Builds a new service for each draw, so a number can only follow the previous one through the
    // stored counter, not through a member of the service. The temporary lives until the whole
    // expression ends, so it outlasts the awaited task.
    QString reference(const QString& key, const QString& prefix, int pad) {
        return await(ImmobilierReferenceService(sources()).next(shop(), key, prefix, pad));
    }
    docdb::Map shopCopy() const { return shop().toJson(); }
};

// The counter sits at entreprises/<enterprise>/compteurs/immo_<key>_<year> and the reference is
// prefix, year, then the padded number.
TEST_F(RealEstateServicesTest, ReferencesCountPerEnterpriseKeyAndYear) {
    EXPECT_EQ(reference("biens", "BIEN", 5), "BIEN202500001");
    // The counter stores the last number given out, not the next one: after the first draw it
    // holds 1.
    EXPECT_EQ(field("entreprises/E1/compteurs/immo_biens_2025", "value"), docdb::Value(qint64(1)));
    set("entreprises/E1/compteurs/immo_contrats_2025", {{"value", 6}});
    // Stored 6 gives 7, padded to five digits: CTR, 2025, 00007.
    EXPECT_EQ(reference("contrats", "CTR", 5), "CTR202500007");
    set("entreprises/E1/compteurs/immo_transactions_2025", {{"value", 41}});
    EXPECT_EQ(reference("transactions", "TRX", 6), "TRX2025000042");
    set("entreprises/E1/compteurs/immo_biens_2025", {{"value", 99999}});
    // The pad is a minimum width. 99999 + 1 has six digits and is written whole instead of being
    // cut or wrapped to zero.
    EXPECT_EQ(reference("biens", "BIEN", 5), "BIEN2025100000");
    // A counter without its value counts from nothing.
    set("entreprises/E1/compteurs/immo_contrats_2026", {{"note", "x"}});
    // Still 2025 by one minute, so the draw goes on from that year's counter, left at 7 above,
    // although a 2026 document already exists.
    world.clock.setNow(QDateTime(QDate(2025, 12, 31), QTime(23, 59)));
    EXPECT_EQ(reference("contrats", "CTR", 5), "CTR202500008");
    world.clock.setNow(QDateTime(QDate(2026, 1, 1), QTime(0, 1)));
    EXPECT_EQ(reference("contrats", "CTR", 5), "CTR202600001");
    // Another enterprise draws its own.
    Boutique other = shop();
    // E1 has just drawn 1 for 2026, so a counter shared between enterprises would give 00002 here.
    // E2 has none yet and starts at 1.
    other.id = "B9";
    other.entreprise = docdb::Map{{"id", "E2"}};
    EXPECT_EQ(await(ImmobilierReferenceService(sources()).next(other, "contrats", "CTR", 5)), "CTR202600001");
}

// Both draws are started before either is awaited, so they overlap on the same counter. The
// service is a named local because it has to outlive both tasks.
TEST_F(RealEstateServicesTest, TwoConcurrentDrawsGetTwoNumbers) {
    ImmobilierReferenceService references(sources());
    auto a = references.next(shop(), "transactions", "TRX", 6);
    auto b = references.next(shop(), "transactions", "TRX", 6);
    const QString first = await(std::move(a));
    const QString second = await(std::move(b));
    EXPECT_NE(first, second);
    // Which call gets which number is left open. The set accepts either order, but not a duplicate
    // or a gap.
    EXPECT_EQ(QSet<QString>({first, second}), QSet<QString>({"TRX2025000001", "TRX2025000002"}));
}

TEST_F(RealEstateServicesTest, AReferenceThatCannotBeDrawnFailsAndWritesNothing) {
    // Drawn once online, so the cache holds a counter it must not number from.
    EXPECT_EQ(reference("biens", "BIEN", 5), "BIEN202500001");
    // Without a reachable server the creation is refused as a whole; no property is stored without
    // its reference.
    world.faulty->setReachable(false);
    docdb::Map map{{"nom", "Villa Sow"}, {"boutique", shopCopy()}};
    EXPECT_EQ(refusalText([&] { await(BienImmobilier::create(sources(), shop(), &map)); }), ImmoErrors::referenceIndisponible);
    // Back online and settled before counting, so that a write merely queued while offline would
    // have arrived and be seen.
    world.faulty->setReachable(true);
    settleWrites();
    EXPECT_EQ(count("biens_immobiliers"), 0);
    // Still 1 from the online draw: the failed attempt used up no number.
    EXPECT_EQ(field("entreprises/E1/compteurs/immo_biens_2025", "value"), docdb::Value(qint64(1)));
    set("entreprises/E1/compteurs/immo_biens_2025", {{"value", "many"}});
    // A plain try block, because the error's code is checked as well as the fact that it throws.
    // The text "many" must not be taken for zero, which would restart the numbering at 1.
    try {
        reference("biens", "BIEN", 5);
        ADD_FAILURE() << "a counter that is no whole number draws nothing";
    } catch (const std::exception& e) {
        EXPECT_TRUE(dorvik::hasCode(e, dorvik::Code::FailedPrecondition)) << e.what();
    }
}

TEST_F(RealEstateServicesTest, TheAuditTrailHasEachActionAndNeverFails) {
    ImmobilierAuditService audit(sources());
    audit.log("contrat.created", shop(), "c1", "contrat", docdb::Map{{"bien_id", "b1"}, {"locataire_id", "a1"}});
    audit.log("acteur.anonymized", shop(), "a1", "acteur");
    Boutique orphan = shop();
    // With an empty enterprise map there is no id to file the event under. This call neither
    // throws nor stores, so three calls leave two events.
    orphan.entreprise = docdb::Map{};
    audit.log("contrat.created", orphan, "c2", "contrat");
    settleWrites();
    const auto events = await(world.db().collection("immo_audit_events").get());
    // Stops the test here on a wrong count, since the loop below would check nothing at all on an
    // empty collection.
    ASSERT_EQ(events.size(), 2u);
    for (const auto& e : events.docs()) {
        EXPECT_EQ(e.data().value("entreprise_id"), docdb::Value("E1"));
        EXPECT_EQ(e.data().value("boutique_id"), docdb::Value("B1"));
        EXPECT_EQ(e.data().value("actor_id"), docdb::Value(owner().id));
        EXPECT_TRUE(e.data().value("created_at").isTimestamp());
        // Compares two booleans: the event logged with a map has a payload, and the one logged
        // without it lacks the field altogether.
        EXPECT_EQ(e.data().find("payload") != nullptr, e.data().value("action") == docdb::Value("contrat.created"));
    }
}

TEST_F(RealEstateServicesTest, PropertiesAndActorsKeepTheirSearchTermsAndQueriesRunOnDeclaredIndexes) {
    docdb::Map map{{"nom", "Résidence Kaloum"}, {"type", "Immeuble"}, {"boutique", shopCopy()}};
    const docdb::DocumentReference ref = await(BienImmobilier::create(sources(), shop(), &map));
    // The drawn reference is written back into the caller's map, which is why create takes a
    // pointer to it.
    EXPECT_EQ(map.value("reference"), docdb::Value("BIEN202500001"));
    settleWrites();
    BienImmobilier b = BienImmobilier::fromJson(ref.id(), get(ref.path()).data());
    EXPECT_TRUE(b.searchTerme.contains("residence"));
    // Moves a day on, so the modification date checked below can only come from the update and not
    // from the creation.
    world.clock.setNow(world.clock.now().addDays(1));
    b.update(sources(), {{"loyer_base", 1500000}});
    settleWrites();
    BienImmobilier again = BienImmobilier::fromJson(ref.id(), get(ref.path()).data());
    // The rent takes no part in the search terms, so changing it must leave them as they were.
    EXPECT_EQ(again.searchTerme, b.searchTerme);
    EXPECT_EQ(again.dateModification, world.clock.now());

    docdb::Map tenant{{"nom", "Bah"}, {"prenom", "Mariam"}, {"type", "Locataire"}, {"boutique", shopCopy()}};
    const docdb::DocumentReference a = ActeurImmobilier::create(sources(), &tenant);
    settleWrites();
    ActeurImmobilier acteur = ActeurImmobilier::fromJson(a.id(), get(a.path()).data());
    acteur.update(sources(), {{"telephone", "620112233"}});
    settleWrites();
    EXPECT_EQ(ActeurImmobilier::fromJson(a.id(), get(a.path()).data()).searchTerme, acteur.searchTerme);
    // Only the first name is passed, yet the new terms hold "fatou bah": the surname comes from
    // the actor the update is called on, which therefore has to be read with its names first.
    acteur.update(sources(), {{"prenom", "Fatou"}});
    settleWrites();
    const QStringList terms = ActeurImmobilier::fromJson(a.id(), get(a.path()).data()).searchTerme;
    EXPECT_TRUE(terms.contains("fatou bah"));
    // The terms are replaced, not added to, or the actor would still be found under the old name.
    EXPECT_FALSE(terms.contains("mariam"));
    set("acteurs_immobiliers/g1", {{"nom", "Sow"}, {"type", "Gestionnaire"}, {"boutique", shopCopy()}, {"date_creation", world.clock.now()}});
    set("acteurs_immobiliers/g2", {{"nom", "Diallo"}, {"type", "gestionnaire"}, {"boutique", shopCopy()}, {"date_creation", world.clock.now()}});

    const Boutique s = shop();
    auto db = world.db();
    // Here each query only has to be accepted by the database. Its rows don't matter, so the
    // leases and transactions need no documents.
    for (const docdb::Query& q :
         {BienImmobilier::getByBoutique(db, s), BienImmobilier::getImmeubles(db, s), BienImmobilier::getByImmeuble(db, s, ref.id()),
          BienImmobilier::getAppartementsByBoutique(db, s), BienImmobilier::search(db, s, "Rés"), ActeurImmobilier::getByBoutique(db, s),
          ActeurImmobilier::getByBoutique(db, s, TypeActeur::gestionnaire), ActeurImmobilier::search(db, s, "fat"),
          ContratLocation::getByBoutique(db, s), ContratLocation::getActifs(db, s), TransactionImmobiliere::getByBoutique(db, s),
          TransactionImmobiliere::getByBoutique(db, s, StatutTransaction::enRetard), TransactionImmobiliere::getByContrat(db, s, "c1")})
        EXPECT_NO_THROW(await(q.get()));
    // The text is typed with a capital and an accent and still finds the property.
    EXPECT_EQ(await(BienImmobilier::search(db, s, "Rés").get()).size(), 1u);
    // The kind is matched on the exact stored label: g1 has "Gestionnaire" and is found, g2 has it
    // in lower case and is not.
    const auto managers = await(ActeurImmobilier::getByBoutique(db, s, TypeActeur::gestionnaire).get());
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers.docs().front().id(), "g1");
}

TEST_F(RealEstateServicesTest, APropertyWithAnActiveLeaseIsNotDeleted) {
    set("biens_immobiliers/b1", {{"nom", "Villa"}, {"boutique", shopCopy()}});
    set("contrats_location/c1", {{"bien", docdb::Map{{"id", "b1"}}}, {"boutique", shopCopy()}, {"statut", "Actif"}});
    const BienImmobilier b = BienImmobilier::fromJson("b1", get("biens_immobiliers/b1").data());
    // The lease blocks the deletion through its bien.id together with the status Actif.
    EXPECT_EQ(refusalText([&] { await(b.remove(sources())); }), ImmoErrors::bienAvecContratActif);
    settleWrites();
    EXPECT_TRUE(get("biens_immobiliers/b1").exists());
    set("contrats_location/c1", {{"bien", docdb::Map{{"id", "b1"}}}, {"boutique", shopCopy()}, {"statut", "Résilié"}});
    // The same lease still points at the property but is now Résilié, so it no longer holds the
    // deletion back.
    await(b.remove(sources()));
    settleWrites();
    EXPECT_FALSE(get("biens_immobiliers/b1").exists());
}

// Counts database reads around the refused writes, to show that the right is checked before even a
// counter or a lease is looked up.
TEST_F(RealEstateServicesTest, EachWriteWithoutItsRightIsRefusedBeforeAnything) {
    signInWith({"consulterBiensImmobiliers", "consulterActeurs"});
    set("biens_immobiliers/b1", {{"nom", "Villa"}, {"boutique", shopCopy()}});
    set("acteurs_immobiliers/a1", {{"nom", "Bah"}, {"boutique", shopCopy()}});
    const BienImmobilier b = BienImmobilier::fromJson("b1", get("biens_immobiliers/b1").data());
    const ActeurImmobilier a = ActeurImmobilier::fromJson("a1", get("acteurs_immobiliers/a1").data());
    // Taken after the two records are fetched, so only the attempts below could raise the count.
    const int before = reads();
    // The calls that return a task are awaited inside their lambda, otherwise their refusal would
    // stay in the task and not reach refusalText.
    const std::vector<std::function<void()>> writes = {
        [&] {
            docdb::Map m{{"nom", "Nouveau"}, {"boutique", shopCopy()}};
            await(BienImmobilier::create(sources(), shop(), &m));
        },
        [&] { b.update(sources(), {{"nom", "Autre"}}); },
        [&] { await(b.remove(sources())); },
        [&] {
            docdb::Map m{{"nom", "Sow"}, {"boutique", shopCopy()}};
            ActeurImmobilier::create(sources(), &m);
        },
        [&] { a.update(sources(), {{"nom", "Sow"}}); },
        [&] { a.remove(sources()); },
    };
    for (const auto& write : writes) EXPECT_EQ(refusalText(write), ImmoErrors::permissionRefusee);
    EXPECT_EQ(reads(), before);
    settleWrites();
    EXPECT_EQ(count("biens_immobiliers"), 1);
    EXPECT_EQ(field("biens_immobiliers/b1", "nom"), docdb::Value("Villa"));
    EXPECT_EQ(count("acteurs_immobiliers"), 1);
    // No counter document means that the refused creation did not use up a reference number
    // either.
    EXPECT_FALSE(get("entreprises/E1/compteurs/immo_biens_2025").exists());
}

}  // namespace
