// The property form without its widgets: what a save stores for a unit and for a stand-alone
// property, what an edit keeps, the money in a cents currency, the whole-number check, the photos.
#include "real_estate_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/immo_bien_form_state.h"

#include <gtest/gtest.h>

namespace {
using docdb::Map;

// Covers the form's two modes. The last constructor argument is the building: given, the form
// edits a unit of it; left out, a stand-alone property. The argument before it is the property
// being edited, absent for a creation.
class ImmoBienFormStateTest : public RealEstateFixture {
protected:
    // The parent building for the unit tests. It is built in memory and never stored, so it does
    // not count among the saved properties.
    static BienImmobilier immeuble() {
        BienImmobilier b = BienImmobilier::fromJson("i1", Map{{"nom", "Résidence Kaloum"}, {"type", "Immeuble"}, {"adresse", "Rue KA-020"},
                                                              {"ville", "Conakry"}, {"quartier", "Kaloum"}, {"boutique", Map{{"id", "B1"}}}});
        return b;
    }
    // Saves and returns the stored document of the one property the shop then has.
    Map saved(ImmoBienFormState& form) {
        // The form is saved and the whole collection read back, which works because the caller
        // keeps a single property in it. On an empty collection an empty map is returned, so the
        // caller's checks fail without reading a missing document.
        const ImmoBienFormState::Outcome outcome = await(form.save());
        EXPECT_TRUE(outcome.saved()) << outcome.message.toStdString();
        settleWrites();
        const auto snap = await(world.db().collection("biens_immobiliers").get());
        EXPECT_EQ(snap.size(), 1u);
        return snap.docs().empty() ? Map{} : snap.docs().front().data();
    }
    // Writes the document and builds the property from what the store returns, so an edit starts
    // from stored data and not from a hand-made object.
    BienImmobilier stored(const QString& id, const Map& data) {
        set("biens_immobiliers/" + id, data);
        return BienImmobilier::fromJson(id, get("biens_immobiliers/" + id).data());
    }
};

TEST_F(ImmoBienFormStateTest, AUnitTakesItsNameFromItsTrimmedNumberAndItsAddressFromTheBuilding) {
    // The typed number is trimmed before it is used: " 2A " stores "2A" and names the unit "Appt
    // 2A". Spaces alone store an empty number, and the name falls back to "Appartement".
    for (const auto& [typed, numero, nom] : {std::tuple{" 2A ", "2A", "Appt 2A"}, std::tuple{"  ", "", "Appartement"}}) {
        ImmoBienFormState form(sources(), shop(), std::nullopt, immeuble());
        EXPECT_EQ(form.title(), "Nouvel appartement");
        EXPECT_EQ(form.text("affectation"), "Logement");
        EXPECT_EQ(form.statutChoices().front(), "Vacant");
        form.setText("numero_unite", typed);
        const Map doc = saved(form);
        EXPECT_EQ(doc.value("numero_unite"), docdb::Value(numero));
        EXPECT_EQ(doc.value("nom"), docdb::Value(nom));
        EXPECT_EQ(doc.value("type"), docdb::Value("Appartement"));
        // Floor and rooms were not typed; a unit stores them as the number 0 instead of leaving
        // the keys out.
        EXPECT_EQ(doc.value("etage"), docdb::Value(0));
        EXPECT_EQ(doc.value("nombre_pieces"), docdb::Value(0));
        EXPECT_EQ(doc.value("superficie").toDouble(), 0.0);
        EXPECT_EQ(doc.value("adresse"), docdb::Value("Rue KA-020"));
        EXPECT_EQ(doc.value("ville"), docdb::Value("Conakry"));
        EXPECT_EQ(doc.value("quartier"), docdb::Value("Kaloum"));
        // The building is kept as a two-field reference, id and name, while its address, city and
        // district are copied into the unit itself.
        EXPECT_EQ(doc.value("immeuble"), docdb::Value(Map{{"id", "i1"}, {"nom", "Résidence Kaloum"}}));
        EXPECT_EQ(doc.value("statut"), docdb::Value("Vacant"));
        EXPECT_TRUE(doc.value("reference").toString().startsWith("BIEN"));
        EXPECT_EQ(doc.value("boutique").toMap().value("id"), docdb::Value("B1"));
        EXPECT_FALSE(doc.value("boutique").toMap().contains("token"));
        // The collection is emptied before the second round, because saved() expects to find
        // exactly one property.
        const docdb::QuerySnapshot all = await(world.db().collection("biens_immobiliers").get());
        for (const docdb::DocumentSnapshot& d : all.docs()) await(world.db().doc(d.path()).remove());
    }
}

TEST_F(ImmoBienFormStateTest, ABlankPropertyStoresItsDefaults) {
    ImmoBienFormState form(sources(), shop(), std::nullopt, std::nullopt);
    EXPECT_EQ(form.title(), "Nouveau bien");
    EXPECT_FALSE(form.showsPhotos());
    EXPECT_EQ(form.text("type"), "Local Commercial");
    EXPECT_EQ(form.text("affectation"), "Magasin");
    // A name made of spaces counts as missing, so the generic "Bien" is stored and also reaches
    // the search terms.
    form.setText("nom", "   ");
    const Map doc = saved(form);
    EXPECT_EQ(doc.value("nom"), docdb::Value("Bien"));
    EXPECT_TRUE(BienImmobilier::fromJson("x", doc).searchTerme.contains("bien"));
    EXPECT_EQ(doc.value("type"), docdb::Value("Local Commercial"));
    EXPECT_EQ(doc.value("affectation"), docdb::Value("Magasin"));
    EXPECT_EQ(doc.value("statut"), docdb::Value("Vacant"));
    EXPECT_EQ(doc.value("loyer_base"), docdb::Value(0));
    EXPECT_EQ(doc.value("charges_base"), docdb::Value(0));
    EXPECT_EQ(doc.value("nombre_pieces"), docdb::Value(0));
    // Blank fields are not all stored alike: the address becomes an empty string, while the
    // description and the water number read as null.
    EXPECT_EQ(doc.value("adresse"), docdb::Value(""));
    EXPECT_TRUE(doc.value("description").isNull());
    EXPECT_TRUE(doc.value("numero_eau").isNull());
    // The key is absent for a stand-alone property, so its presence marks a unit of a building.
    EXPECT_FALSE(doc.contains("immeuble"));
}

TEST_F(ImmoBienFormStateTest, AnEditKeepsWhatTheFormDoesNotShowAndRewritesTheLeasesCopy) {
    Map tenant{{"id", "a1"}, {"nom", "Bah"}, {"prenom", "Awa"}};
    // The stored property has an area, a tenant and a reference that this test never touches
    // through the form, and no use is recorded for it.
    const BienImmobilier bien = stored("b1", Map{{"nom", "Boutique du marché"}, {"type", "Local Commercial"}, {"reference", "BIEN202500007"},
                                                {"superficie", 85.0}, {"statut", "Occupé"}, {"locataire_actuel", tenant},
                                                {"boutique", Map{{"id", "B1"}}}, {"date_creation", world.clock.now()}});
    set("contrats_location/c1", Map{{"boutique", Map{{"id", "B1"}}}, {"bien", Map{{"id", "b1"}, {"nom", "Boutique du marché"}}}});
    // The edit below changes type, status and name. The values left untouched must survive the
    // save.
    ImmoBienFormState form(sources(), shop(), bien, std::nullopt);
    EXPECT_EQ(form.title(), "Modifier le bien");
    EXPECT_TRUE(form.showsPhotos());
    form.setText("type", "Maison");
    form.setText("statut", "Vacant");
    form.setText("nom", "Maison Bah");
    const Map doc = saved(form);
    EXPECT_EQ(doc.value("superficie").toDouble(), 85.0);
    EXPECT_EQ(doc.value("type"), docdb::Value("Maison"));
    // Choosing a house does not change the use, which keeps the shop default "Magasin" that filled
    // the missing value.
    EXPECT_EQ(doc.value("affectation"), docdb::Value("Magasin"));
    EXPECT_EQ(doc.value("statut"), docdb::Value("Vacant"));
    // Setting the status to vacant by hand does not remove the current tenant; the form leaves
    // that field as it was stored.
    EXPECT_EQ(doc.value("locataire_actuel"), docdb::Value(tenant));
    EXPECT_EQ(doc.value("reference"), docdb::Value("BIEN202500007"));
    // The lease's copy held just an id and a name. The area of 85 found in it afterwards shows
    // that the copy is rewritten from the property, not patched with the new name.
    const Map copy = get("contrats_location/c1").data().value("bien").toMap();
    EXPECT_EQ(copy.value("nom"), docdb::Value("Maison Bah"));
    EXPECT_EQ(copy.value("superficie").toDouble(), 85.0);

    const BienImmobilier unit = stored("u1", Map{{"nom", "Appt 3"}, {"type", "Appartement"}, {"numero_unite", "3"}, {"etage", 2},
                                                {"nombre_pieces", 4}, {"immeuble", Map{{"id", "i1"}, {"nom", "Résidence Kaloum"}}},
                                                {"boutique", Map{{"id", "B1"}}}});
    ImmoBienFormState unitForm(sources(), shop(), unit, immeuble());
    EXPECT_EQ(unitForm.title(), "Modifier l'appartement");
    EXPECT_EQ(unitForm.text("etage"), "2");
    // Saved directly, without the saved() helper, because the collection now holds two properties.
    ASSERT_TRUE(await(unitForm.save()).saved());
    settleWrites();
    EXPECT_EQ(get("biens_immobiliers/u1").data().value("nombre_pieces"), docdb::Value(4));
    EXPECT_EQ(get("biens_immobiliers/u1").data().value("etage"), docdb::Value(2));
}

TEST_F(ImmoBienFormStateTest, MoneyInACentsCurrencyIsStoredInCentsAndShownAgainAsTyped) {
    Boutique usd = shop();
    usd.devise = "USD";
    ImmoBienFormState form(sources(), usd, std::nullopt, std::nullopt);
    // With two decimals the amount is stored as a whole number of cents: 1200.50 becomes 120050. A
    // blank amount is stored as 0.
    form.setText("loyer_base", "1200.50");
    form.setText("charges_base", "");
    const Map doc = saved(form);
    EXPECT_EQ(doc.value("loyer_base"), docdb::Value(120050));
    EXPECT_EQ(doc.value("charges_base"), docdb::Value(0));
    const auto snap = await(world.db().collection("biens_immobiliers").get());
    const BienImmobilier back = BienImmobilier::fromJson(snap.docs().front().id(), doc);
    ImmoBienFormState reopened(sources(), usd, back, std::nullopt);
    // initialAmount() gives the stored cents, text() the amount as shown. The zero charges come
    // back as a blank field, as they were typed.
    EXPECT_EQ(reopened.initialAmount("loyer_base"), "120050");
    EXPECT_EQ(reopened.text("loyer_base"), MoneyField::textOfStored(120050, 2));
    // Only the end is compared, which leaves out the separator between the 1 and the 200. A
    // decimal point was typed, but a comma is shown.
    EXPECT_TRUE(reopened.text("loyer_base").endsWith("200,50"));
    EXPECT_EQ(reopened.initialAmount("charges_base"), "");
    // Building the map from an untouched form must give the same cents again; converting them a
    // second time would make 12005000.
    EXPECT_EQ(reopened.buildMap().value("loyer_base"), docdb::Value(120050));

    // A text that is no amount throws instead of being stored as 0, which would silently lose the
    // rent.
    form.setText("loyer_base", "douze");
    EXPECT_THROW(form.buildMap(), dorvik::Error);
}

TEST_F(ImmoBienFormStateTest, AFloorOrRoomCountThatIsNotAWholeNumberSavesNothing) {
    // The message is looked up at the call, so it follows the locale in force. Blank text passes
    // because the field is optional, spaces around a number are ignored, and a negative floor such
    // as -1 is accepted.
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        const QString message = locale == AppTranslations::englishLocale ? "This field requires a valid integer."
                                                                         : "Ce champ nécessite un entier valide.";
        EXPECT_EQ(ImmoBienFormState::optionalIntegerError("abc"), message);
        EXPECT_EQ(ImmoBienFormState::optionalIntegerError("2.5"), message);
        EXPECT_EQ(ImmoBienFormState::optionalIntegerError(" "), "");
        EXPECT_EQ(ImmoBienFormState::optionalIntegerError(" 12 "), "");
        EXPECT_EQ(ImmoBienFormState::optionalIntegerError("-1"), "");
    }
    // Restored before the form checks below, which expect the French message.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    ImmoBienFormState unit(sources(), shop(), std::nullopt, immeuble());
    unit.setText("etage", "abc");
    const ImmoBienFormState::Outcome outcome = await(unit.save());
    // A value rejected by the form gives the kind invalid, distinct from failed, which the last
    // test gets for a refused right. The message is found under the field's name.
    EXPECT_EQ(outcome.kind, ImmoBienFormState::Outcome::Kind::invalid);
    EXPECT_EQ(unit.errorOf("etage"), "Ce champ nécessite un entier valide.");
    // Correcting the text clears the error at once, without another save.
    unit.setText("etage", "3");
    EXPECT_EQ(unit.errorOf("etage"), "");
    ImmoBienFormState property(sources(), shop(), std::nullopt, std::nullopt);
    property.setText("nombre_pieces", "trois");
    EXPECT_FALSE(property.validate());
    EXPECT_EQ(property.errorOf("nombre_pieces"), "Ce champ nécessite un entier valide.");
    settleWrites();
    // Counted once for both forms: the unit's rejected save and the property's failed validation
    // must have written nothing.
    EXPECT_EQ(count("biens_immobiliers"), 0);
}

