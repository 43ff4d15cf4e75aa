// A delivery's receipt on screen: a picture or a PDF in its sheet at desktop and phone widths,
// any other file handed on, and the failures told in the error toast with no wait left open.
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "pdf/pdf_layout.h"
#include "pdf/pdf_printing.h"
#include "pdf/ui/pdf_preview_view.h"
#include "platform/file_storage.h"
#include "suppliers/fournisseur_document_loader.h"
#include "suppliers/fournisseur_document_service.h"
#include "suppliers/ui/fournisseur_document_viewer.h"
#include "support/fake_http_client.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/test_util.h"
#include "support/wait_until.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui/wait_overlay.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the viewer's static show() over a live window, with a fake HTTP client and a file storage
// kept in a temporary folder, then looks at what is left on top of that window, in the toasts and
// in the recorded print service. A test first stores a file or scripts a reply, then calls the
// fixture's show(), and only after that asks viewer() or errors(). The window and the services
// last for the whole test, so a sheet must be closed before the next one is judged. The PDF is
// drawn here with a single page, which the page count relies on.
QByteArray bonDeLivraison() {
    pdf::Document doc(pdf::PageFormat::a4());
    doc.add(pdf::text(QStringLiteral("Bon de livraison LF-0007 — Sow Import"), pdf::TextStyle{}.withSize(16)));
    return doc.render();
}

class FournisseurDocumentViewerTest : public ::testing::Test {
protected:
    // The print service and the documents folder are set through static calls and outlive a test,
    // so they are pointed at the recorder and at a temporary folder before anything is shown.
    void SetUp() override {
        testui::installTheme();
        pdf::setPrintService(print);
        DorvikPrinting::setDocumentsFolder(temp.path());
        window.resize(renders::desktop);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override {
        // Closes sheets until none is left on this window, then lets the posted events run while
        // the window still exists, because it is destroyed only with the fixture.
        while (ModalOverlay::closeTop(QVariant(), &window)) {}
        settlePosted();
        pdf::setPrintService(nullptr);
        DorvikPrinting::setDocumentsFolder(QString());
    }
    // Puts the bytes in the storage and returns their download address, as for a receipt saved
    // earlier. Both the path and the content type come from the service's own naming, so the
    // address looks like one the application made.
    QString storedUrl(const QString& name, const QByteArray& bytes) {
        const QString path = "fournisseurs/livraisons/B1/L1/1_" + FournisseurDocumentService::storageName(name);
        await(files.putBytes(path, bytes, FournisseurDocumentService::contentTypeForFile(name)));
        return await(files.downloadUrl(path));
    }
    // Blocks until the viewer's coroutine has ended, then handles posted events so that the sheet
    // is laid out when the caller measures or grabs it. An empty url together with no file is
    // allowed and is a case of its own.
    void show(const QString& name, std::optional<PickedFile> file, const QString& url) {
        await(FournisseurDocumentViewer::show(&window, loader, toasts, name, std::move(file), url));
        settlePosted();
    }
    // Null when nothing is open on the window, and also when the top overlay is of another type.
    FournisseurDocumentViewer* viewer() { return qobject_cast<FournisseurDocumentViewer*>(ModalOverlay::top(&window)); }
    QStringList errors() const {
        QStringList out;
        // Toasts of other kinds are skipped here, so a test that wants no toast at all must look
        // at toasts.visible() instead.
        for (const ToastCenter::Toast& t : toasts.visible())
            if (t.kind == ToastCenter::Kind::Error) out << t.title + " | " + t.message;
        return out;
    }
    void render(const QString& file, const renders::Expect& expect) {
        renders::Expect english = expect;
        english.english = true;
        // The French file name stays on screen in the English round too, so it has to be accepted
        // or the language check would report it.
        english.accepted << renders::Accepted{"Facture été.pdf", "the fixture's file name"};
        EXPECT_EQ(renders::findingsIn(&window, english), "") << file.toStdString();
        EXPECT_TRUE(window.grab().save(renders::renderDir("suppliers") + "/" + file + ".png"));
    }

    QWidget window;
    QTemporaryDir temp;
    QTemporaryDir storageDir;
    platform::FakeClock clock;
    // Members are built in this order and destroyed in reverse: the storage needs its folder, the
    // loader needs the storage and the HTTP client, and the toasts need the clock.
    platform::EmbeddedFileStorage files{storageDir.path(), "http://files.dorvik.test/"};
    FakeHttpClient http;
    FournisseurDocumentLoader loader{&files, http};
    ToastCenter toasts{clock};
    std::shared_ptr<RecordingPrintService> print = std::make_shared<RecordingPrintService>();
};

}  // namespace

