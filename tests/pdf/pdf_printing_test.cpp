/*
 * Runs the PDF printing, sharing and opening calls against a recording print service and a
 * temporary documents folder, then reads back what reached either of them. The fixture installs
 * both before a test and clears both afterwards, because they are global settings that the code
 * under test looks up for itself. Bytes enter through a layout callback or a small document and
 * come out as a recorded job, a recorded share or a file on disk. Calls are coroutines, so a
 * result or an exception is observed through await().
 */
#include "pdf/file_handle_api.h"
#include "pdf/pdf_printing.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/file_modes.h"
#include "support/test_util.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PdfPrintingTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // The fixture keeps its own reference, so the records stay readable whichever service is
    // installed later in a test.
    std::shared_ptr<RecordingPrintService> service = std::make_shared<RecordingPrintService>();
    void SetUp() override {
        pdf::setPrintService(service);
        DorvikPrinting::setDocumentsFolder(tmp.path());
    }
    // Null and an empty folder select the defaults again; otherwise later tests would go on using
    // this recorder and a folder that is about to be deleted.
    void TearDown() override {
        pdf::setPrintService(nullptr);
        DorvikPrinting::setDocumentsFolder({});
    }
    // Builds a layout callback that yields the given bytes and, if asked is set, notes each format
    // it was called with; that vector must outlive the callback. The lambda is an ordinary
    // function that hands the bytes to ready(): as a coroutine parameter they live in the
    // coroutine's own frame, whereas captures would die with the closure.
    static pdf::LayoutCallback fixed(QByteArray bytes, std::vector<pdf::PageFormat>* asked = nullptr) {
        return [bytes, asked](pdf::PageFormat f) -> QCoro::Task<QByteArray> {
            if (asked) asked->push_back(f);
            return ready(bytes);
        };
    }
    static QCoro::Task<QByteArray> ready(QByteArray b) { co_return b; }
    // The co_return after the throw is unreachable but makes this a coroutine, so the exception is
    // stored in the task and appears when it is awaited, not when boom() is called.
    static QCoro::Task<QByteArray> boom() {
        throw std::runtime_error("layout failed");
        co_return {};
    }
    // A file that cannot be opened gives a marker text, so a failed comparison tells it apart from
    // an empty file.
    QByteArray fileAt(const QString& name) const {
        QFile f(QDir(tmp.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // No page format is given; the page size check on the printed document relies on the default
    // being A4.
    static pdf::Document a4Document(const QString& line) {
        pdf::Document doc;
        doc.add(pdf::text(line));
        return doc;
    }
};

}  // namespace

TEST_F(PdfPrintingTest, LayoutPdfWithoutNamePrintsDocumentOnA4WithTwoCentimetreMargins) {
    await(DorvikPrinting::layoutPdf(fixed("%PDF-a")));
    ASSERT_EQ(service->printed.size(), 1u);
    EXPECT_EQ(service->printed[0].jobName, QStringLiteral("document"));
    EXPECT_EQ(service->printed[0].format, pdf::PageFormat::a4());
    // Margins are in points: 2 cm / 2.54 * 72 = 56.69.
    EXPECT_NEAR(service->printed[0].format.margins.left(), 56.69, 0.01);
    EXPECT_FALSE(service->printed[0].usePrinterSettings);
    // The recorder keeps earlier jobs, so this one lands at index 1.
    await(DorvikPrinting::layoutPdf(fixed("%PDF-b"), pdf::PageFormat::roll80(), QStringLiteral("recu"), true));
    EXPECT_EQ(service->printed[1].jobName, QStringLiteral("recu"));
    EXPECT_TRUE(service->printed[1].format.roll);
    EXPECT_TRUE(service->printed[1].usePrinterSettings);
}

TEST_F(PdfPrintingTest, WithoutPrintDialogTheFileFallbackWritesAndOpensIt) {
    service->dialog = false;
    std::vector<pdf::PageFormat> asked;
    await(DorvikPrinting::layoutPdf(fixed("%PDF-1", &asked), std::nullopt, QStringLiteral("bon_commande_BC000042.pdf")));
    // One layout is enough: the bytes are asked for once, and the missing format has become A4
    // before the callback sees it.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], pdf::PageFormat::a4());
    ASSERT_EQ(service->opened.size(), 1u);
    EXPECT_EQ(service->opened[0], QDir(tmp.path()).filePath(QStringLiteral("bon_commande_BC000042.pdf")));
    EXPECT_EQ(fileAt(QStringLiteral("bon_commande_BC000042.pdf")), "%PDF-1");
}

// Written without a dialog: into the documents folder, under the document's own name made safe,
// never over an earlier document, and readable by its owner only whatever the umask.
TEST_F(PdfPrintingTest, OpenPdfBytesWritesNewOwnerOnlyFilesUnderTheirOwnNames) {
    // Under this umask a file created with the usual 0666 would end up 0644, so finding 0600 shows
    // that the mode is set explicitly.
    ScopedUmask wide(022);
    // Pairs of requested name and expected file name. The suffix test is case-sensitive, so
    // "x.PDF" still gains ".pdf", and an empty name becomes "document". In "../../etc/passwd" each
    // ".." and each slash counts as one underscore, giving four before "etc"; each control
    // character also becomes one.
    const std::pair<const char*, const char*> names[] = {
        {"a", "a.pdf"}, {"x.PDF", "x.PDF.pdf"}, {"x.pdf", "x.pdf"}, {"facture_12", "facture_12.pdf"}, {"", "document.pdf"},
        // Typed references never leave the folder.
        {"../../etc/passwd", "____etc_passwd.pdf"}, {"a/b\\c", "a_b_c.pdf"}, {"x\ny\x01", "x_y_.pdf"}, {"..", "_.pdf"},
    };
    for (const auto& [name, file] : names) {
        const QString path = await(DorvikPrinting::openPdfBytes(QByteArray("%PDF ") + name, QString::fromUtf8(name)));
        EXPECT_EQ(path, QDir(tmp.path()).filePath(QString::fromUtf8(file))) << name;
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(tmp.path()).absoluteFilePath()) << name;
        EXPECT_EQ(fileModeOf(path), 0600) << name;
    }
    // The counter goes between stem and suffix and starts at 2. "same" and "same.pdf" lead to the
    // same file name, so the third call continues the series with (3).
    const QString first = await(DorvikPrinting::openPdfBytes("first", QStringLiteral("same")));
    const QString second = await(DorvikPrinting::openPdfBytes("second", QStringLiteral("same")));
    const QString third = await(DorvikPrinting::openPdfBytes("third", QStringLiteral("same.pdf")));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("same (2).pdf"));
    EXPECT_EQ(QFileInfo(third).fileName(), QStringLiteral("same (3).pdf"));
    EXPECT_EQ(fileAt(QStringLiteral("same.pdf")), "first");
    EXPECT_EQ(fileAt(QStringLiteral("same (2).pdf")), "second");
}