TEST_F(ImmoBienFormStateTest, PhotosAreWrittenAtOnceAndARefusedSaveKeepsTheTypedValues) {
    const BienImmobilier bien = stored("b1", Map{{"nom", "Bureau 12"}, {"type", "Bureau"}, {"boutique", Map{{"id", "B1"}}}});
    ImmoBienFormState form(sources(), shop(), bien, std::nullopt);
    // The photos go to the stored record at once, without a save. The name beside them is
    // unchanged, so this write touches the images and does not replace the document.
    EXPECT_EQ(form.setImages({"https://files/a.jpg", "https://files/b.jpg"}), "");
    settleWrites();
    EXPECT_EQ(get("biens_immobiliers/b1").data().value("images"), docdb::Value(docdb::Array{"https://files/a.jpg", "https://files/b.jpg"}));
    EXPECT_EQ(get("biens_immobiliers/b1").data().value("nom"), docdb::Value("Bureau 12"));

    // The right is withdrawn after the form was opened, so both the photo change and the save must
    // check it when they are called.
    signInWith({"consulterBiensImmobiliers"});
    form.setText("nom", "Bureau 14");
    EXPECT_EQ(form.setImages({}), "Permission refusée.");
    const ImmoBienFormState::Outcome refused = await(form.save());
    EXPECT_EQ(refused.kind, ImmoBienFormState::Outcome::Kind::failed);
    EXPECT_EQ(refused.message, "Permission refusée.");
    EXPECT_EQ(refused.title, "Erreur");
    // What was typed stays in the form after the refusal and the saving flag is down, so the user
    // can try again without typing it anew.
    EXPECT_EQ(form.text("nom"), "Bureau 14");
    EXPECT_FALSE(form.saving());
    settleWrites();
    // The stored name is still the old one, which shows that the refused save wrote nothing to it.
    EXPECT_EQ(get("biens_immobiliers/b1").data().value("nom"), docdb::Value("Bureau 12"));
}

}  // namespace
