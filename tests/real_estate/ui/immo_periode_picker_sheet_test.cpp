// The period picker sheet: the open periods as cards answering the one tapped, the free mode's
// dates, preview and confirmation, and a tap outside answering nothing; drawn at both widths.
#include "immo_paiement_ui_fixture.h"

#include "real_estate/immo_periode_picker_state.h"
#include "real_estate/ui/immo_periode_picker_sheet.h"
#include "ui/chip.h"
#include "ui/date_fields.h"
#include "ui/surfaces.h"

#include <QCalendarWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Opens the picker directly, without the form, and keeps the period it answers so that tests can
// read which one was chosen.
class ImmoPeriodePickerSheetTest : public ImmoPaiementUiFixture {
protected:
    // Returns the sheet once its periods are read. The sheet also goes back through the navigator,
    // so a test can check both the answer and the number of steps back.
    std::unique_ptr<ImmoPeriodePickerSheet> sheet(const ContratLocation& c) {
        auto s = std::make_unique<ImmoPeriodePickerSheet>(
            uiSources(),
            ImmoPeriodePickerScreen::Args{shop(), c, ImmoPeriodePickerState::sousTitrePaiement(), ImmoPeriodePickerState::titrePaiement()}, nav,
            [this](ProchainePeriodePaiement p) { answered = p; });
        waitOrFail([&] { return !s->state().loading(); }, "the periods");
        return s;
    }
    // Empty as long as nothing was chosen, which is how a dismissed sheet is told from an answered
    // one.
    std::optional<ProchainePeriodePaiement> answered;
};

TEST_F(ImmoPeriodePickerSheetTest, ShowsTheOpenPeriodsAndAnswersTheOneTapped) {
    // The third argument is the lease's deposit, shown below as a card of its own at 300 000 FG.
    ContratLocation c = lease("C1", "CTR202500001", 300000);
    store(c);
    // A pending rent for February makes the second period one whose invoice already exists. Its
    // card says so, and choosing it must hand back this transaction's id.
    storeTx("t2", c, "Loyer", "En Attente", 2, 110000, day(2025, 2, 1));
    for (const QSize size : {renders::desktop, renders::phone}) {
        const auto s = sheet(c);
        showAt(*s, size);
        shoot(*s, "periode_picker_liste" + suffix(size),
              {{"Période à encaisser", "Choisissez librement la période du paiement", "Périodes du contrat", "Période libre", "Caution",
                "Caution du contrat", "300 000 FG", "Échéance n°1 · 01/01/2025 → 31/01/2025",
                "Échéance n°2 · 01/02/2025 → 28/02/2025", "Facture déjà émise (réimprimer / encaisser)"},
               {"immoPeriodeCard"},
               {}});
    }
    // A fresh sheet for the tap, since those above were made for the pictures and are gone with
    // the loop.
    const auto s = sheet(c);
    showAt(*s, renders::phone);
    const QList<QWidget*> cards = s->findChildren<QWidget*>("immoPeriodeCard");
    // The cards come in the order they are shown: the deposit, period 1, then period 2. Index 2
    // therefore needs at least three of them.
    ASSERT_GE(cards.size(), 3);
    Card* second = cards[2]->findChild<Card*>();
    ASSERT_NE(second, nullptr);
    emit second->tapped();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->numeroPeriode, 2);
    // The id travels with the period, so the caller can collect the existing due date.
    EXPECT_EQ(answered->transactionIds, QStringList{"t2"});
    EXPECT_EQ(nav.backs, 1);
    emit second->tapped();  // leaving already: a second tap answers nothing more
    EXPECT_EQ(nav.backs, 1);
}