TEST_F(PdfPrintingTest, SharePdfPassesNamesUnchanged) {
    // Unlike openPdfBytes and printDocument, sharePdf adds no suffix: "rapport" arrives without
    // ".pdf".
    for (const char* name : {"rapport", "facture_1.pdf", "x.PDF"}) await(DorvikPrinting::sharePdf("%PDF", QString::fromUtf8(name)));
    ASSERT_EQ(service->shared.size(), 3u);
    EXPECT_EQ(service->shared[0].first, QStringLiteral("rapport"));
    EXPECT_EQ(service->shared[1].first, QStringLiteral("facture_1.pdf"));
    EXPECT_EQ(service->shared[2].first, QStringLiteral("x.PDF"));
}

TEST_F(PdfPrintingTest, PrintDocumentSharesUnderPdfNameOrPrintsItsOwnA4Pages) {
    // The last argument chooses sharing over printing. Here the suffix is completed when absent
    // and not doubled when present.
    await(FileHandleApi::printDocument(QStringLiteral("facture_12.pdf"), a4Document(QStringLiteral("Facture")), true));
    await(FileHandleApi::printDocument(QStringLiteral("bon_livraison_12"), a4Document(QStringLiteral("Bon")), true));
    ASSERT_EQ(service->shared.size(), 2u);
    EXPECT_EQ(service->shared[0].first, QStringLiteral("facture_12.pdf"));
    EXPECT_EQ(service->shared[1].first, QStringLiteral("bon_livraison_12.pdf"));
    EXPECT_TRUE(poppler::text(service->shared[0].second).contains(QStringLiteral("Facture")));

    // The printer proposes Letter: the document still prints its A4 pages.
    service->proposed = pdf::PageFormat{QSizeF(612, 792), QMarginsF(36, 36, 36, 36), false};
    await(FileHandleApi::printDocument(QStringLiteral("facture_12.pdf"), a4Document(QStringLiteral("Imprimé"))));
    ASSERT_EQ(service->printed.size(), 1u);
    EXPECT_EQ(service->printed[0].jobName, QStringLiteral("facture_12.pdf")) << "a save from the preview offers the document's own name";
    // The size is read from the printed bytes, not from the recorded format. A4 is 210 / 25.4 * 72
    // = 595.28 by 841.89 points; had the proposed Letter been followed, it would be 612 by 792.
    const poppler::Info info = poppler::info(service->printed[0].bytes);
    EXPECT_NEAR(info.pageSize.width(), 595.28, 0.01);
    EXPECT_NEAR(info.pageSize.height(), 841.89, 0.01);
}

