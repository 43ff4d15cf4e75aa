// The lease's sheet as a person sees it: its header, terms, money and due dates at desktop and
// phone widths, the actions its status and rights open, the signed copy attached at once, a
// refused query said, and where each action leads.
#include "../real_estate_fixture.h"

#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_printing.h"
#include "platform/file_storage.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immo_contrat_sheet_state.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/ui/immo_recu_sheet.h"
#include "real_estate/ui/immo_contrat_sheet_page.h"
#include "real_estate/ui/immo_routes.h"
#include "sale/sale_write.h"
#include "support/fake_file_picker.h"
#include "support/faulty_client.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using docdb::Map;

// Keeps what the sheet opens; answers nothing unless told.
struct IcspTestNav : Navigator {
    // Screens presented over the sheet are kept here and pages pushed as routes in the next list,
    // so a test can tell which way an action went.
    std::vector<ScreenOpening> openings;
    std::vector<ScreenOpening> pushed;
    int backs = 0;
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
    void pushOpening(ScreenOpening opening) override { pushed.push_back(std::move(opening)); }
    // Completes at once, so whatever the sheet does after a screen closes runs without anyone
    // closing it. The opening is copied into the list before it is answered, and the tests read
    // its arguments from there.
    QCoro::Task<void> present(ScreenOpening opening) override {
        openings.push_back(opening);
        // Only the period picker is ever answered, and only when a test has set a period. Any
        // other screen looks cancelled.
        if (periode && opening.argsOf<ImmoPeriodePickerScreen>()) opening.answer(std::any(*periode));
        co_return;
    }
    // The period picker's answer, when set.
    std::optional<ProchainePeriodePaiement> periode;
};