TEST_F(FournisseurDocumentViewerTest, APictureAndAPdfShowInTheirSheetsAtDesktopAndPhoneWidths) {
    QImage scan(1200, 1600, QImage::Format_RGB32);
    scan.fill(QColor(0xF8, 0xFA, 0xFC));
    {
        // A paper's lines, so the picture reads as one.
        QPainter paint(&scan);
        // A header band, then 15 text lines, from y = 320 to y = 1440 in steps of 80. The
        // painter's block closes before the image is saved, so that painting has ended by then.
        paint.fillRect(QRect(100, 100, 1000, 120), QColor(0x0B, 0x8E, 0x36));
        for (int y = 320; y < 1500; y += 80) paint.fillRect(QRect(100, y, 1000, 24), QColor(0x33, 0x41, 0x55));
    }
    const QString scanPath = temp.filePath("scan.png");
    ASSERT_TRUE(scan.save(scanPath));
    // Stored once, before the loops, since the four rounds of language and width read the same
    // address.
    const QString pdfUrl = storedUrl("Facture été.pdf", bonDeLivraison());
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const auto& [size, width] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
            const QString tag = locale + "_" + width;
            SCOPED_TRACE(tag.toStdString());
            window.resize(size);
            settlePosted();
            // The name's extension is in capitals while the file on disk is scan.png, so this also
            // shows that a picture is recognised whatever the case of its extension.
            show("Scan.PNG", PickedFile{scanPath, "Scan.PNG", 0}, QString());
            ASSERT_TRUE(viewer());
            EXPECT_TRUE(viewer()->imageView() && viewer()->imageView()->isVisible());
            // The sheet takes a fixed share of the window's height; two pixels are left for
            // rounding.
            EXPECT_NEAR(viewer()->panelGeometry().height(), size.height() * FournisseurDocumentViewer::kImageHeight, 2);
            render("receipt_viewer_image_" + tag, {.texts = {"Scan.PNG"}, .objectNames = {"sheetHeader", "documentViewerPicture"}});
            // Without this the picture's sheet would still be open when the PDF is shown.
            ModalOverlay::closeTop(QVariant(), &window);
            settlePosted();

            show("Facture été.pdf", std::nullopt, pdfUrl);
            ASSERT_TRUE(viewer());
            ASSERT_TRUE(viewer()->pdfView());
            EXPECT_EQ(viewer()->pdfView()->pageCount(), 1);
            EXPECT_FALSE(WaitOverlay::isShown());
            // The address belongs to the storage the loader was given, so the bytes come from
            // there and the HTTP client is not asked.
            EXPECT_TRUE(http.requests.empty()) << "our storage's address is read from it";
            render("receipt_viewer_pdf_" + tag, {.texts = {"Facture été.pdf"}, .objectNames = {"sheetHeader", "documentViewerPdf"}});
            ModalOverlay::closeTop(QVariant(), &window);
            settlePosted();
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    EXPECT_TRUE(errors().isEmpty()) << errors().join("; ").toStdString();
}

TEST_F(FournisseurDocumentViewerTest, AStoredPictureThatCannotBeFetchedShowsTheBrokenMarkInItsSheet) {
    http.script(404);
    show("bon.jpg", std::nullopt, "https://cdn.example.test/bon.jpg");
    ASSERT_TRUE(viewer());
    // The mark is waited for, because the sheet can be open before the failed fetch is known.
    ASSERT_TRUE(waitUntil([&] { return viewer()->broken(); }, "the broken mark"));
    EXPECT_EQ(viewer()->imageView(), nullptr);
    ModalOverlay::closeTop(QVariant(), &window);
    // No link at all: the mark at once, nothing asked.
    show("bon.jpg", PickedFile{QString(), "bon.jpg", 0}, QString());
    ASSERT_TRUE(viewer());
    EXPECT_TRUE(viewer()->broken());
    // The one request is the first picture's; an empty path with an empty address adds none.
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(FournisseurDocumentViewerTest, FailuresAreToldWithTheWaitClosedAndNothingWithoutFileOrLinkDoesNothing) {
    show("bon.pdf", std::nullopt, QString());
    EXPECT_EQ(ModalOverlay::top(&window), nullptr);
    EXPECT_TRUE(toasts.visible().isEmpty());
    EXPECT_TRUE(http.requests.empty());

    struct Case {
        const char* what;
        std::function<void()> script;
        QString error;
    };
    // The two failures carry different messages: a request that fails outright adds its own text
    // after a colon, while a 404 answer gives a fixed sentence.
    const std::vector<Case> cases{
        {"no network", [&] { http.scriptFailure(platform::HttpError::network); },
         T("error") + " | " + T("document_open_error") + ": scripted failure"},
        {"not there", [&] { http.script(404); }, T("error") + " | " + T("document_load_failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Toasts of the previous case would otherwise still be listed, and the exact comparison
        // below would see two errors.
        toasts.clear();
        c.script();
        show("bon.pdf", std::nullopt, "https://cdn.example.test/bon.pdf");
        EXPECT_EQ(errors(), QStringList{c.error});
        EXPECT_FALSE(WaitOverlay::isShown());
        EXPECT_EQ(ModalOverlay::top(&window), nullptr) << "no sheet";
    }
}

TEST_F(FournisseurDocumentViewerTest, AFileOfNoKnownTypeIsWrittenAsItsNameAndOpenedElsewhere) {
    const QString url = storedUrl("facture", "plain bytes");
    show("facture", std::nullopt, url);
    // A name without extension gets .bin when written to the documents folder, so "facture" is
    // opened as "facture.bin".
    EXPECT_EQ(print->opened, std::vector<QString>{QDir(temp.path()).filePath("facture.bin")});
    EXPECT_EQ(ModalOverlay::top(&window), nullptr);
    EXPECT_TRUE(toasts.visible().isEmpty());
}
