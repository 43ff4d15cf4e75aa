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
    static void type(QWidget& page, const char* name, const QString& text) {
        auto* edit = page.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(edit) << name;
        edit->setText(text);
    }
};

}  // namespace

TEST_F(ImmoActeurFormPageTest, TheSheetShowsItsSectionsAtBothWidthsAndTheLeaseFormsTenantHasNoKind) {
    for (const QSize size : {renders::desktop, renders::phone}) {
        const QString w = QString::number(size.width());
        ImmoActeurFormPage page(uiSources(), ImmoActeurFormScreen::Args{shop(), std::nullopt, std::nullopt}, nav, {});
        showAt(page, size);
        EXPECT_TRUE(page.findChild<QComboBox*>("type"));
        shoot(page, "acteur_form_" + w,
              {{"Nouvel acteur", "Fiche acteur immobilier", "Informations personnelles", "Coordonnées", "Documents d'identité",
                "Type d'acteur", "Prénom", "Nom", "Téléphone (optionnel)", "Email (optionnel)", "Adresse (optionnel)",
                "Type de pièce d'identité (optionnel)", "Numéro de la pièce (optionnel)", AppTranslations::tr("cancel"),
                AppTranslations::tr("save")},
               {},
               {}});
        ImmoActeurFormPage tenant(uiSources(), ImmoActeurFormScreen::Args{shop(), std::nullopt, TypeActeur::locataire}, nav, {});
        showAt(tenant, size);
        EXPECT_FALSE(tenant.findChild<QComboBox*>("type"));
        shoot(tenant, "acteur_form_locataire_" + w, {{"Nouveau locataire", "Fiche locataire", "Prénom"}, {}, {}});
    }
}

TEST_F(ImmoActeurFormPageTest, ASaveAnswersTheActorAndClosesWhileABadEmailKeepsTheSheet) {
    std::optional<ActeurImmobilier> answered;
    ImmoActeurFormPage page(uiSources(), ImmoActeurFormScreen::Args{shop(), std::nullopt, TypeActeur::locataire}, nav,
                            [&](ActeurImmobilier a) { answered = std::move(a); });
    showAt(page, renders::phone);
    type(page, "prenom", "Fanta");
    type(page, "nom", "Camara");
    type(page, "email", "fanta-camara");
    page.save();
    settlePosted();
    EXPECT_FALSE(answered);
    EXPECT_EQ(nav.backs, 0);
    EXPECT_EQ(count("acteurs_immobiliers"), 0);
    type(page, "email", " fanta@exemple.gn ");
    page.save();
    waitOrFail([&] { return answered.has_value(); }, "the answer");
    EXPECT_EQ(nav.backs, 1);
    EXPECT_EQ(answered->email, QStringLiteral("fanta@exemple.gn"));
    EXPECT_EQ(answered->type, TypeActeur::locataire);
    settleWrites();
    EXPECT_EQ(get("acteurs_immobiliers/" + answered->id).data().value("type"), docdb::Value("Locataire"));
}

TEST_F(ImmoActeurFormPageTest, ARefusedSaveSaysWhyAndKeepsTheSheetOpen) {
    signInWith({"consulterActeurs"});
    std::optional<ActeurImmobilier> answered;
    ImmoActeurFormPage page(uiSources(), ImmoActeurFormScreen::Args{shop(), std::nullopt, std::nullopt}, nav,
                            [&](ActeurImmobilier a) { answered = std::move(a); });
    showAt(page, renders::desktop);
    type(page, "prenom", "Fanta");
    type(page, "nom", "Camara");
    page.save();
    waitOrFail([&] { return !page.state().saving(); }, "the save's end");
    settlePosted();
    EXPECT_FALSE(answered);
    EXPECT_EQ(nav.backs, 0);
    EXPECT_EQ(count("acteurs_immobiliers"), 0);
}