class ImmoContratSheetPageTest : public RealEstateFixture {
protected:
    // Stores lease C1 and sets the theme, the language and the clock before a page exists, since
    // the page reads them while it is built and shown.
    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        (void)pdf::PdfFontTheme::load();
        // On 5 March 2025 the rents of January, February and March have fallen due, so three of
        // the twelve count as owed unless paid.
        world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        lease.id = "C1";
        lease.reference = "CTR202500001";
        lease.dateDebut = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        lease.dateFin = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        lease.duree = 12;
        // Rent and charges together make 110000 a month, or 1320000 over the twelve months; the
        // deposit of 300000 comes on top.
        lease.loyerMensuel = 100000;
        lease.chargesMensuelles = 10000;
        lease.caution = 300000;
        lease.boutique = shop().toJson();
        lease.bien = Map{{"id", "P1"}, {"nom", "Villa Sow"}};
        lease.locataire = Map{{"id", "A1"}, {"nom", "Bah"}, {"prenom", "Awa"}};
        set("contrats_location/C1", lease.toJson());
    }
    // The page goes first, while the navigator, toasts and storage it refers to still exist. The
    // loop then closes overlays until none is left, and the last call lets posted events run.
    void TearDown() override {
        page.reset();
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    // The result points into the fixture, to its storage among others, so it is meant for pages
    // that end before the fixture does.
    ImmoUiSources ui() { return ImmoUiSources{sources(), TestWorld::kv(), &storage, images, picker, toasts, world.http(), printer}; }
    // Stores one due date of the lease. Number n falls n - 1 months after the start, so 3 gives 1
    // March 2025 with a period up to 31 March, and 0 gives 1 December 2024. A deposit always takes
    // schedule number 0, which keeps it out of the rents' numbering.
    void transaction(int n, const QString& statut, const QString& type = "Loyer", qint64 montant = 110000) {
        const QDateTime due = lease.dateDebut.addMonths(n - 1);
        Map m{{"reference", QStringLiteral("TRX20250%1").arg(n, 5, 10, QLatin1Char('0'))},
              {"contrat", Map{{"id", "C1"}}},
              {"boutique", shop().toJson()},
              {"type", type},
              {"montant", montant},
              {"montant_loyer", 100000},
              {"montant_charges", 10000},
              {"statut", statut},
              {"date_prevue", due},
              {"numero_echeance", type == "Caution" ? 0 : n},
              {"periodicite_mois", 1},
              {"periode_debut", due},
              {"periode_fin", due.addMonths(1).addDays(-1)}};
        // A paid one is dated three days after its due date, so January's rent is paid on 4
        // January.
        if (statut == "Payé") m.insert("date_paiement", due.addDays(3));
        set(QStringLiteral("transactions_immobilieres/T%1%2").arg(type).arg(n), m);
    }
    // Replaces the page of an earlier call, so a pointer returned before is no longer valid. It
    // does not wait for the figures: a test that reads them waits on ready() first.
    ImmoContratSheetPage* open(QSize size, const ContratLocation& l) {
        page = std::make_unique<ImmoContratSheetPage>(ui(), ImmoContratSheetScreen::Args{shop(), l}, nav);
        page->resize(size);
        page->show();
        QApplication::setActiveWindow(page.get());
        settlePosted();
        return page.get();
    }
    // Any state but waiting counts as ready, a refusal included, so this alone does not prove that
    // figures arrived.
    bool ready() { return page->state().etat() != ImmoContratSheetState::Etat::attente; }
    bool shown(const QString& name) {
        auto* w = page->findChild<QWidget*>(name);
        return w && w->isVisibleTo(page.get());
    }
    // Saves the window and, when there is one, the whole scrolled body, then checks the window for
    // the expected texts and widgets. The english flag is set on a copy, as the expectation passed
    // in is constant.
    void shoot(const QString& name, const renders::Expect& expect) {
        settlePosted();
        page->repaint();
        EXPECT_TRUE(page->grab().save(renders::renderDir("real_estate") + "/" + name + ".png"));
        // The whole scrolled body, for the parts below the fold.
        if (auto* body = page->findChild<QWidget*>("immoContratSheetBody")) {
            EXPECT_TRUE(body->grab().save(renders::renderDir("real_estate") + "/" + name + "_body.png"));
        }
        renders::Expect english = expect;
        english.english = true;
        EXPECT_EQ(renders::findingsIn(page.get(), english), "") << name.toStdString();
    }

    // One directory holds the files a person picks and the other is the storage's own. Both are
    // declared before the storage, which takes its path from the second while it is constructed.
    QTemporaryDir device, store;
    platform::EmbeddedFileStorage storage{store.path(), QStringLiteral("http://files.test/")};
    ProduitImageLoader images{world.http(), QString()};
    FakeFilePicker picker;
    RecordingPrintService printer;
    ToastCenter toasts{world.clock};
    IcspTestNav nav;
    // Kept apart from ui(), so only the invoice test puts it into the sources it hands to the
    // page.
    std::shared_ptr<const SaleWrite> writer =
        std::make_shared<const SaleWrite>(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    ContratLocation lease;
    std::unique_ptr<ImmoContratSheetPage> page;
};

TEST_F(ImmoContratSheetPageTest, AnActiveLeaseShowsItsMoneyDueDatesAndEveryActionAtBothWidths) {
    // The deposit paid is no advance on the rent: March's rent, due today, is the tenant's debt.
    transaction(0, "Payé", "Caution", 300000);
    // January and February are paid and the ten others pending. With the paid deposit left out of
    // the count, the header reads 2/12 and not 3/13.
    for (int n = 1; n <= 12; ++n) transaction(n, n <= 2 ? "Payé" : "En Attente");
    for (const auto& [size, tag] : {std::pair{renders::desktop, "1280"}, std::pair{renders::phone, "390"}}) {
        open(size, lease);
        ASSERT_TRUE(waitUntil([&] { return ready(); }, "the figures"));
        shoot(QStringLiteral("contrat_sheet_") + tag,
              {{"CTR202500001", "Villa Sow", "Awa Bah", "Loyer (mensuel)", "Charges", "Caution", "État financier", "2/12 échéances payées",
                "Total contractuel", "Dette locataire", "Prochaine échéance", "Paiements enregistrés", "Échéances",
                "+ 4 autres échéances", "Contrat signé", "Aucun fichier joint.",
                "Après signature, scannez ou photographiez le contrat et ajoutez-le ici.", "Imprimer le contrat à signer",
                "Émettre facture (dépôt locataire)", "Enregistrer un paiement", "Paiements", "Modifier", "Résilier le contrat"},
               {"immoContratSheetHeader", "immoContratProgress", "immoContratEcheance7", "immoContratPaiementRembourser"},
               {},
               true});
        // Eight due dates are listed, numbered 0 to 7, and the other four of the twelve are summed
        // up in the "+ 4 autres échéances" line.
        EXPECT_FALSE(shown("immoContratEcheance8")) << tag;
        // The sheet takes 88% of the window's height, rounded to a whole pixel: a height of 900
        // would give 792.
        EXPECT_EQ(page->sheetHeight(), int(std::lround(size.height() * 0.88))) << tag;
    }
}

// In English the sheet's sections, figures and actions are English.
TEST_F(ImmoContratSheetPageTest, InEnglishTheSheetSpeaksEnglish) {
    AppTranslations::setLocale(AppTranslations::englishLocale);
    transaction(1, "Payé");
    open(renders::desktop, lease);
    ASSERT_TRUE(waitUntil([&] { return ready(); }, "the figures"));
    shoot(QStringLiteral("contrat_sheet_en"),
          {{"Financial status", "Lease total", "Due to date", "Remaining on lease", "Recorded payments", "Due dates",
            "Print the lease to sign", "Record a payment", "Payments", "Edit", "Terminate the lease", "Rent (monthly)"},
           {},
           {},
           false,
           {},
           true});
    // The English texts being present does not rule out French ones beside them, so the visible
    // labels and buttons are searched for five French wordings as well.
    QStringList french;
    for (const QString& word : {QStringLiteral("État financier"), QStringLiteral("Échéances"), QStringLiteral("Reste sur contrat"),
                                QStringLiteral("Enregistrer un paiement"), QStringLiteral("Résilier le contrat")}) {
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->isVisibleTo(page.get()) && l->text().contains(word)) french << word;
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->isVisibleTo(page.get()) && b->text().contains(word)) french << word;
    }
    // Set back before the check, so the tests after this one start in French; SetUp does the same
    // if an assertion above ends this test early.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    EXPECT_TRUE(french.isEmpty()) << french.join(", ").toStdString();
}