TEST_F(PdfPrintingTest, FailuresReachTheCaller) {
    pdf::LayoutCallback failing = [](pdf::PageFormat) -> QCoro::Task<QByteArray> { return boom(); };
    EXPECT_THROW(await(DorvikPrinting::layoutPdf(failing)), std::runtime_error);
    // A folder that cannot be made: a file stands where its parent would be.
    QFile blocker(QDir(tmp.path()).filePath(QStringLiteral("blocker")));
    // If this file were not created, the folder below could be made and the expected failure would
    // not occur.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path cannot continue through a regular file, so creating the folder fails whatever rights
    // the test runs with.
    DorvikPrinting::setDocumentsFolder(QDir(tmp.path()).filePath(QStringLiteral("blocker/folder")));
    EXPECT_THROW(await(DorvikPrinting::openPdfBytes("x", QStringLiteral("x"))), std::exception);
}

namespace {
// A holder wired before the platform installs its service shares through the one installed when
// it shares, not through the default that stood at wiring time.
TEST_F(PdfPrintingTest, TheFollowingServiceSharesThroughTheOneInstalledAtTheTime) {
    // Taken while the fixture's recorder is installed, so the final check that this recorder
    // stayed empty shows the reference is not tied to it either.
    pdf::PrintService& held = pdf::followingPrintService();
    pdf::setPrintService(nullptr);
    auto later = std::make_shared<RecordingPrintService>();
    pdf::setPrintService(later);
    await(held.share("a;b\n", "export.csv"));
    ASSERT_EQ(later->shared.size(), 1u);
    EXPECT_EQ(later->shared.front().first, "export.csv");
    EXPECT_TRUE(service->shared.empty());
}
}  // namespace

// Unless a test sets another, documents go to the user's documents folder, never the shared
// temporary one.
TEST(PdfPrintingFolders, DocumentsGoToTheUsersDocumentsFolder) {
    // This test does not use the fixture, so it selects the default folder itself.
    DorvikPrinting::setDocumentsFolder({});
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty path when it cannot determine the location; the home folder then takes
    // its place.
    EXPECT_EQ(DorvikPrinting::documentsFolder(), docs.isEmpty() ? QDir::homePath() : docs);
    // Canonical paths resolve symbolic links, so a temporary folder reached under another name
    // would still be recognised.
    EXPECT_NE(QDir(DorvikPrinting::documentsFolder()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
}
