// The payment form in its sheet: the lease and the period shown, the picker it opens, the save
// that offers the invoice and answers true, and the states without a lease or after a failed
// read; drawn at both widths.
#include "immo_paiement_ui_fixture.h"

#include "real_estate/immo_paiement_form_state.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/immo_periode_picker_state.h"
#include "real_estate/ui/immo_paiement_form_page.h"
#include "real_estate/ui/immo_periode_picker_sheet.h"
#include "real_estate/ui/immo_recu_sheet.h"
#include "support/faulty_client.h"
#include "ui/primary_button.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Holds what the form hands to its callback, so a test can drive the page through its widgets and
// then read the outcome in answer, next to the toasts and the navigator inherited from the
// fixture.
class ImmoPaiementFormPageTest : public ImmoPaiementUiFixture {
protected:
    // Builds the form and returns it once its reads have ended. Left out, initial stands for
    // opening from the list, where the user still has to choose a lease; given, the form starts on
    // that lease and proposes its period.
    std::unique_ptr<ImmoPaiementFormPage> page(std::optional<ContratLocation> initial = std::nullopt) {
        // The callback writes to a member of the fixture, which outlives the page a test holds as
        // a local.
        auto p = std::make_unique<ImmoPaiementFormPage>(uiSources(), ImmoPaiementFormScreen::Args{shop(), initial}, nav,
                                                        [this](bool saved) { answer = saved; });
        // Both flags are polled because the leases and the period are read separately. They must
        // also fall when a read fails, or the failed-read test would stop here instead of reaching
        // the error state.
        waitOrFail([&] { return !p->state().contratsLoading() && !p->state().periodeLoading(); }, "the form's reads");
        settlePosted();
        return p;
    }
    // Takes the footer as waiting when save spins and cancel is disabled, both at once. It
    // dereferences the buttons without a check, so call it only where the form has its footer; in
    // the empty state footer() is null.
    static bool busy(const ImmoPaiementFormPage& p) {
        auto* save = p.footer()->findChild<PrimaryButton*>("footerSave");
        auto* cancel = p.footer()->findChild<QPushButton*>("footerCancel");
        return save->isLoading() && !cancel->isEnabled();
    }
    // Empty until the form calls back, which keeps "has not answered" apart from "answered false".
    std::optional<bool> answer;
};

// Follows the path from the list: a lease exists but none is passed in, so the footer stays busy
// until a lease is picked and its period has been read.
TEST_F(ImmoPaiementFormPageTest, FromTheListTheFooterWaitsForALeaseAndItsPeriod) {
    store(lease("C1", "CTR202500001"));
    const auto p = page();
    showAt(*p, renders::phone);
    shoot(*p, "paiement_form_sans_contrat_390",
          {{"Enregistrer un paiement", "Contrat", "Contrat actif", "Période à encaisser", "Sélectionnez un contrat.", "Détail du paiement",
            "Date du paiement", "05/03/2025", "Mode de paiement", "Espèces", "Remarques (optionnel)",
            "La période est créée au moment de l'encaissement. Une facture PDF sera générée (hors caisse)."},
           {"contrat_id", "footerSave"},
           {}});
    // No period can be proposed without a lease, so there is nothing to save yet.
    EXPECT_TRUE(busy(*p));
    QComboBox* combo = p->contratCombo();
    ASSERT_EQ(combo->count(), 1);
    // Even a single lease is not selected in advance: the combo holds one entry and its index is
    // still -1.
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->setCurrentIndex(0);
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the signal is
    // sent by hand after the index is set.
    emit combo->activated(0);
    waitOrFail([&] { return p->state().periode().has_value(); }, "the proposed period");
    settlePosted();
    EXPECT_FALSE(busy(*p));
    // The same page is redrawn at both widths. The amount is one month of the lease, 100 000 of
    // rent plus 10 000 of charges, which gives 110 000 FG.
    for (const QSize size : {renders::desktop, renders::phone}) {
        showAt(*p, size);
        shoot(*p, "paiement_form" + suffix(size),
              {{"Type", "Loyer + charges", "Échéance n°", "1", "Période", "01/01/2025 → 31/01/2025", "Changer de période",
                "Montant à encaisser", "110 000 FG", "Montant fixé par le contrat (non modifiable)"},
               {"immoPaiementChangerPeriode", "immoPaiementMontant"},
               {}});
    }
}

