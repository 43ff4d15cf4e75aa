// The lease form on screen: new and edited at desktop and phone widths, the rent warning, the
// tenant made on the spot, a creation's print question and the sheet it opens, a failed load.
#include "immo_contrats_ui_fixture.h"

#include "docdb/types.h"
#include "foundation/count_text.h"
#include "real_estate/immo_contrat_form_state.h"
#include "real_estate/immobilier_contrat_service.h"
#include "real_estate/ui/immo_contrat_form_page.h"
#include "support/faulty_client.h"
#include "ui/message_box_dialog.h"

#include <QComboBox>
#include <QPushButton>

namespace {

using docdb::Map;
using docdb::Value;

class ImmoContratFormPageTest : public ImmoContratsUiFixture {
protected:
    // Opens the form and returns once its lists are read, whether that succeeded or failed.
    // Arguments without a shop get the fixture's. The callback notes in answers what the form
    // reports, so an empty list means it has reported nothing.
    std::unique_ptr<ImmoContratFormPage> page(QSize size, ImmoContratFormScreen::Args args = {}) {
        if (args.shop.id.isEmpty()) args.shop = shop();
        auto p = std::make_unique<ImmoContratFormPage>(uiSources(), args, nav, [this](bool saved) { answers << saved; });
        showAt(*p, size);
        waitOrFail([&] { return !p->state().loading(); }, "the form's lists");
        settlePosted();
        return p;
    }
    // A missing widget and a hidden one both give false, so a negative check does not tell them
    // apart.
    static bool visible(QWidget* root, const char* name) {
        auto* w = root->findChild<QWidget*>(name);
        return w && w->isVisibleTo(root);
    }
    // Answers the question a creation asks with the button of that text.
    void answerCreated(const QString& button) {
        // The dialog appears some time after save(), and another overlay could be on top
        // meanwhile, so the wait is for the type and not just for any overlay.
        waitOrFail([&] { return qobject_cast<MessageBoxDialog*>(ModalOverlay::top()) != nullptr; }, "the created dialog");
        auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top());
        EXPECT_EQ(dialog->objectName(), "immoContratCreeDialog");
        // Buttons are matched by their shown text, so the caller passes it in the current
        // language.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == button) {
                b->click();
                // The click may close the dialog, so the loop stops here and touches no further
                // button.
                return;
            }
        ADD_FAILURE() << "no button " << button.toStdString();
    }
    // Makes a twelve-month lease from 1 March 2025 through the service, without the form. The
    // service takes whole objects, so P1 and A1 are first read back from the store. The result is
    // the new lease's id.
    QString leaseCreate() {
        return await(ImmobilierContratService(sources()).createWithEcheances(
            BienImmobilier::fromJson("P1", get("biens_immobiliers/P1").data()), shop(), 0, at(2025, 3, 1), 12,
            ActeurImmobilier::fromJson("A1", get("acteurs_immobiliers/A1").data()), 1, std::nullopt));
    }

    QList<bool> answers;
};

