/*
 * Checks that the desktop print service brings a PDF to the screen in a preview dialog, and that
 * its static helpers pick the save filter and the printer's page layout. The preview test runs
 * each way out in turn, finds the dialog among the application's top-level windows, inspects it
 * and closes it before the next. The PDFs are rendered by the document classes, so page counts and
 * page sizes come from real content.
 */
#include "pdf/ui/desktop_print_service.h"

#include "pdf/pdf_layout.h"
#include "pdf/ui/document_preview_dialog.h"
#include "pdf/ui/pdf_preview_view.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QByteArray onePage(const QString& line) {
    pdf::Document doc;
    doc.add(pdf::text(line));
    return doc.render();
}

// The bytes are a by-value parameter, so the coroutine frame holds its own copy of them.
QCoro::Task<QByteArray> ready(QByteArray b) { co_return b; }

// Returns the first visible preview, or null. Hidden dialogs are skipped, so one that is closed
// but not yet destroyed does not count.
pdf::DocumentPreviewDialog* shownPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<pdf::DocumentPreviewDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

}  // namespace

// Printing, sharing and opening a PDF all show it in the application's preview, under the
// document's own name, with print, save, e-mail and WhatsApp; nothing is written anywhere.
TEST(DesktopPrintService, EveryWayAPdfLeavesOpensTheApplicationsPreview) {
    QTemporaryDir docs;
    DorvikPrinting::setDocumentsFolder(docs.path());
    pdf::DesktopPrintService service({});
    const QByteArray bytes = onePage(QStringLiteral("Bulletin"));
    struct Way {
        const char* what;
        std::function<QCoro::Task<void>()> run;
    };
    // The lambdas refer to the service and bytes of this test, which outlive the loop. Print
    // passes its name without a suffix and the others with ".pdf", yet one title is expected for
    // all, so the title drops the suffix.
    const Way ways[] = {
        {"print", [&] { return service.printDialog([&](pdf::PageFormat) { return ready(bytes); }, "bulletin_03_2026_Diallo", pdf::PageFormat::a4(), false); }},
        {"share", [&] { return service.share(bytes, "bulletin_03_2026_Diallo.pdf"); }},
        {"open", [&] { return service.openBytes(bytes, "bulletin_03_2026_Diallo.pdf"); }},
        {"share by other", [&] { return service.shareVia(bytes, "bulletin_03_2026_Diallo.pdf", pdf::ShareChannel::other, {}); }},
    };
    for (const Way& way : ways) {
        await(way.run());
        pdf::DocumentPreviewDialog* dialog = nullptr;
        // The condition also stores the dialog it finds, which the checks below use once polling
        // succeeds.
        ASSERT_TRUE(waitUntil([&] { return (dialog = shownPreview()) != nullptr; }, "the preview on show")) << way.what;
        EXPECT_EQ(dialog->windowTitle(), "bulletin_03_2026_Diallo") << way.what;
        EXPECT_EQ(dialog->preview()->pageCount(), 1) << way.what;
        for (const char* tool : {"previewPrint", "previewSave", "previewEmail", "previewWhatsapp", "previewClose"})
            EXPECT_NE(dialog->findChild<QToolButton*>(tool), nullptr) << way.what << " " << tool;
        dialog->close();
        // Without this wait the next round could find the previous dialog and pass without opening
        // its own.
        ASSERT_TRUE(waitUntil([&] { return shownPreview() == nullptr; }, "the preview closed")) << way.what;
    }
    EXPECT_TRUE(QDir(docs.path()).isEmpty());
    // The folder setting outlasts the test, so it is cleared before the temporary folder is
    // removed.
    DorvikPrinting::setDocumentsFolder({});
}

TEST(DesktopPrintService, TheSaveDialogOffersTheFilesOwnKind) {
    // The filter follows the suffix whatever its case; a name without one gets the filter that
    // accepts any file.
    EXPECT_EQ(pdf::DesktopPrintService::saveFilter("bulletin_03_2026.pdf"), "PDF (*.pdf)");
    EXPECT_EQ(pdf::DesktopPrintService::saveFilter("indicateurs_rh_20261221.csv"), "CSV (*.csv)");
    EXPECT_EQ(pdf::DesktopPrintService::saveFilter("Facture_42.PDF"), "PDF (*.pdf)");
    EXPECT_EQ(pdf::DesktopPrintService::saveFilter("document"), "* (*)");
}

// The printer's paper follows the document's own pages: a landscape label sheet prints landscape.
TEST(DesktopPrintService, ThePaperFollowsTheDocumentsOwnPages) {
    // The second argument is always portrait A4, so a landscape result can only come from the
    // rendered pages.
    const auto layoutOf = [](const pdf::PageFormat& f) {
        pdf::Document doc(f);
        doc.add(pdf::text("page"));
        return pdf::DesktopPrintService::pageLayoutFor(doc.render(), pdf::PageFormat::a4());
    };
    const QPageLayout landscape = layoutOf(pdf::PageFormat::a4Landscape());
    EXPECT_EQ(landscape.orientation(), QPageLayout::Landscape);
    // A landscape page is recognised as A4 turned on its side, not as a custom size with width and
    // height exchanged.
    EXPECT_EQ(landscape.pageSize().id(), QPageSize::A4);
    const QPageLayout portrait = layoutOf(pdf::PageFormat::a4());
    EXPECT_EQ(portrait.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(portrait.pageSize().id(), QPageSize::A4);
    // Bytes that cannot be read as a PDF leave the format passed as second argument to decide.
    EXPECT_EQ(pdf::DesktopPrintService::pageLayoutFor("not a pdf", pdf::PageFormat::a4()).orientation(), QPageLayout::Portrait);
}