// In English the form says every word in English, the lease's period and the payment modes too.
TEST_F(ImmoPaiementFormPageTest, TheFormSpeaksEnglish) {
    // The lease is both stored and passed in, so the proposed period is there as soon as page()
    // returns and no combo has to be worked.
    const ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    // Set before the page is built, so that its texts are made in English from the start.
    AppTranslations::setLocale(AppTranslations::englishLocale);
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    const auto p = page(c);
    ASSERT_TRUE(p->state().periode().has_value());
    for (const QSize size : {renders::desktop, renders::phone}) {
        showAt(*p, size);
        shoot(*p, "paiement_form_en" + suffix(size),
              {{tr("immo_record_payment"), tr("immo_payment_form_subtitle"), tr("immo_period_to_collect"), "Rent + charges",
                tr("immo_due_number_label"), tr("immo_period_label"), tr("immo_change_period"), tr("immo_amount_to_collect"),
                tr("immo_amount_fixed_by_lease"), tr("immo_payment_detail"), tr("immo_payment_mode"), "Cash", tr("immo_period_created_hint")},
               {"immoPaiementChangerPeriode", "immoPaiementMontant"},
               {}});
    }
    // This fixture's TearDown does not touch the locale, so the test puts it back for the ones
    // that follow.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

// Changing the period goes through the navigator: the form opens the picker screen, waits for its
// answer and takes the period it receives in place of the proposed one.
TEST_F(ImmoPaiementFormPageTest, ThePickersFreePeriodReplacesTheProposedOne) {
    const ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    // April to June is three months, so the amount becomes 3 x 110 000 = 330 000 FG. A free period
    // carries the number 0, while the proposed ones count from 1.
    const ProchainePeriodePaiement libre =
        ImmobilierEcheanceService::buildPeriodeLibre(c, QDateTime(QDate(2025, 4, 1), QTime(0, 0)), QDateTime(QDate(2025, 6, 30), QTime(0, 0)));
    // Plays the picker. The arguments are checked here because this is where the form's request
    // can be seen; for another screen the empty std::any means no answer. The lambda refers to
    // locals of the test, which last as long as the clicks below.
    nav.answer = [&](const ScreenOpening& o) -> std::any {
        const auto* args = o.argsOf<ImmoPeriodePickerScreen>();
        if (!args) return {};
        EXPECT_EQ(args->title, "Période à encaisser");
        EXPECT_EQ(args->subtitle, "Choisissez librement la période du paiement");
        EXPECT_EQ(args->contrat.id, "C1");
        return libre;
    };
    const auto p = page(c);
    showAt(*p, renders::desktop);
    p->findChild<QPushButton*>("immoPaiementChangerPeriode")->click();
    // Waiting for a period to exist would pass at once, as the proposed one is already there. The
    // number 0 tells that the free one has taken its place.
    waitOrFail([&] { return p->state().periode() && p->state().periode()->numeroPeriode == 0; }, "the free period");
    settlePosted();
    EXPECT_EQ(nav.opened, QStringList{ImmoPeriodePickerScreen::name});
    shoot(*p, "paiement_form_periode_libre_1280",
          {{"Période", "01/04/2025 → 30/06/2025 (3 mois)", "330 000 FG"}, {}, {}});
    // No due-date number for a free period.
    for (const QLabel* l : p->findChildren<QLabel*>()) EXPECT_FALSE(l->isVisible() && l->text() == "Échéance n°");
    EXPECT_EQ(p->state().periodeLabel(), "01/04/2025 au 30/06/2025");

    // Dismissed: the period stays.
    nav.answer = {};
    p->findChild<QPushButton*>("immoPaiementChangerPeriode")->click();
    settlePosted();
    // The number is still 0, so a picker closed without an answer neither clears the period nor
    // brings back the proposed one.
    EXPECT_EQ(p->state().periode()->numeroPeriode, 0);
}

// Walks the whole save: the payment is written, the invoice sheet opens over the form, and once it
// is closed the form answers true, goes back and shows its toast.
TEST_F(ImmoPaiementFormPageTest, SavingOffersTheInvoiceThenAnswersAndSaysSo) {
    const ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    const auto p = page(c);
    showAt(*p, renders::desktop);
    p->footer()->findChild<PrimaryButton*>("footerSave")->click();
    // The sheet is looked up among the page's own children, since the form is the caller it opens
    // over.
    waitOrFail([&] { return p->findChild<ImmoRecuSheet*>() != nullptr; }, "the invoice sheet");
    ImmoRecuSheet* sheet = p->findChild<ImmoRecuSheet*>();
    // Closed without printing or downloading: the payment stands whatever is done with the
    // invoice, so the answer must still be true.
    sheet->closeButton()->click();
    waitOrFail([&] { return answer.has_value(); }, "the form's answer");
    EXPECT_TRUE(*answer);
    // One step back, so the form leaves once and does not also close the screen beneath it.
    EXPECT_EQ(nav.backs, 1);
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().back().title, "Paiement enregistré");
    EXPECT_EQ(toasts.visible().back().message, "La facture est prête à imprimer ou télécharger (hors caisse).");
    const std::vector<docdb::Map> paid = transactionsOf("C1");
    // Asserted rather than expected, because the next line reads the first element. A count of 1
    // also shows that the save did not write the payment twice.
    ASSERT_EQ(paid.size(), 1u);
    // The mode was never touched in this test, so this is the form's default reaching the stored
    // document.
    EXPECT_EQ(paid[0].value("mode_paiement").toString(), "Espèces");
}