// In English the periods, the deposit and the free period's preview are said in English.
TEST_F(ImmoPeriodePickerSheetTest, ThePeriodsSpeakEnglish) {
    // The deposit is given again so that its card, too, is checked in English.
    ContratLocation c = lease("C1", "CTR202500001", 300000);
    store(c);
    AppTranslations::setLocale(AppTranslations::englishLocale);
    const auto s = sheet(c);
    showAt(*s, renders::phone);
    shoot(*s, "periode_picker_liste_en_390",
          {{"Period to collect", "The lease's periods", "Free period", "Deposit", "The lease's deposit", "Due date no.1 · 01/01/2025 → 31/01/2025",
            "Rent + charges"},
           {"immoPeriodeCard"},
           {}});
    // The mode is set on the state, and the sheet redraws from it. The posted work has to run
    // before the picture is taken.
    s->state().setMode(ImmoPeriodePickerState::Mode::libre);
    settlePosted();
    shoot(*s, "periode_picker_libre_en_390", {{"Period start", "Period end", "1 month · 110 000 FG", "Rent 100 000 FG + charges 10 000 FG"}, {}, {}});
    // The fixture does not restore the locale on its own, so it is done here.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

// With no period left to collect, the sheet must not be a dead end: it leads to the free mode,
// where the dates drive the preview and the confirm button.
TEST_F(ImmoPeriodePickerSheetTest, AllPaidOffersTheFreePeriodWhoseDatesPreviewAndConfirm) {
    ContratLocation c = lease("C1", "CTR202500001");
    // A start in mid-month shows that months run from day to day: the proposed period goes from 15
    // March to 14 April and counts as 1 month.
    c.dateDebut = day(2025, 3, 15);
    c.dateFin = day(2026, 3, 15);
    store(c);
    // Pays what the lease has to collect, so the list of open periods is empty when the sheet
    // reads it.
    payAll(c);
    const auto s = sheet(c);
    showAt(*s, renders::phone);
    shoot(*s, "periode_picker_vide_390",
          {{"Toutes les périodes du contrat sont déjà payées.", "Vous pouvez encore créer une période libre."}, {"immoPeriodeVersLibre"}, {}});
    s->findChild<QPushButton*>("immoPeriodeVersLibre")->click();
    settlePosted();
    EXPECT_EQ(s->state().mode(), ImmoPeriodePickerState::Mode::libre);
    for (const QSize size : {renders::desktop, renders::phone}) {
        showAt(*s, size);
        shoot(*s, "periode_picker_libre" + suffix(size),
              {{"Début de période", "Fin de période", "15/03/2025", "14/04/2025", "1 mois · 110 000 FG",
                "Loyer 100 000 FG + charges 10 000 FG", "Utiliser cette période"},
               {"immoPeriodeApercu", "immoPeriodeUtiliser"},
               {}});
    }
    // An end before the start: no preview, nothing to confirm.
    s->state().setFin(QDate(2025, 3, 1));
    settlePosted();
    EXPECT_EQ(s->findChild<QWidget*>("immoPeriodeApercu"), nullptr);
    // The button stays in place for wrong dates and is merely disabled, while the preview goes
    // away altogether.
    ASSERT_NE(s->confirmButton(), nullptr);
    EXPECT_FALSE(s->confirmButton()->isEnabled());
    // From 15 March, two months end on 14 May, and the 17 days left up to 31 May count as a third.
    // That is why 3 months are answered below.
    s->state().setFin(QDate(2025, 5, 31));
    settlePosted();
    ASSERT_TRUE(s->confirmButton()->isEnabled());
    s->confirmButton()->click();
    ASSERT_TRUE(answered);
    // The number 0 marks a free period, which has no place in the lease's schedule.
    EXPECT_EQ(answered->numeroPeriode, 0);
    EXPECT_EQ(answered->nombreMois, 3);
    EXPECT_EQ(nav.backs, 1);
}

// The calendar opens on the field's current date and limits how far the user can move away from
// the lease.
TEST_F(ImmoPeriodePickerSheetTest, TheDateFieldsOpenTheirPickerWithinTheLeasesYears) {
    ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    const auto s = sheet(c);
    showAt(*s, renders::phone);
    s->state().setMode(ImmoPeriodePickerState::Mode::libre);
    settlePosted();
    ASSERT_NE(s->debutField(), nullptr);
    emit s->debutField()->tapped();
    settlePosted();
    auto* dlg = s->findChild<CalendarDialog*>();
    ASSERT_NE(dlg, nullptr);
    // Free mode starts from the lease's first day here. The lower bound lies one year before it,
    // on 1 January 2024, and the upper one three years after it, on 1 January 2028.
    EXPECT_EQ(dlg->calendar()->selectedDate(), QDate(2025, 1, 1));
    EXPECT_EQ(dlg->calendar()->minimumDate(), QDate(2024, 1, 1));
    EXPECT_EQ(dlg->calendar()->maximumDate(), QDate(2028, 1, 1));
}

// Leaving by the backdrop goes back like a choice does, but the callback must not run.
TEST_F(ImmoPeriodePickerSheetTest, ATapOutsideAnswersNothing) {
    ContratLocation c = lease("C1", "CTR202500001");
    store(c);
    const auto s = sheet(c);
    showAt(*s, renders::desktop);
    // A point five pixels from the corner lies on the backdrop at desktop width, away from the
    // panel.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the sheet and handled before the call returns, so the checks below need no
    // wait.
    QApplication::sendEvent(s.get(), &press);
    EXPECT_EQ(nav.backs, 1);
    EXPECT_FALSE(answered);
}

}  // namespace