TEST_F(ImmoContratFormPageTest, Renders) {
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            // The fallback locale's images carry the width alone, and the other language adds its
            // locale, so the four renders keep separate names.
            const QString tag = QString::number(size.width()) + (locale == AppTranslations::fallbackLocale ? QString() : "_" + locale);
            auto p = page(size);
            EXPECT_FALSE(p->findChild<QWidget*>("proprietaire_id")) << "a shop without owner";
            // The schedule preview stays hidden until a property and a tenant are chosen, which
            // the next two calls do.
            EXPECT_FALSE(visible(p.get(), "immoContratPreview"));
            p->state().chooseBien("P1");
            p->state().chooseLocataire("A1");
            settlePosted();
            // The computed end, 05/03/2026, is a start of 05/03/2025 plus twelve months. The
            // summary's text is cut to its first two words, the count and its noun, so the amount
            // left empty here plays no part in the match.
            shoot(*p, "contrat_form_new_" + tag,
                  {{tr("immo_lease_new"), tr("immo_lease_subtitle"), tr("immo_lease_information"), tr("immo_property_title"), tr("immo_tenant"),
                    tr("immo_rent_from_property"), AppTranslations::trParams("immo_line_use", {{"value", tr("immo_label_logement")}}),
                    tr("immo_duration_months"), tr("start_date"), tr("immo_end_date_computed"), "05/03/2026", tr("immo_payment_frequency"),
                    tr("immo_schedule_preview"), CountText::trParams("immo_form_resume_echeances", "count", 12, {{"montant", ""}}).section(' ', 0, 1),
                    AppTranslations::trParams("immo_deposit_in", {{"devise", shop().devise}})},
                   {"immoContratTarifs", "immoContratPreview", "bien_id", "locataire_id", "duree", "caution"},
                   {}});
            // A lease not yet saved has no documents section; the edited one further down has it.
            EXPECT_FALSE(p->findChild<QWidget*>("immoDocumentsSection"));
        }
    }
    // The literals below are French, so the locale goes back before they are compared.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    // The French texts as written.
    EXPECT_EQ(AppTranslations::trParams("immo_line_use", {{"value", "Logement"}}), "Affectation : Logement");
    EXPECT_EQ(ImmoContratFormState::periodiciteLabel(4), "Tous les 4 mois");
    const QString id = leaseCreate();
    // The lease is read back from the store for the edit, so its writes have to land first.
    settleWrites();
    const ContratLocation lease = ContratLocation::fromJson(id, get("contrats_location/" + id).data());
    for (const QSize size : {renders::desktop, renders::phone}) {
        auto p = page(size, ImmoContratFormScreen::Args{shop(), lease, std::nullopt});
        shoot(*p, "contrat_form_edit_" + QString::number(size.width()),
              {{"Modifier le contrat", "Villa Sow", "Awa Bah", "Échéancier prévisionnel"}, {"immoDocumentsSection"}, {}});
        // The edit keeps its property and its tenant.
        EXPECT_FALSE(p->findChild<QComboBox*>("bien_id")->isEnabled());
        EXPECT_FALSE(p->findChild<QComboBox*>("locataire_id")->isEnabled());
    }
}

TEST_F(ImmoContratFormPageTest, APropertyWithoutRentWarnsAndTheSaveStopsBeforeWriting) {
    auto p = page(renders::phone);
    p->state().chooseBien("P0");
    p->state().chooseLocataire("A1");
    settlePosted();
    EXPECT_TRUE(visible(p.get(), "immoContratLoyerManquant"));
    // The warning does not block the button's action: save() runs and refuses by itself, with a
    // toast.
    p->save();
    waitOrFail([&] { return !toasts.visible().isEmpty(); }, "the refusal");
    // Each entry joins the toast's title and its message with a colon.
    EXPECT_EQ(toastTexts(), (QStringList{"Loyer manquant: Définissez le loyer mensuel sur la fiche du bien avant de créer le contrat."}));
    // Pending writes are given time to land before counting, since a lease still on its way would
    // otherwise pass for none.
    settleWrites();
    EXPECT_EQ(count("contrats_location"), 0);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(nav.backs, 0) << "the form stays open";
}

TEST_F(ImmoContratFormPageTest, NouveauClientKeepsThePreviousTenantUntilTheActorFormAnswers) {
    auto p = page(renders::desktop);
    auto* combo = p->findChild<QComboBox*>("locataire_id");
    ASSERT_TRUE(combo);
    // The entry for a new tenant is a marker value in the same list as the real ids, and it stays
    // last.
    const int nouveau = combo->findData(ImmoContratFormState::nouveauLocataire);
    ASSERT_EQ(nouveau, combo->count() - 1);
    EXPECT_EQ(combo->itemText(nouveau), "Nouveau client");
    p->state().chooseLocataire("A1");
    // Qt emits activated only for a person's choice, not when code changes the index, so the test
    // emits it itself.
    emit combo->activated(nouveau);
    settlePosted();
    ASSERT_EQ(nav.openings.size(), 1u);
    const auto* args = nav.openings.back().argsOf<ImmoActeurFormScreen>();
    ASSERT_TRUE(args);
    EXPECT_EQ(args->typeVerrouille, TypeActeur::locataire);
    // The navigator had no answer set, so the form takes the opening as cancelled and must not
    // leave the marker as the chosen tenant.
    EXPECT_EQ(p->state().locataireId(), "A1") << "cancelled: the previous tenant stays";
    EXPECT_EQ(combo->currentData().toString(), "A1");

    // From now on the actor form is answered with a new tenant, while other screens still get an
    // empty answer. This test never stores A7, which exists only in that answer.
    nav.answer = [](const ScreenOpening& o) -> std::any {
        if (!o.argsOf<ImmoActeurFormScreen>()) return {};
        ActeurImmobilier a;
        a.id = "A7";
        a.prenom = "Fanta";
        a.nom = "Camara";
        return a;
    };
    // The marker's index is looked up again instead of reusing the earlier one, as the list may
    // have been rebuilt.
    emit combo->activated(combo->findData(ImmoContratFormState::nouveauLocataire));
    waitOrFail([&] { return p->state().locataireId() == "A7"; }, "the new tenant chosen");
    EXPECT_EQ(combo->currentText(), "Fanta Camara");
    EXPECT_EQ(combo->itemData(combo->count() - 1).toString(), ImmoContratFormState::nouveauLocataire);
}