// A refusal must leave the user where they were: the error is shown, nothing is answered, and the
// footer can be used again.
TEST_F(ImmoPaiementFormPageTest, ARefusedSaveKeepsTheSheetOpenWithItsError) {
    const ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    // Signed in after the lease is stored and before the page is built. The right to consult
    // leases lets the form load, so the refusal falls on the save and not on the reads.
    signInWith({"consulterContrats"});
    const auto p = page(c);
    showAt(*p, renders::phone);
    p->footer()->findChild<PrimaryButton*>("footerSave")->click();
    waitOrFail([&] { return !toasts.visible().isEmpty(); }, "the error toast");
    EXPECT_EQ(toasts.visible().back().title, "Erreur");
    EXPECT_EQ(toasts.visible().back().message, "Permission refusée.");
    // This tests that the optional is empty: the form has not answered at all, which is not the
    // same as answering false.
    EXPECT_FALSE(answer);
    EXPECT_EQ(nav.backs, 0);
    // The footer must leave its loading state after the refusal, or the user could neither try
    // again nor cancel.
    EXPECT_FALSE(busy(*p));
}

// Nothing is stored here, so the read succeeds with no lease, which is a different state from a
// read that failed.
TEST_F(ImmoPaiementFormPageTest, WithoutAnActiveLeaseOnlyTheEmptyStateShows) {
    for (const QSize size : {renders::desktop, renders::phone}) {
        const auto p = page();
        showAt(*p, size);
        shoot(*p, "paiement_form_aucun_contrat" + suffix(size),
              {{"Aucun contrat actif", "Créez d'abord un contrat de location pour enregistrer un paiement."}, {"immoPaiementEmpty"}, {}});
        // With nothing to save the page has no footer at all, so code that handles this page must
        // expect a null here.
        EXPECT_EQ(p->footer(), nullptr);
    }
}

// The error state replaces the form and carries the message of the failed read. Retry must run the
// reads again on the same page.
TEST_F(ImmoPaiementFormPageTest, AFailedReadShowsItsErrorAndReadsAgainOnRetry) {
    store(lease("C1", "CTR202500001"));
    // Set before the page is built, so that its first read is the one that fails. The lease is in
    // the store all along, ready for the retry.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "lecture refusée"));
    const auto p = page();
    for (const QSize size : {renders::desktop, renders::phone}) {
        showAt(*p, size);
        shoot(*p, "paiement_form_erreur" + suffix(size), {{"Chargement impossible", "lecture refusée", "Réessayer"}, {"immoPaiementRetry"}, {}});
    }
    // Lifted before the click, because the click starts the new read.
    world.faulty->clearFailure(docdb::FaultyClient::Kind::QueryRead);
    p->findChild<QPushButton*>("immoPaiementRetry")->click();
    // The combo belongs to the form and not to the error state, so its presence tells that the
    // form has been drawn.
    waitOrFail([&] { return p->contratCombo() != nullptr; }, "the form after the retry");
    EXPECT_EQ(p->contratCombo()->count(), 1);
}

// Checks the wiring and not the behaviour: after registration both screens have a factory, and
// each factory builds the expected widget from its arguments.
TEST_F(ImmoPaiementFormPageTest, TheRoutesRegisterTheFormAndThePickerItOpens) {
    registerImmoPaiementScreens(uiSources());
    ASSERT_TRUE(ScreenPages<ImmoPaiementFormScreen>::factory());
    ASSERT_TRUE(ScreenPages<ImmoPeriodePickerScreen>::factory());
    const ContratLocation c = lease("C1", "CTR202500001");
    // The empty last argument is the answer callback, which is not needed because neither widget
    // is worked here.
    std::unique_ptr<QWidget> form(ScreenPages<ImmoPaiementFormScreen>::factory()(ImmoPaiementFormScreen::Args{shop(), c}, nav, {}));
    EXPECT_NE(qobject_cast<ImmoPaiementFormPage*>(form.get()), nullptr);
    std::unique_ptr<QWidget> picker(ScreenPages<ImmoPeriodePickerScreen>::factory()(
        ImmoPeriodePickerScreen::Args{shop(), c, QStringLiteral("Choisissez la période à facturer au locataire"), QStringLiteral("Facture à déposer")},
        nav, {}));
    EXPECT_NE(qobject_cast<ImmoPeriodePickerSheet*>(picker.get()), nullptr);
    // Lets the work posted by both widgets run while they are still alive, before the end of the
    // test destroys them.
    settlePosted();
}

}  // namespace
