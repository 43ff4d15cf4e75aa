// Every kind of document the suite prints opens the same way: in the application's preview,
// under its own name, with print, save, e-mail and WhatsApp; nothing is written on the side.
#include "hr/contrat_employer.h"
#include "hr/contrats_employes_page_state.h"
#include "hr/rh_contrat_pdf_service.h"
#include "hr/rh_etat_salaires_pdf_service.h"
#include "pdf/file_handle_api.h"
#include "pdf/pdf_layout.h"
#include "pdf/ui/desktop_print_service.h"
#include "pdf/ui/document_preview_dialog.h"
#include "pdf/ui/pdf_preview_view.h"
#include "purchase_orders/bon_commande_documents.h"
#include "real_estate/contrat_location.h"
#include "real_estate/immobilier_contrat_pdf_service.h"
#include "real_estate/immobilier_facture_pdf_service.h"
#include "stock_control/inventaire_pdf.h"
#include "support/poppler.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using docdb::Map;

namespace {

// Stands in for the messages shown while an order prints. Waits and successes are dropped, and an
// error's first text is kept so the test can require at the end that there were none.
class QuietFeedback : public PrintFeedback {
public:
    QStringList errors;
    void showWait() override {}
    void closeWait() override {}
    void success(const QString&, const QString&) override {}
    void error(const QString& m, const QString&) override { errors << m; }
};

// Gives the kinds whose real builder is not run here a one-line document. The line has to hold the
// word the table below looks for, since the test reads it back from the rendered PDF.
pdf::Document page(const QString& line) {
    pdf::Document doc;
    doc.add(pdf::text(line));
    return doc;
}

// Printing does not hand its dialog back, so it is searched for among the application's top-level
// windows. Qt lists hidden windows there too, so the visibility test keeps a closed dialog that is
// not yet destroyed from being taken for the next one. Null means no preview is on show.
pdf::DocumentPreviewDialog* shownPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<pdf::DocumentPreviewDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

}  // namespace

