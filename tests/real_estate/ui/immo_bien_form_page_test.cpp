// The property form on screen: its sections for a property and a unit at desktop and phone
// widths, the photos only once saved, a floor refused under its field, a save that answers and
// leaves the sheet with its toast.
#include "immo_bien_ui_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "real_estate/immo_bien_form_state.h"
#include "real_estate/immo_errors.h"
#include "support/faulty_client.h"
#include "real_estate/ui/immo_bien_form_page.h"
#include "real_estate/ui/immo_bien_screens.h"
#include "real_estate/ui/immo_documents_section.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
using docdb::Map;

// Each case builds the page from the args {shop, property, building}. Both optionals empty gives a
// new property, the second filled edits that property, and the third filled adds a unit to that
// building. The callback receives the result of the save.
class ImmoBienFormPageTest : public ImmoBienUiFixture {
protected:
    // Only parsed from a map and never written to the store, so the counts of biens_immobiliers in
    // these tests cover nothing but what the page saves.
    static BienImmobilier immeuble() {
        return BienImmobilier::fromJson("i1", Map{{"nom", "Résidence Kaloum"}, {"type", "Immeuble"}, {"adresse", "Rue KA-020"},
                                                  {"ville", "Conakry"}, {"boutique", Map{{"id", "B1"}}}});
    }
    // QLineEdit emits textEdited for user input only, not for setText, so the helper emits it by
    // hand to pass for a keyboard. The ASSERT leaves just this helper when the field is missing;
    // the calling test runs on.
    static void type(QWidget& page, const QString& name, const QString& text) {
        auto* edit = page.findChild<QLineEdit*>(name);
        ASSERT_TRUE(edit) << name.toStdString();
        edit->setText(text);
        emit edit->textEdited(text);
    }
};

// Two locales by two sizes by three forms make twelve pictures, each named by form, width and
// locale so that none overwrites another.
TEST_F(ImmoBienFormPageTest, Renders) {
    const BienImmobilier edited = BienImmobilier::fromJson(
        "b1", Map{{"nom", "Boutique du marché"}, {"type", "Boutique"}, {"loyer_base", 1500000}, {"nombre_pieces", 2}, {"boutique", Map{{"id", "B1"}}}});
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    const QList<renders::Accepted> fixture{{"Boutique du marché", "the fixture's own name"}, {"Résidence Kaloum", "the fixture's own name"},
                                           {"Rue KA-020, Conakry", "the fixture's own address"}};
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // The locale is shared by the whole process, so it is set before each page is built and
        // put back after the loops.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString w = QString::number(size.width()) + "_" + locale;
            {
                ImmoBienFormPage page(uiSources(), {shop(), std::nullopt, std::nullopt}, nav, {});
                showAt(page, size);
                shoot(page, "bien_form_new_" + w,
                      {{tr("immo_property_new"), tr("immo_property_subtitle"), tr("immo_information"), tr("immo_location_optional"),
                        tr("immo_finances"), tr("immo_rent_note"), tr("immo_property_name_optional"), tr("immo_monthly_rent")},
                       {"footerSave", "footerCancel", "nom", "loyer_base", "type", "statut", "affectation"},
                       fixture});
                // The photos section depends on a saved property: it is absent here, while the
                // edit form below must contain immoDocumentsSection.
                EXPECT_EQ(page.findChild<ImmoDocumentsSection*>(), nullptr);
            }
            {
                ImmoBienFormPage page(uiSources(), {shop(), edited, std::nullopt}, nav, {});
                showAt(page, size);
                shoot(page, "bien_form_edit_" + w, {{tr("immo_property_edit"), tr("immo_utilities_optional"), tr("immo_water_meter")},
                                                    {"immoDocumentsSection"}, fixture});
                // The expected text comes from the money formatter itself, so the check holds
                // whatever digit grouping is used. The room count is a plain number and is
                // compared as typed text.
                EXPECT_EQ(page.findChild<QLineEdit*>("loyer_base")->text(), MoneyField::textOfStored(1500000, 0));
                EXPECT_EQ(page.findChild<QLineEdit*>("nombre_pieces")->text(), "2");
            }
            {
                ImmoBienFormPage page(uiSources(), {shop(), std::nullopt, immeuble()}, nav, {});
                showAt(page, size);
                // The building's address is one line joined from two stored fields: "Rue KA-020"
                // and "Conakry" give "Rue KA-020, Conakry".
                shoot(page, "bien_form_unit_" + w,
                      {{tr("immo_apartment_new"), tr("immo_unit_subtitle"), tr("immo_building"), "Résidence Kaloum", "Rue KA-020, Conakry",
                        tr("immo_apartment"), tr("immo_rent_and_charges"), tr("immo_floor_optional")},
                       {"numero_unite", "etage", "immoBienFormImmeuble"},
                       fixture});
                // A unit offers no name field because its name is built from its number, as the
                // saving test shows with "Appt 2A".
                EXPECT_EQ(page.findChild<QLineEdit*>("nom"), nullptr);
            }
        }
    }
    // Must come before the two checks below, which compare against French wording.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    // The French titles as written.
    EXPECT_EQ(ImmoBienFormState::titleFor(true, false), "Nouvel appartement");
    EXPECT_EQ(ImmoBienFormState::subtitleFor(false), "Fiche bien immobilier");
}