TEST_F(ImmoContratSheetPageTest, AnEndedLeaseShowsOnlyPrintingPaymentsAndEditingAndItsScheduleWithoutTransactions) {
    // Only the copy given to the page is expired; the stored lease keeps its status.
    ContratLocation ended = lease;
    ended.statut = StatutContrat::expire;
    open(renders::phone, ended);
    ASSERT_TRUE(waitUntil([&] { return ready(); }, "the figures"));
    // Without a transaction its schedule still says what was owed.
    shoot("contrat_sheet_expire_390", {{"Expiré", "0/12 échéances payées", "Imprimer le contrat à signer", "Paiements", "Modifier"}, {}, {}});
    // Invoicing, paying and terminating belong to a running lease, and the list of recorded
    // payments has nothing to show here.
    for (const char* gone : {"immoContratFacture", "immoContratPaiementAction", "immoContratResilier", "immoContratPaiementsTitle"})
        EXPECT_FALSE(shown(gone)) << gone;
    EXPECT_TRUE(shown("immoContratEcheancesTitle"));
    EXPECT_DOUBLE_EQ(page->state().progression(), 0.0);

    // With the right to consult alone, printing and the payments stay but editing goes, on the
    // same expired lease.
    signInWith({"consulterContrats"});
    open(renders::phone, ended);
    EXPECT_TRUE(shown("immoContratImprimer"));
    EXPECT_TRUE(shown("immoContratPaiements"));
    EXPECT_FALSE(shown("immoContratModifier"));
    // The header's × leaves the stack once, which is what completes the opener's wait.
    page->findChild<QToolButton*>("immoContratSheetClose")->click();
    // The navigator only counts, so the page is still there for a second click, which must not go
    // back again.
    page->findChild<QToolButton*>("immoContratSheetClose")->click();
    EXPECT_EQ(nav.backs, 1);
}

TEST_F(ImmoContratSheetPageTest, TheSignedCopyIsWrittenAtOnceAndTheHintGoes) {
    open(renders::desktop, lease);
    EXPECT_TRUE(shown("immoContratDocumentsHint"));
    const QString path = QDir(device.path()).filePath("bail_signe.pdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4");
    f.close();
    // The picker is given its answer beforehand, because the click below asks for a file straight
    // away.
    picker.answerPath(path);
    page->findChild<QPushButton*>("immoDocumentsAdd")->click();
    // The wait is on the stored lease and not on the screen, as the sheet has no save step: adding
    // the file must write it by itself.
    ASSERT_TRUE(waitUntil([&] { return !field("contrats_location/C1", ContratLocationKeys::documentsUrls).toArray().empty(); },
                          "the stored list"));
    const docdb::Array urls = field("contrats_location/C1", ContratLocationKeys::documentsUrls).toArray();
    ASSERT_EQ(urls.size(), 1u);
    // The stored path holds the lease's id and the file's own name.
    EXPECT_TRUE(urls[0].toString().contains("immobilier/contrats/C1/bail_signe.pdf"));
    settlePosted();
    EXPECT_FALSE(shown("immoContratDocumentsHint"));
    EXPECT_EQ(page->state().documentsUrls().size(), 1);
}

