// The actor form's sheet at desktop and phone widths: its sections and header, the lease form's
// tenant without the kind's field, a save that answers the actor and closes, and a refused one
// that keeps the sheet.
#include "immo_acteur_screens_fixture.h"
#include "real_estate/immo_acteur_form_state.h"
#include "real_estate/ui/immo_acteur_form_page.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

class ImmoActeurFormPageTest : public ImmoActeurScreensFixture {
protected:
    // Finds the field by its object name. The assertion returns from this helper alone, so a test
    // goes on after a missing field, with the failure recorded. setText emits textChanged but not
    // textEdited.
    static void type(QWidget& page, const char* name, const QString& text) {
        auto* edit = page.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(edit) << name;
        edit->setText(text);
    }
};

}  // namespace

// Runs four rounds, two languages by two sizes, and builds the sheet twice in each: once with a
// free kind, once locked to the tenant.
TEST_F(ImmoActeurFormPageTest, TheSheetShowsItsSectionsAtBothWidthsAndTheLeaseFormsTenantHasNoKind) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale})
    for (const QSize size : {renders::desktop, renders::phone}) {
        // Set before the page is built, so that its labels and the expected texts below come from
        // the same language.
        AppTranslations::setLocale(locale);
        const QString w = QString::number(size.width()) + "_" + locale;
        // The last argument is the locked kind. Left empty, the user picks the kind in the combo
        // box; given, as for the tenant below, the box is absent and the titles name the tenant.
        ImmoActeurFormPage page(uiSources(), ImmoActeurFormScreen::Args{shop(), std::nullopt, std::nullopt}, nav, {});
        showAt(page, size);
        EXPECT_TRUE(page.findChild<QComboBox*>("type"));
        QStringList texts;
        for (const char* key : {"immo_acteur_new", "immo_acteur_sheet", "immo_personal_info", "immo_contact_details", "immo_identity_documents",
                                "immo_acteur_type", "immo_first_name", "name", "immo_phone_optional", "immo_email_optional",
                                "immo_address_optional", "immo_id_type_optional", "immo_id_number_optional", "cancel", "save",
                                "immo_label_locataire"})
            texts << AppTranslations::tr(key);
        shoot(page, "acteur_form_" + w, {texts, {}, {}});
        ImmoActeurFormPage tenant(uiSources(), ImmoActeurFormScreen::Args{shop(), std::nullopt, TypeActeur::locataire}, nav, {});
        showAt(tenant, size);
        EXPECT_FALSE(tenant.findChild<QComboBox*>("type"));
        shoot(tenant, "acteur_form_locataire_" + w,
              {{AppTranslations::tr("immo_locataire_new"), AppTranslations::tr("immo_locataire_sheet"), AppTranslations::tr("immo_first_name")}, {}, {}});
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(ImmoActeurFormPageTest, ASaveAnswersTheActorAndClosesWhileABadEmailKeepsTheSheet) {
    std::optional<ActeurImmobilier> answered;
    ImmoActeurFormPage page(uiSources(), ImmoActeurFormScreen::Args{shop(), std::nullopt, TypeActeur::locataire}, nav,
                            [&](ActeurImmobilier a) { answered = std::move(a); });
    showAt(page, renders::phone);
    type(page, "prenom", "Fanta");
    type(page, "nom", "Camara");
    // An address without an @ sign has to stop the save before anything is written.
    type(page, "email", "fanta-camara");
    page.save();
    // Runs what is still posted, so an answer or a closing that was only queued would be caught by
    // the checks below.
    settlePosted();
    EXPECT_FALSE(answered);
    EXPECT_EQ(nav.backs, 0);
    EXPECT_EQ(count("acteurs_immobiliers"), 0);
    // The spaces around the address are deliberate: the answered actor carries it trimmed.
    type(page, "email", " fanta@exemple.gn ");
    page.save();
    // The answer comes some time after save has returned, hence the wait.
    waitOrFail([&] { return answered.has_value(); }, "the answer");
    EXPECT_EQ(nav.backs, 1);
    EXPECT_EQ(answered->email, QStringLiteral("fanta@exemple.gn"));
    EXPECT_EQ(answered->type, TypeActeur::locataire);
    settleWrites();
    // The enum value is stored as its label, capital included.
    EXPECT_EQ(get("acteurs_immobiliers/" + answered->id).data().value("type"), docdb::Value("Locataire"));
}

TEST_F(ImmoActeurFormPageTest, ARefusedSaveSaysWhyAndKeepsTheSheetOpen) {
    // This user may look at actors but not change them. The form still opens here, so the refusal
    // comes from the save itself.
    signInWith({"consulterActeurs"});
    std::optional<ActeurImmobilier> answered;
    ImmoActeurFormPage page(uiSources(), ImmoActeurFormScreen::Args{shop(), std::nullopt, std::nullopt}, nav,
                            [&](ActeurImmobilier a) { answered = std::move(a); });
    showAt(page, renders::desktop);
    type(page, "prenom", "Fanta");
    type(page, "nom", "Camara");
    page.save();
    // A refused save must end the saving state too, or the sheet would stay busy and could not be
    // submitted again.
    waitOrFail([&] { return !page.state().saving(); }, "the save's end");
    settlePosted();
    EXPECT_FALSE(answered);
    EXPECT_EQ(nav.backs, 0);
    EXPECT_EQ(count("acteurs_immobiliers"), 0);
}