TEST(DocumentKinds, EachKindOpensInTheApplicationsPreviewUnderItsOwnName) {
    TestWorld world;
    QTemporaryDir docs;
    // A temporary folder makes the suggested save path predictable and lets the last check see
    // whether anything was written there.
    DorvikPrinting::setDocumentsFolder(docs.path());
    auto desktop = std::make_shared<pdf::DesktopPrintService>(pdf::DesktopPrintService::Ports{});
    // The print service is shared by the whole process, so it has to be taken out again at the end
    // of the test.
    pdf::setPrintService(desktop);
    auto feedback = std::make_shared<QuietFeedback>();

    BonCommande order;
    order.id = QStringLiteral("aB3x");
    // The number differs from the id on purpose: the expected title is bon_commande_BC000042, so a
    // name built from the id aB3x would fail.
    order.numero = QStringLiteral("BC000042");
    order.date = QDateTime(QDate(2025, 3, 7), QTime(9, 30));
    order.statut = StatutBonCommande::valide;
    // Two bags at 1500 make 3000, the same figure as the order's total below.
    order.lignes = {docdb::Value(Map{{"produit", Map{{"id", "riz"}, {"nom", "Riz"}}}, {"quantite", 2}, {"prix_unitaire", 1500}, {"total", 3000}})};
    order.total = 3000;
    order.fournisseur = Map{{"id", "f1"}, {"nom", "Sow Import"}};
    order.boutique = Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}};
    const BonCommandeDocuments orders(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()},
                                      QStringLiteral("GNF"), feedback);

    Inventaire count;
    count.id = QStringLiteral("inv7");
    count.date = QDateTime(QDate(2025, 3, 5), QTime(9, 0));
    count.boutique = Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}};
    count.utilisateur = Map{{"id", "u1"}, {"nom", "Awa Camara"}};
    count.lignes = {docdb::Value(Map{{"produit", Map{{"id", "p1"}, {"nom", "Article01"}}}, {"ancien_stock", 11}, {"nouveau_stock", 1}})};

    ContratEmployer employment;
    employment.id = QStringLiteral("ce1");
    const QString employmentName = ContratsEmployesPageState::pdfFileName(employment);
    const RhContratPdfService contracts(HrSources{world.db(), world.clock, world.session(), world.guard()});
    ContratLocation lease;
    lease.reference = QStringLiteral("BAIL-2025-007");

    struct Kind {
        const char* what;
        std::function<QCoro::Task<void>()> open;
        QString title;   // the window's, the save dialog's name without ".pdf"
        QString inside;  // a word of the document itself, "" for the ones made here
    };
    // The lambdas capture by reference, so the order, the count, the services and the names above
    // must outlive the loop. Some kinds hand over a document and others bytes already rendered;
    // both ways must end in the same dialog.
    const std::vector<Kind> kinds{
        {"purchase order", [&] { return orders.printPdf(order); }, "bon_commande_BC000042", "BC000042"},
        {"inventory sheet", [&] { return InventairePdf::print(world.db(), world.guard(), world.http(), count); }, "inventaire_inv7", "Article01"},
        {"payslip", [&] { return FileHandleApi::printDocument("bulletin_03_2025_Awa Camara", page("Bulletin de paie")); },
         "bulletin_03_2025_Awa Camara", "Bulletin"},
        {"salary statement", [&] { return FileHandleApi::printDocument(RhEtatSalairesPdfService::fileName("03", 2025), page("Etat des salaires")); },
         "etat_salaires_03_2025", "Etat"},
        {"employment contract", [&] { return contracts.printOrShare(page("Contrat de travail").render(), employmentName); }, "contrat_ce1", "Contrat"},
        {"lease", [&] { return DorvikPrinting::sharePdf(page("Bail").render(), ImmobilierContratPdfService::fileName(lease)); }, "BAIL-2025-007", "Bail"},
        {"rent invoice", [&] { return ImmobilierFacturePdfService::printPdf(page("Facture").render(), ImmobilierFacturePdfService::fileName("F12")); },
         "Facture_F12", "Facture"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        await(kind.open());
        pdf::DocumentPreviewDialog* dialog = nullptr;
        // The finished task is not taken as proof that the window is up, so the test polls for it.
        // The condition also stores the dialog it finds for the checks that follow.
        ASSERT_TRUE(waitUntil([&] { return (dialog = shownPreview()) != nullptr; }, "the preview on show"));
        EXPECT_EQ(dialog->windowTitle(), kind.title);
        // For the employment contract this is contrat_ce1.pdf inside the temporary folder: the
        // title plus the extension.
        EXPECT_EQ(dialog->state().suggestedSavePath(), QDir(docs.path()).filePath(kind.title + ".pdf"));
        EXPECT_GE(dialog->preview()->pageCount(), 1);
        // Reading the text back from the PDF shows that the preview holds this kind's document and
        // not merely its title.
        EXPECT_TRUE(poppler::text(dialog->state().bytes()).contains(kind.inside));
        for (const char* tool : {"previewPrint", "previewSave", "previewEmail", "previewWhatsapp", "previewClose"}) EXPECT_NE(dialog->findChild<QToolButton*>(tool), nullptr) << tool;
        dialog->close();
        // The next round must start with no preview on show, or shownPreview could return this
        // dialog under the next kind's name.
        ASSERT_TRUE(waitUntil([&] { return shownPreview() == nullptr; }, "the preview closed"));
    }
    // Only the purchase orders were given this feedback, so an empty list speaks for that kind
    // alone.
    EXPECT_TRUE(feedback->errors.isEmpty()) << feedback->errors.join("; ").toStdString();
    EXPECT_TRUE(QDir(docs.path()).isEmpty()) << "nothing is written until the person saves or shares";
    // Both process-wide settings are put back, so a later test does not print through this service
    // or point to a folder that is removed with this test.
    pdf::setPrintService(nullptr);
    DorvikPrinting::setDocumentsFolder({});
}
