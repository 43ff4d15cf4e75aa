// The truck form's state: its two steps, the required fields, the map it writes for a new truck
// and for an edit, its answers and toasts, and one write per form.
#include "trucks/camion_form_state.h"

#include "trucks_fixture.h"

#include <QSignalSpy>

using docdb::Map;
using docdb::Value;

namespace {

// The form talks to the fixture's database, clock, session and guard, so a save made through it
// can be read back with get() and count() in the same test.
class CamionFormStateTest : public TrucksFixture {
protected:
    TruckSources sources() { return TruckSources{world.db(), world.clock, session, world.guard()}; }
    // The id answered by a save, empty when none.
    static QString savedId(QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.last().at(0).toString(); }
};

}  // namespace

TEST_F(CamionFormStateTest, TheIdentityStepRequiresThePlateAndTheMakeAndPreviousKeepsTheValues) {
    CamionFormState f(sources(), shop(), std::nullopt);
    EXPECT_EQ(f.headerKey(), "camion_add");
    EXPECT_EQ(f.stepCounter(), "Étape 1 sur 2");
    EXPECT_EQ(f.backKey(), "cancel");
    EXPECT_EQ(f.nextKey(), "next");
    // Blanks count as missing: three spaces fail the plate just as an empty text fails the make,
    // and goNext() stays on the same step.
    f.setText("immatriculation", "   ");
    f.setText("marque", "");
    f.goNext();
    EXPECT_EQ(f.step(), CamionFormState::identityStep);
    EXPECT_EQ(f.error("immatriculation"), "Requis");
    EXPECT_EQ(f.error("marque"), "Requis");
    f.setText("immatriculation", " ab-123 ");
    f.setText("marque", "Renault");
    // The error goes as soon as the text changes, before goNext() checks the step again.
    EXPECT_TRUE(f.error("immatriculation").isEmpty()) << "a fixed field says so no more";
    f.goNext();
    EXPECT_EQ(f.step(), CamionFormState::driverStep);
    EXPECT_EQ(f.stepTitleKey(), "camion_step_driver");
    EXPECT_EQ(f.stepCounter(), "Étape 2 sur 2");
    EXPECT_EQ(f.backKey(), "previous");
    EXPECT_EQ(f.nextKey(), "camion_add");
    // goBack() answers whether the form should close: false when it only moved from the driver
    // step to the identity step, true when it was already on the first one.
    EXPECT_FALSE(f.goBack()) << "previous stays in the form";
    EXPECT_EQ(f.step(), CamionFormState::identityStep);
    // The field holds the text as typed, outer blanks included. Trimming and capitals come with
    // the save, not with the typing.
    EXPECT_EQ(f.text("immatriculation"), QString(" ab-123 "));
    EXPECT_TRUE(f.goBack()) << "cancel on the first step closes";
    // Pending writes are let through before counting, otherwise a stray truck still on its way
    // would be missed.
    settleWrites();
    EXPECT_EQ(count("camions"), 0) << "nothing written";
}

TEST_F(CamionFormStateTest, ANewTruckIsStoredNormalisedActifAndWithoutAYear) {
    CamionFormState f(sources(), shop(), std::nullopt);
    QSignalSpy saved(&f, &CamionFormState::savedCamion);
    QSignalSpy toast(&f, &CamionFormState::toast);
    f.setText("immatriculation", " ab-123 ");
    f.setText("marque", " Renault ");
    f.setText("annee", "");
    // The first call passes the identity step and the second, made on the driver step, saves.
    f.goNext();
    f.goNext();
    ASSERT_EQ(saved.size(), 1);
    const QString id = savedId(saved);
    ASSERT_EQ(toast.size(), 1);
    EXPECT_TRUE(toast.last().at(0).toBool());
    EXPECT_EQ(toast.last().at(1).toString(), "Camion ajouté avec succès");
    // Both ways to a write are tried again after the success, since a tap may reach either of
    // them.
    f.save();
    f.goNext();
    EXPECT_EQ(saved.size(), 1) << "a second tap writes nothing";
    settleWrites();
    EXPECT_EQ(count("camions"), 1);
    const Map stored = get("camions/" + id).data();
    EXPECT_EQ(stored.value("immatriculation"), Value("AB-123"));
    EXPECT_EQ(stored.value("marque"), Value("Renault"));
    // No status was chosen here, so actif is the default the save fills in.
    EXPECT_EQ(stored.value("statut"), Value("actif"));
    EXPECT_FALSE(stored.has("annee"));
    EXPECT_FALSE(stored.has("modele")) << "a field never given a value is not stored";
}