// The refusal has to happen inside the page: the message appears, the callback stays silent, the
// sheet stays open and nothing reaches the store.
TEST_F(ImmoBienFormPageTest, AFloorThatIsNotAWholeNumberIsRefusedUnderItsField) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        // An optional tells "never called" apart from "called with false". It is declared before
        // the page, so the reference captured by the callback outlives it.
        std::optional<bool> answered;
        ImmoBienFormPage page(uiSources(), {shop(), std::nullopt, immeuble()}, nav, [&](bool saved) { answered = saved; });
        showAt(page, renders::phone);
        type(page, "etage", "abc");
        page.save();
        settlePosted();
        const QString message = AppTranslations::tr("immo_field_integer");
        shoot(page, "bien_form_floor_refused_" + locale, {{message}, {}, {{"Résidence Kaloum", "the fixture's own name"}, {"Rue KA-020, Conakry", "the fixture's own address"}}});
        // Tests whether a value is present, so even an answer of false would fail here.
        EXPECT_FALSE(answered);
        EXPECT_EQ(nav.backs, 0);
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    // Pending writes are given time to land before counting, and the zero covers the passes of
    // both locales.
    settleWrites();
    EXPECT_EQ(count("biens_immobiliers"), 0);
}

// Follows typed text into the stored document: " 2A " is trimmed and becomes the name "Appt 2A",
// while "3" and "750000" are stored as numbers rather than strings.
TEST_F(ImmoBienFormPageTest, ASaveAnswersTrueAndLeavesTheSheetWithItsToast) {
    // Installs the screen factories that the last two expectations look for.
    registerImmoBienScreens(uiSources());
    std::optional<bool> answered;
    ImmoBienFormPage page(uiSources(), {shop(), std::nullopt, immeuble()}, nav, [&](bool saved) { answered = saved; });
    showAt(page, renders::desktop);
    type(page, "numero_unite", " 2A ");
    type(page, "etage", "3");
    type(page, "loyer_base", "750000");
    page.findChild<QPushButton*>("footerSave")->click();
    // The save finishes later than the click, so the answer must have arrived before it is
    // dereferenced below.
    waitOrFail([&] { return answered.has_value(); }, "the answer");
    EXPECT_TRUE(*answered);
    EXPECT_EQ(nav.backs, 1);
    EXPECT_EQ(lastToast(), "Enregistré avec succès");
    EXPECT_FALSE(WaitOverlay::isShown());
    settleWrites();
    const docdb::QuerySnapshot all = await(world.db().collection("biens_immobiliers").get());
    // An ASSERT, since front() on an empty result would be undefined.
    ASSERT_EQ(all.size(), 1u);
    const Map doc = all.docs().front().data();
    EXPECT_EQ(doc.value("nom"), docdb::Value("Appt 2A"));
    EXPECT_EQ(doc.value("etage"), docdb::Value(3));
    EXPECT_EQ(doc.value("loyer_base"), docdb::Value(750000));
    EXPECT_TRUE(ScreenPages<ImmoBienFormScreen>::factory());
    EXPECT_TRUE(ScreenPages<ImmoBienSheetScreen>::factory());
}

// The user may consult properties but not save them. The refusal must cost nothing that was typed,
// so the name is still in its field afterwards.
TEST_F(ImmoBienFormPageTest, ARefusedSaveShowsTheErrorAndKeepsTheSheetOpen) {
    signInWith({"consulterBiensImmobiliers"});
    std::optional<bool> answered;
    ImmoBienFormPage page(uiSources(), {shop(), std::nullopt, std::nullopt}, nav, [&](bool saved) { answered = saved; });
    showAt(page, renders::desktop);
    type(page, "nom", "Magasin central");
    page.save();
    // Waits for the toast because a refused save never runs the callback; waiting for an answer
    // would only time out.
    waitOrFail([&] { return !toasts.visible().isEmpty(); }, "the error toast");
    EXPECT_EQ(lastToast(), "Permission refusée.");
    EXPECT_EQ(toasts.visible().back().title, "Erreur");
    EXPECT_FALSE(answered);
    EXPECT_EQ(nav.backs, 0);
    EXPECT_EQ(page.findChild<QLineEdit*>("nom")->text(), "Magasin central");
    EXPECT_FALSE(WaitOverlay::isShown());
}

// A new property needs a reference before it is written, so when the counter cannot be reached the
// save stops there with its own message.
TEST_F(ImmoBienFormPageTest, AnUnreachableReferenceCounterShowsItsErrorAndSavesNothing) {
    world.faulty->setReachable(false);
    std::optional<bool> answered;
    ImmoBienFormPage page(uiSources(), {shop(), std::nullopt, std::nullopt}, nav, [&](bool saved) { answered = saved; });
    showAt(page, renders::desktop);
    type(page, "nom", "Magasin central");
    type(page, "loyer_base", "900000");
    page.save();
    waitOrFail([&] { return !toasts.visible().isEmpty(); }, "the error toast");
    EXPECT_EQ(lastToast(), ImmoErrors::referenceIndisponible);
    EXPECT_FALSE(answered);
    EXPECT_EQ(nav.backs, 0);
    EXPECT_EQ(page.findChild<QLineEdit*>("loyer_base")->text(), MoneyField::textOfStored(900000, 0));
    // The connection is restored before counting, so the zero also rules out a save that was
    // merely waiting for it.
    world.faulty->setReachable(true);
    settleWrites();
    EXPECT_EQ(count("biens_immobiliers"), 0);
}

}  // namespace