TEST_F(ImmoContratSheetPageTest, ARefusedQueryIsSaidInsteadOfZeros) {
    // The failure is put on listening, not on a single read, because the sheet's figures come from
    // a live query. It must be in place before the page opens.
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::PermissionDenied, "accès refusé au serveur"), false, 1);
    open(renders::phone, lease);
    ASSERT_TRUE(waitUntil([&] { return ready(); }, "the refusal"));
    shoot("contrat_sheet_erreur_390", {{"État financier"}, {"immoContratFinancesError"}, {}});
    EXPECT_TRUE(page->findChild<QLabel*>("immoContratFinancesError")->text().contains("accès refusé au serveur"));
    // The progress and the count are hidden, since a "0/12" here would read as a real figure.
    EXPECT_FALSE(shown("immoContratProgress"));
    EXPECT_FALSE(shown("immoContratEcheancesCount"));
}

TEST_F(ImmoContratSheetPageTest, EachActionOpensItsScreenWithTheLease) {
    open(renders::desktop, lease);
    page->findChild<QPushButton*>("immoContratPaiementAction")->click();
    ASSERT_TRUE(waitUntil([&] { return nav.openings.size() == 1; }, "the payment form"));
    const auto* pay = nav.openings[0].argsOf<ImmoPaiementFormScreen>();
    ASSERT_TRUE(pay);
    ASSERT_TRUE(pay->contratInitial);
    EXPECT_EQ(pay->contratInitial->id, "C1");
    // The payment form opens over the sheet, which therefore stays open.
    EXPECT_EQ(nav.backs, 0);

    page->findChild<QPushButton*>("immoContratFacture")->click();
    // No period is set in this test, so the picker counts as cancelled and nothing is invoiced;
    // only its texts are checked.
    ASSERT_TRUE(waitUntil([&] { return nav.openings.size() == 2; }, "the period picker"));
    const auto* period = nav.openings[1].argsOf<ImmoPeriodePickerScreen>();
    ASSERT_TRUE(period);
    EXPECT_EQ(period->title, "Facture à déposer");
    EXPECT_EQ(period->subtitle, "Choisissez la période à facturer au locataire");

    page->findChild<QPushButton*>("immoContratPaiements")->click();
    // Going to the payments closes the sheet and pushes a route, unlike the two actions above,
    // which present a screen over it.
    EXPECT_EQ(nav.backs, 1);
    ASSERT_EQ(nav.pushed.size(), 1u);
    ASSERT_TRUE(nav.pushed[0].routeArgs<ImmoTransactionsPageArgs>());
    EXPECT_EQ(nav.pushed[0].routeArgs<ImmoTransactionsPageArgs>()->shop.id, "B1");

    // The previous sheet has already gone back once, so a fresh one is opened. The navigator is
    // kept, which is why its counts go on to 3 openings and 2 steps back.
    open(renders::desktop, lease);
    page->findChild<QPushButton*>("immoContratModifier")->click();
    ASSERT_TRUE(waitUntil([&] { return nav.openings.size() == 3; }, "the lease form"));
    const auto* edit = nav.openings[2].argsOf<ImmoContratFormScreen>();
    ASSERT_TRUE(edit && edit->contrat);
    EXPECT_EQ(edit->contrat->reference, "CTR202500001");
    EXPECT_EQ(nav.backs, 2);

    // Printing shares the lease under its reference.
    open(renders::desktop, lease);
    // The print service is global and expects shared ownership, but the printer belongs to the
    // fixture, so the deleter does nothing.
    pdf::setPrintService(std::shared_ptr<RecordingPrintService>(&printer, [](RecordingPrintService*) {}));
    page->findChild<QPushButton*>("immoContratImprimer")->click();
    // A toast ends the wait too, so a failed print shows up at once and its message goes into the
    // assertion below.
    const bool printed = waitUntil([&] { return !printer.shared.empty() || !toasts.visible().isEmpty(); }, "the lease's PDF");
    // Removed before the assertions, which can leave the test early with the global still pointing
    // to this fixture's printer.
    pdf::setPrintService(nullptr);
    ASSERT_TRUE(printed);
    ASSERT_EQ(printer.shared.size(), 1u) << (toasts.visible().isEmpty() ? "" : toasts.visible().front().message.toStdString());
    EXPECT_EQ(printer.shared[0].first, "CTR202500001.pdf");
    EXPECT_TRUE(printer.shared[0].second.startsWith("%PDF"));
}