TEST_F(ImmoContratFormPageTest, LaterClosesTheFormOpensTheSheetThenSaysItIsMade) {
    auto p = page(renders::desktop);
    p->state().chooseBien("P1");
    p->state().chooseLocataire("A1");
    p->save();
    answerCreated("Plus tard");
    waitOrFail([&] { return nav.opened.contains(ImmoContratSheetScreen::name); }, "the lease's sheet");
    settlePosted();
    // One true and one step back: the form reports its save a single time and closes before the
    // lease's sheet is checked.
    EXPECT_EQ(answers, (QList<bool>{true}));
    EXPECT_EQ(nav.backs, 1);
    // Choosing "Plus tard" must share nothing with the print service.
    EXPECT_TRUE(printer->shared.empty());
    const auto* sheet = nav.openings.back().argsOf<ImmoContratSheetScreen>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->contrat.reference.startsWith("CTR2025"));
    // The toast follows the sheet, so it is waited for separately after the opening was seen.
    waitOrFail([&] { return !toasts.visible().isEmpty(); }, "the success toast once the sheet closed");
    EXPECT_EQ(toastTexts(), (QStringList{"Succès: Contrat créé — joignez le contrat signé dans la fiche"}));
    // Creating the lease also marks its property as occupied.
    EXPECT_EQ(field("biens_immobiliers/P1", "statut"), Value("Occupé"));
}

TEST_F(ImmoContratFormPageTest, PrintingHandsTheLeaseToTheShareServiceUnderItsReference) {
    auto p = page(renders::desktop);
    p->state().chooseBien("P1");
    p->state().chooseLocataire("A1");
    p->save();
    answerCreated("Imprimer le contrat");
    waitOrFail([&] { return nav.opened.contains(ImmoContratSheetScreen::name); }, "the lease's sheet");
    ASSERT_EQ(printer->shared.size(), 1u);
    const auto* sheet = nav.openings.back().argsOf<ImmoContratSheetScreen>();
    ASSERT_TRUE(sheet);
    // Each shared entry pairs a file name with its bytes; the bytes are recognised by the "%PDF"
    // that opens a PDF file.
    EXPECT_EQ(printer->shared.front().first, sheet->contrat.reference + ".pdf");
    EXPECT_TRUE(printer->shared.front().second.startsWith("%PDF"));
}

TEST_F(ImmoContratFormPageTest, AFailedLoadShowsItsErrorAndRetries) {
    // The failure is set before the page is built, because the form reads its lists on opening. It
    // covers one read, so the retry succeeds.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error("unavailable", "server down"), false, 1);
    auto p = page(renders::phone);
    EXPECT_TRUE(visible(p.get(), "immoContratFormLoadFailed"));
    shoot(*p, "contrat_form_load_failed_390", {{"Réessayer"}, {"immoContratFormLoadError", "immoContratFormRetry"}, {}});
    p->findChild<QPushButton*>("immoContratFormRetry")->click();
    waitOrFail([&] { return visible(p.get(), "bien_id"); }, "the form after the retry");
}

}  // namespace
