// The building form without its widgets: the floors' checks in both languages, the owners read
// (their failure kept with a retry), the map written on creation and on edit, and the recorded
// owner no longer listed kept.
#include "real_estate_fixture.h"

#include "foundation/app_translations.h"
#include "real_estate/immo_immeuble_form_state.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace {

class ImmoImmeubleFormStateTest : public RealEstateFixture {
protected:
    // The year fixed here becomes part of the reference checked below, BIEN202500001.
    ImmoImmeubleFormStateTest() { world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0))); }
    // The locale is static and would carry over to the next test. Resetting it here also covers a
    // test that stops early on an ASSERT.
    ~ImmoImmeubleFormStateTest() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }

    // day is a day of January 2025, so it must lie between 1 and 31 to give a valid date.
    void owner(const QString& id, const QString& prenom, const QString& nom, int day) {
        set("acteurs_immobiliers/" + id, {{"nom", nom},
                                          {"prenom", prenom},
                                          {"type", "Propriétaire"},
                                          {"boutique", docdb::Map{{"id", "B1"}}},
                                          {"date_creation", QDateTime(QDate(2025, 1, day), QTime(9, 0))}});
    }
    static void ready(ImmoImmeubleFormState& s) {
        // Waits for the end of loading, not for success: a failed read also ends the wait, and
        // callers check which it was.
        waitOrFail([&] { return s.ownersStatus() != ImmoImmeubleFormState::Owners::loading; }, "the owners");
    }
    BienImmobilier stored(const QString& id) { return BienImmobilier::fromJson(id, get("biens_immobiliers/" + id).data()); }
    static ImmoImmeubleFormState::Values values(const QString& nom = "Résidence Kaloum") {
        ImmoImmeubleFormState::Values v;
        v.nom = nom;
        v.adresse = "Rue KA-020";
        v.ville = "Conakry";
        v.quartier = "Kaloum";
        // The form holds the floors as text; the save turns this into the integer 4.
        v.nombreEtages = "4";
        return v;
    }
};

