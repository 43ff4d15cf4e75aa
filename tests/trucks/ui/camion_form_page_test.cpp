// The truck form on screen: both steps at desktop and phone widths in both languages, a dialog of
// at most 560 on a desktop and a sheet on a phone, and its buttons driving the steps.
#include "trucks/ui/camion_form_page.h"

#include "support/render_check.h"
#include "support/render_dir.h"
#include "trucks/camion_form_state.h"
#include "trucks_ui_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The page gets no navigator here: its two callbacks write to answered and closes, so a test reads
// from them how the form ended. googletest builds a new fixture for each test, so both start
// empty.
class CamionFormPageTest : public TrucksUiFixture {
protected:
    // Builds the form and shows it at the given size. Without a truck it is the two-step add form,
    // with one it edits that truck. The callbacks capture this fixture, so the returned page has
    // to go before the fixture does; the tests hold it in a local.
    std::unique_ptr<CamionFormPage> page(QSize size, std::optional<Camion> camion = std::nullopt) {
        auto p = std::make_unique<CamionFormPage>(
            sources(), toasts, CamionFormScreen::Args{shop(), std::move(camion)}, [this](QString id) { answered << id; }, [this] { ++closes; });
        shown(p.get(), size);
        return p;
    }
    // Replaces the whole text of the field in one go, then lets the posted events run. ASSERT_TRUE
    // needs a void function and leaves this helper alone, so a missing field is reported but the
    // calling test carries on.
    void type(QWidget* root, const char* field, const QString& text) {
        auto* edit = root->findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_TRUE(edit) << field;
        edit->setText(text);
        settlePosted();
    }
    QStringList answered;
    int closes = 0;
};

}  // namespace

TEST_F(CamionFormPageTest, RendersBothStepsAsADialogOnADesktopAndASheetOnAPhoneInBothLanguages) {
    const QString dir = renders::renderDir("trucks");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // The locale is set before the page is built, so the page is made with the texts it is
        // checked for.
        AppTranslations::setLocale(locale);
        const bool fr = locale == AppTranslations::fallbackLocale;
        for (const auto& [size, tag] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
            SCOPED_TRACE(std::string(tag) + " " + locale.toStdString());
            auto p = page(size);
            const QRect panel = p->panel()->geometry();
            if (size == renders::desktop) {
                EXPECT_LE(panel.width(), 560);
                EXPECT_GT(panel.top(), 0) << "a centred dialog";
            } else {
                EXPECT_EQ(panel.width(), size.width());
                // QRect counts its bottom row as top + height - 1, so a sheet touching the lower
                // edge of a page 800 high has a bottom of 799, hence the - 1.
                EXPECT_EQ(panel.bottom(), size.height() - 1) << "a sheet from the bottom";
            }
            // The expected answer is an empty string; anything findingsIn has to say about these
            // texts or named widgets becomes the failure message.
            EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {fr ? "Ajouter un camion" : "Add a truck", fr ? "Étape 1 sur 2" : "Step 1 of 2",
                                                              fr ? "Identité du camion" : "Truck identity", fr ? "Annuler" : "Cancel",
                                                              fr ? "Suivant" : "Next"},
                                                    .objectNames = {"immatriculation", "marque", "modele", "annee", "camionFormSteps"}}),
                      "");
            EXPECT_TRUE(p->grab().save(dir + "/camion_form_1_" + tag + "_" + locale.left(2) + ".png"));
            // The second step is reached through the form's own button, so the first step needs
            // accepted values before the click.
            type(p.get(), "immatriculation", " ab-123 ");
            type(p.get(), "marque", "Renault");
            p->nextButton()->click();
            settlePosted();
            EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {fr ? "Étape 2 sur 2" : "Step 2 of 2", fr ? "Statut et chauffeur" : "Status and driver",
                                                              fr ? "Précédent" : "Previous", fr ? "Ajouter un camion" : "Add a truck"},
                                                    .objectNames = {"statut", "chauffeur_nom", "chauffeur_telephone", "notes"}}),
                      "");
            EXPECT_TRUE(p->grab().save(dir + "/camion_form_2_" + tag + "_" + locale.left(2) + ".png"));
        }
    }
}

TEST_F(CamionFormPageTest, BlanksAreRefusedUnderTheFieldsThenTheTruckIsSavedAnsweredAndClosed) {
    auto p = page(renders::desktop);
    // Spaces count as blank: the step must stay on the identity page and the message must show,
    // although the field is not empty.
    type(p.get(), "immatriculation", "   ");
    p->nextButton()->click();
    settlePosted();
    EXPECT_EQ(p->state().step(), CamionFormState::identityStep);
    EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {"Requis"}}), "");
    type(p.get(), "immatriculation", " ab-123 ");
    type(p.get(), "marque", "Renault");
    p->nextButton()->click();
    settlePosted();
    p->backButton()->click();
    settlePosted();
    EXPECT_EQ(p->state().step(), CamionFormState::identityStep);
    // The field keeps the text as it was typed, spaces and small letters included. The tidy form
    // "AB-123" appears in the stored truck, checked at the end.
    EXPECT_EQ(p->findChild<QLineEdit*>("immatriculation")->text(), " ab-123 ") << "previous keeps the values";
    // Two clicks with nothing settled between them: the first goes on to the second step again,
    // the second saves. The step change therefore has to be done by the time the first click
    // returns.
    p->nextButton()->click();
    p->nextButton()->click();
    settlePosted();
    // An assertion that stops the test, because answered.front() below needs an element.
    ASSERT_EQ(answered.size(), 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(lastToast(), "Camion ajouté avec succès");
    // The close callback merely counts, so the page is still there to take another click. That
    // click must not answer a second time, which would mean a second save.
    p->nextButton()->click();
    settlePosted();
    EXPECT_EQ(answered.size(), 1) << "a second tap does nothing";
    // The answer arrives before the test has settled the writes, so the stored document is read
    // after this call. The answered id is its key under camions.
    settleWrites();
    EXPECT_EQ(field("camions/" + answered.front(), "immatriculation"), docdb::Value("AB-123"));
}

TEST_F(CamionFormPageTest, CancelOnTheFirstStepClosesWithoutWriting) {
    auto p = page(renders::phone);
    type(p.get(), "immatriculation", "AB-123");
    // On the first step the back button is the cancel button; on the second step the same button
    // returns to the first.
    p->backButton()->click();
    settlePosted();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(answered.isEmpty());
    // Pending writes are settled before counting, otherwise a late one could be missed and the
    // zero would prove nothing.
    settleWrites();
    EXPECT_EQ(count("camions"), 0);
}

TEST_F(CamionFormPageTest, AnEditReadsSaveAndKeepsItsToast) {
    const Camion truck = addTruck("AB-123");
    auto p = page(renders::desktop, truck);
    EXPECT_EQ(p->findChild<QLineEdit*>("immatriculation")->text(), "AB-123");
    p->nextButton()->click();
    settlePosted();
    // On the last step of an edit the forward button carries the save label.
    EXPECT_EQ(p->nextButton()->text(), "Enregistrer");
    p->nextButton()->click();
    settlePosted();
    // The answer is the id of the truck passed in, so the edit has kept the same document instead
    // of making another.
    EXPECT_EQ(answered, QStringList{truck.id});
    EXPECT_EQ(lastToast(), "Camion modifié avec succès");
}