TEST_F(ImmoContratSheetPageTest, ThePeriodChosenIsInvoicedAndItsInvoiceSheetOpensOverTheLease) {
    ImmoSources s = sources();
    s.saleWrite = writer;
    // The service lists the periods that can be invoiced, and the first is the deposit, as the
    // stored "Caution" checked below shows. It is set on the navigator before the click, so the
    // picker answers with it.
    const std::vector<ProchainePeriodePaiement> periods = await(ImmobilierEcheanceService(s).listPeriodesFacturables(lease));
    ASSERT_FALSE(periods.empty());
    nav.periode = periods.front();
    ImmoUiSources withWriter = ui();
    withWriter.immo.saleWrite = writer;
    // Built by hand because open() uses ui(), which lacks the sale writer set above.
    page = std::make_unique<ImmoContratSheetPage>(withWriter, ImmoContratSheetScreen::Args{shop(), lease}, nav);
    page->resize(renders::phone);
    page->show();
    QApplication::setActiveWindow(page.get());
    settlePosted();
    page->findChild<QPushButton*>("immoContratFacture")->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ImmoRecuSheet*>(ModalOverlay::top(page.get())) != nullptr; }, "the invoice sheet"));
    EXPECT_EQ(renders::findingsIn(ModalOverlay::top(page.get()), {{"Facture", "Imprimer la facture", "Télécharger la facture"}, {}, {}}), "");
    // No toast at this point means the invoice was made without an error being reported.
    EXPECT_TRUE(toasts.visible().isEmpty());
    // The deposit's due date is now stored pending with its unpaid invoice, and counted once beside
    // the schedule's twelve rents.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Exactly one deposit must be stored; a second would count it twice in the totals
            // below.
            const docdb::QuerySnapshot snap = await(world.db().collection("transactions_immobilieres").whereEqualTo("type", "Caution").get());
            return snap.docs().size() == 1;
        },
        "the pending deposit"));
    // The lease's total is 300000 + 12 × 110000 = 1620000. It is waited for because the open sheet
    // has to take in the new transaction by itself.
    ASSERT_TRUE(waitUntil([&] { return page->state().financier().totalContractuel == 300000 + 12 * 110000; }, "the lease's figures"));
    // What is owed on 5 March is the deposit and three unpaid rents, 300000 + 330000 = 630000.
    EXPECT_EQ(page->state().financier().totalDu, 300000 + 3 * 110000);
}

TEST_F(ImmoContratSheetPageTest, TerminatingAsksForAReasonThenClosesWithItsToast) {
    set("biens_immobiliers/P1", Map{{"nom", "Villa Sow"}, {"statut", "Occupé"}, {"boutique", shop().toJson()}});
    open(renders::phone, lease);
    page->findChild<QPushButton*>("immoContratResilier")->click();
    settlePosted();
    ModalOverlay* dialog = ModalOverlay::top(page.get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(renders::findingsIn(dialog, {{"Résilier le contrat", "Motif (optionnel)", "Annuler", "Résilier"}, {"immoContratMotif"}, {}}), "");
    // The reason is left empty, so the stored lease must end up with the default one, "Résiliation
    // manuelle".
    dialog->findChild<QPushButton*>("immoContratResilierConfirmer")->click();
    // The sheet closes itself once the termination has gone through, and the toast is read after
    // that.
    ASSERT_TRUE(waitUntil([&] { return nav.backs == 1; }, "the sheet to close"));
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().back().message, "Contrat résilié");
    EXPECT_EQ(toasts.visible().back().title, "Contrat");
    // The stored reason is read directly, so the writes have to land first.
    settleWrites();
    EXPECT_EQ(field("contrats_location/C1", ContratLocationKeys::motifResiliation), docdb::Value("Résiliation manuelle"));
}

}  // namespace