TEST_F(ImmoImmeubleFormStateTest, TheFloorsAndRequiredFieldsAreCheckedInTheUsersLanguage) {
    struct Case {
        QString text, fr, en;
    } cases[] = {
        {"", "Ce champ ne peut pas être vide.", "This field cannot be empty."},
        {"   ", "Ce champ ne peut pas être vide.", "This field cannot be empty."},
        {"abc", "Ce champ nécessite un entier valide.", "This field requires a valid integer."},
        {"2.5", "Ce champ nécessite un entier valide.", "This field requires a valid integer."},
        {"0", "La valeur doit être supérieure ou égale à 1.", "Value must be greater than or equal to 1."},
        {"-3", "La valeur doit être supérieure ou égale à 1.", "Value must be greater than or equal to 1."},
        {"1", "", ""},
        {" 12 ", "", ""},
    };
    // The checks run in order: blank, then whole number, then the minimum of 1. "2.5" stops at the
    // second, "0" and "-3" reach the third, and " 12 " passes because the blanks around it do not
    // count. Each text is checked again after the language changes, so the message has to be
    // picked at the call and not kept from before.
    for (const Case& c : cases) {
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        EXPECT_EQ(ImmoImmeubleFormState::checkFloors(c.text), c.fr) << c.text.toStdString();
        AppTranslations::setLocale(AppTranslations::englishLocale);
        EXPECT_EQ(ImmoImmeubleFormState::checkFloors(c.text), c.en) << c.text.toStdString();
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    EXPECT_EQ(ImmoImmeubleFormState::checkRequired("   "), "Ce champ ne peut pas être vide.");
    // The floors in values() are valid, so the blank name alone makes the form invalid.
    EXPECT_FALSE(ImmoImmeubleFormState::valid(values("   ")));
    EXPECT_TRUE(ImmoImmeubleFormState::valid(values()));
}

TEST_F(ImmoImmeubleFormStateTest, ANewBuildingStartsAtOneFloorAndComesBackWithItsReference) {
    // No record passed means a creation; a record passed means an edit, as in the next test.
    ImmoImmeubleFormState s(sources(), shop(), std::nullopt);
    ready(s);
    EXPECT_EQ(s.title(), "Nouvel immeuble");
    EXPECT_EQ(s.initialValues().nombreEtages, "1");
    // A shop without owners: no field, and no owner written.
    EXPECT_FALSE(s.showsOwnerField());
    const BienImmobilier b = await(s.save(values()));
    ASSERT_FALSE(b.id.isEmpty());
    EXPECT_EQ(b.reference, "BIEN202500001");
    const docdb::Map doc = get("biens_immobiliers/" + b.id).data();
    EXPECT_EQ(doc.value("type"), docdb::Value("Immeuble"));
    EXPECT_EQ(doc.value("statut"), docdb::Value("Vacant"));
    EXPECT_EQ(doc.value("nombre_etages"), docdb::Value(qint64(4)));
    for (const char* key : {"superficie", "nombre_pieces", "loyer_base", "charges_base"}) EXPECT_EQ(doc.value(key).toDouble(), 0.0) << key;
    EXPECT_EQ(doc.value("images"), docdb::Value(docdb::Array{}));
    EXPECT_EQ(doc.value("boutique").toMap().value("id"), docdb::Value("B1"));
    // The shop is copied into the building, and whoever reads the building gets that copy, so this
    // key has to be left out.
    EXPECT_FALSE(doc.value("boutique").toMap().find("djomy_client_secret"));
    EXPECT_FALSE(doc.find("proprietaire"));
}

TEST_F(ImmoImmeubleFormStateTest, AnEditKeepsImagesFiguresAndTheRecordedOwnerAndSetsVacant) {
    owner("o1", "Mamadou", "Bah", 3);
    set("biens_immobiliers/i1", {{"nom", "Ancien"},
                                 {"type", "Immeuble"},
                                 {"statut", "Occupé"},
                                 {"adresse", "Rue 1"},
                                 {"superficie", 850.0},
                                 {"loyer_base", 300000},
                                 {"images", docdb::Array{"a.jpg", "b.jpg"}},
                                 {"boutique", docdb::Map{{"id", "B1"}}},
                                 {"proprietaire", docdb::Map{{"id", "gone"}, {"prenom", "Aïssatou"}, {"nom", "Diallo"}}},
                                 {"date_creation", QDateTime(QDate(2024, 5, 1), QTime(9, 0))}});
    // The record's owner, "gone", has no document among the owners, and its status is "Occupé", so
    // that both the kept owner and the forced "Vacant" can be seen.
    ImmoImmeubleFormState s(sources(), shop(), stored("i1"));
    ready(s);
    EXPECT_EQ(s.title(), "Modifier l'immeuble");
    // No "nombre_etages" stored: the form proposes 1.
    EXPECT_EQ(s.initialValues().nombreEtages, "1");
    ASSERT_TRUE(s.showsOwnerField());
    const auto entries = s.ownerEntries();
    // One owner is listed, yet there are two entries: the recorded one is put in front, named from
    // the copy in the building. Without it the field could not show the current choice.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "gone");
    EXPECT_EQ(entries[0].nom, "Aïssatou Diallo");
    EXPECT_EQ(entries[1].nom, "Mamadou Bah");

    ImmoImmeubleFormState::Values v = s.initialValues();
    EXPECT_EQ(v.proprietaireId, "gone");
    // Only the floors change, so whatever else differs after the save comes from the save itself.
    v.nombreEtages = "3";
    const BienImmobilier b = await(s.save(v));
    EXPECT_EQ(b.id, "i1");
    EXPECT_EQ(b.statut, StatutBien::vacant);
    settleWrites();
    const docdb::Map doc = get("biens_immobiliers/i1").data();
    EXPECT_EQ(doc.value("statut"), docdb::Value("Vacant"));
    EXPECT_EQ(doc.value("nombre_etages"), docdb::Value(qint64(3)));
    EXPECT_EQ(doc.value("images"), docdb::Value(docdb::Array{"a.jpg", "b.jpg"}));
    EXPECT_EQ(doc.value("superficie").toDouble(), 850.0);
    EXPECT_EQ(doc.value("loyer_base"), docdb::Value(qint64(300000)));
    EXPECT_EQ(doc.value("proprietaire").toMap().value("id"), docdb::Value("gone"));

    // Choosing a listed owner writes its map.
    v.proprietaireId = "o1";
    await(s.save(v));
    settleWrites();
    EXPECT_EQ(field("biens_immobiliers/i1", "proprietaire").toMap().value("nom"), docdb::Value("Bah"));
}

TEST_F(ImmoImmeubleFormStateTest, AFailedReadOfTheOwnersShowsItsErrorAndARetryReadsThemAgain) {
    owner("o1", "Mamadou", "Bah", 3);
    // The fault is set before the state exists, because building the state starts the read of the
    // owners.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error("unavailable", "the server is down"), false, 1);
    ImmoImmeubleFormState s(sources(), shop(), std::nullopt);
    ready(s);
    EXPECT_EQ(s.ownersStatus(), ImmoImmeubleFormState::Owners::failed);
    EXPECT_FALSE(s.ownersError().isEmpty());
    EXPECT_FALSE(s.showsOwnerField());
    s.retryOwners();
    // ready() waits only while the status is loading, so retryOwners() must set it back to loading
    // before it returns; otherwise the wait would end at once on failed.
    ready(s);
    EXPECT_EQ(s.ownersStatus(), ImmoImmeubleFormState::Owners::ready);
    EXPECT_TRUE(s.showsOwnerField());
}

TEST_F(ImmoImmeubleFormStateTest, ACreationThatCannotDrawItsReferenceFailsAndWritesNothing) {
    ImmoImmeubleFormState s(sources(), shop(), std::nullopt);
    ready(s);
    // Cut off after the owners are read, so that the failure belongs to the save.
    world.faulty->setReachable(false);
    EXPECT_ANY_THROW(await(s.save(values())));
    // Contact is restored before the query, which must find no building at all, not even one
    // written without a reference.
    world.faulty->setReachable(true);
    EXPECT_TRUE(await(world.db().collection("biens_immobiliers").get()).docs().empty());
}

}  // namespace