// "20a5" is not cut down to 20, nor "2015.5" to 2015: text that is not wholly an integer gives a
// null value. Reading a stored year is more lenient, where the real 2015.9 gives 2015.
TEST_F(CamionFormStateTest, AYearThatIsNotAWholeNumberIsNoYear) {
    for (const auto& [typed, expected] : std::vector<std::pair<QString, Value>>{{"2015", Value(2015)}, {"20a5", Value()}, {"2015.5", Value()}}) {
        SCOPED_TRACE(typed.toStdString());
        CamionFormState f(sources(), shop(), std::nullopt);
        f.setText("annee", typed);
        // The map is read directly, so the case needs neither plate nor make, and nothing is
        // saved.
        EXPECT_EQ(f.buildMap().value("annee"), expected);
    }
}

TEST_F(CamionFormStateTest, AnEditWithoutChangeKeepsTheFieldsTheFormDoesNotShow) {
    const Camion truck = addTruck("AB-123");
    // These three fields go straight into the store because the form cannot set them. They are
    // what a save that rewrote the truck from the form's fields alone would lose.
    await(world.db().doc("camions/" + truck.id)
              .update(Map{{"capacite", "20 t"}, {"kilometrage", 125000}, {"date_acquisition", Value(QDateTime(QDate(2020, 5, 1), QTime(0, 0)))}}));
    // Read again after the update, so the form opens on a truck that carries the extra fields.
    const Camion loaded = Camion::fromJson(truck.id, get("camions/" + truck.id).data());
    CamionFormState f(sources(), shop(), loaded);
    QSignalSpy saved(&f, &CamionFormState::savedCamion);
    QSignalSpy toast(&f, &CamionFormState::toast);
    EXPECT_EQ(f.headerKey(), "camion_edit");
    EXPECT_EQ(f.text("annee"), QString("2015"));
    f.goNext();
    EXPECT_EQ(f.nextKey(), "save");
    // Nothing was edited, yet the save still runs and answers with the truck's own id instead of a
    // new one.
    f.goNext();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(savedId(saved), truck.id);
    EXPECT_EQ(toast.last().at(1).toString(), "Camion modifié avec succès");
    settleWrites();
    const Map stored = get("camions/" + truck.id).data();
    EXPECT_EQ(stored.value("capacite"), Value("20 t"));
    EXPECT_EQ(stored.value("kilometrage"), Value(125000));
    EXPECT_TRUE(stored.has("date_acquisition"));
    EXPECT_EQ(stored.value("annee"), Value(2015));
    EXPECT_EQ(stored.value("chauffeur_nom"), Value("Mamadou Diallo"));
    EXPECT_EQ(stored.value("immatriculation"), Value("AB-123"));
}

TEST_F(CamionFormStateTest, ARefusedWriteShowsTheErrorToastAndKeepsTheForm) {
    // The right to consult is enough to open the form and walk its steps; the refusal comes at the
    // write.
    signInWith({"consulterCamions"});
    CamionFormState f(sources(), shop(), std::nullopt);
    QSignalSpy saved(&f, &CamionFormState::savedCamion);
    QSignalSpy toast(&f, &CamionFormState::toast);
    QSignalSpy busy(&f, &CamionFormState::busyChanged);
    f.setText("immatriculation", "AB-123");
    f.setText("marque", "Renault");
    f.setStatut(CamionStatut::maintenance);
    EXPECT_EQ(f.buildMap().value("statut"), Value("maintenance"));
    f.goNext();
    f.goNext();
    // No wait is needed before these checks: the refusal is answered within the second goNext().
    EXPECT_TRUE(saved.isEmpty());
    ASSERT_EQ(toast.size(), 1);
    // The toast carries a success flag, then the message, then the title.
    EXPECT_FALSE(toast.last().at(0).toBool());
    EXPECT_EQ(toast.last().at(1).toString(), "Accès refusé");
    EXPECT_EQ(toast.last().at(2).toString(), "Erreur");
    // One emission alone would leave the dialog standing over a form the user must still be able
    // to correct.
    EXPECT_EQ(busy.size(), 2) << "the wait dialog shown, then dismissed";
    EXPECT_FALSE(f.saved());
    EXPECT_EQ(f.step(), CamionFormState::driverStep) << "left open with its values";
}
