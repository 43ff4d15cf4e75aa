// A delivery's receipt files: their types, the photos made small on the way to storage, the
// stored objects' names and addresses, and reading them back for the viewer.
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "pdf/pdf_printing.h"
#include "platform/browser_launcher.h"
#include "platform/file_storage.h"
#include "suppliers/fournisseur_document_loader.h"
#include "suppliers/fournisseur_document_service.h"
#include "suppliers/livraison_fournisseur.h"
#include "support/fake_http_client.h"
#include "support/recording_print_service.h"
#include "support/test_util.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Service = FournisseurDocumentService;

// The base address handed to the embedded storage, on which the download addresses in these tests
// are built.
const QString kBase = QStringLiteral("http://files.dorvik.test/");

// A picture that JPEG keeps small: noise over a gradient, as a phone's photo of a paper is.
QImage photo(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run, so comparisons of encoded sizes don't
    // vary.
    QRandomGenerator random(42);
    for (int y = 0; y < h; ++y) {
        // Format_RGB32 holds one 32-bit value per pixel, which is what makes this cast of the scan
        // line valid.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(random.bounded(60));
            // The modulo keeps a channel within 0 to 255: a gradient of 250 with noise of 20 makes
            // 270 and wraps to 14. One noise value serves all three channels of a pixel.
            line[x] = qRgb((x * 255 / w + n) % 256, (y * 255 / h + n) % 256, (128 + n) % 256);
        }
    }
    return image;
}
// A single colour compresses better as PNG than as JPEG, which makes it the picture whose
// conversion would gain nothing.
QImage flat(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0xF1, 0xF5, 0xF9));
    return image;
}
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // Wrapping "JPEG" in a QByteArray makes this a comparison of text and not of pointers. JPEG is
    // written at quality 95, leaving room to shrink it again; -1 leaves other formats at their
    // default.
    image.save(&buffer, format, format == QByteArray("JPEG") ? 95 : -1);
    return out;
}

class FournisseurDocumentServiceTest : public ::testing::Test {
protected:
    PickedFile file(const QString& name, const QByteArray& bytes) {
        // On disk the file gets a numbered name, apart from the name it was picked under. Two
        // files called "bon.pdf" can therefore exist side by side, and a name containing slashes
        // can't lead out of the folder. The file closes on return, so its bytes are readable by
        // then.
        const QString path = dir.filePath(QStringLiteral("picked_%1").arg(++files_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return PickedFile{path, name, bytes.size()};
    }
    // The objects stored under one delivery's folder, by name.
    QStringList stored(const QString& shop = "B1", const QString& livraison = "L1") const {
        // A folder that doesn't exist gives an empty list, the same as one with no files.
        return QDir(storageDir.filePath("objects/fournisseurs/livraisons/" + shop + "/" + livraison)).entryList(QDir::Files);
    }
    // Reads the clock the service was given, so a test can work out an object's name in advance as
    // long as time doesn't move in between.
    QString stamp() const { return QString::number(clock.nowMs()); }

    QTemporaryDir dir;
    QTemporaryDir storageDir;
    // Members are built in the order written here: the storage needs storageDir's path, and the
    // service needs the storage and the clock, so they have to stand in this order.
    platform::FakeClock clock;
    platform::EmbeddedFileStorage files{storageDir.path(), kBase};
    Service service{files, clock};
    int files_ = 0;
};

}  // namespace

TEST(FournisseurDocumentTypes, ExtensionContentTypeIconAndViewerFollowTheName) {
    struct Case {
        const char* name;
        const char* extension;
        const char* contentType;
        QString icon;
        // Whether the picture is converted on upload, which is a separate matter from how it is
        // viewed: a GIF is shown as an image but stored as it came.
        bool reencoded;
        RecuViewKind viewer;
    };
    const QString page = QStringLiteral(u"\U0001F4C4"), memo = QStringLiteral(u"\U0001F4DD"),
                  picture = QStringLiteral(u"\U0001F5BC\uFE0F"), clip = QStringLiteral(u"\U0001F4CE");
    const QString octet = "application/octet-stream";
    // The extension is what follows the last dot, in lower case, so "devis.final.pdf" gives "pdf".
    // A name without a dot is its own extension: "facture" gives "facture", which matches no known
    // type.
    const std::vector<Case> cases{
        {"Scan.PNG", "png", "image/png", picture, true, RecuViewKind::image},
        {"photo.jpeg", "jpeg", "image/jpeg", picture, true, RecuViewKind::image},
        {"bon.JPG", "jpg", "image/jpeg", picture, true, RecuViewKind::image},
        {"devis.final.pdf", "pdf", "application/pdf", page, false, RecuViewKind::pdf},
        {"lettre.doc", "doc", "application/msword", memo, false, RecuViewKind::external},
        {"contrat.docx", "docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", memo, false,
         RecuViewKind::external},
        {"anim.gif", "gif", "application/octet-stream", clip, false, RecuViewKind::image},
        {"vue.webp", "webp", "application/octet-stream", clip, false, RecuViewKind::image},
        {"facture", "facture", "application/octet-stream", clip, false, RecuViewKind::external},
        {"releve.xlsx", "xlsx", "application/octet-stream", clip, false, RecuViewKind::external},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Service::getFileExtension(c.name), QString(c.extension));
        EXPECT_EQ(Service::contentTypeForFile(c.name), QString(c.contentType));
        EXPECT_EQ(Service::getFileIcon(c.name), c.icon);
        EXPECT_EQ(Service::isImageFile(c.name), c.reencoded);
        EXPECT_EQ(FournisseurDocumentLoader::kindOf(c.name), c.viewer);
    }
}

TEST_F(FournisseurDocumentServiceTest, EachFileIsStoredUnderItsDeliveryAsThePartsTableSays) {
    const QByteArray flatPng = encoded(flat(1000, 800), "PNG");
    const QByteArray noisyPng = encoded(photo(1000, 800), "PNG");
    // The "plan.png" case depends on this. If the JPEG were the smaller of the two, converting
    // would pay and the PNG would not be kept.
    ASSERT_GT(encoded(flat(1000, 800), "JPEG").size(), flatPng.size()) << "the flat picture's JPEG is the larger";
    struct Case {
        QString name;
        QByteArray bytes;
        QString storedSuffix;
        QString contentType;
        QSize size;  // of the stored picture; empty: stored byte for byte
    };
    // The longer side is limited to 2048 and the other follows in proportion: 4000 x 3000 becomes
    // 2048 x 1536, and 1500 x 3000 becomes 1024 x 2048. A side of exactly 2048 isn't scaled. A
    // picture that can't be decoded, or one that conversion would enlarge, is stored as picked.
    const std::vector<Case> cases{
        {"Scan.PNG", noisyPng, "_Scan.jpg", "image/jpeg", QSize(1000, 800)},
        {"photo.jpeg", encoded(photo(4000, 3000), "JPEG"), "_photo.jpg", "image/jpeg", QSize(2048, 1536)},
        {"haut.png", encoded(photo(1500, 3000), "PNG"), "_haut.jpg", "image/jpeg", QSize(1024, 2048)},
        {"carre.jpg", encoded(photo(2048, 2048), "JPEG"), "_carre.jpg", "image/jpeg", QSize(2048, 2048)},
        {"plan.png", flatPng, "_plan.png", "image/png", QSize()},
        {"casse.jpg", QByteArray("no picture at all"), "_casse.jpg", "image/jpeg", QSize()},
        {"devis.final.pdf", QByteArray("%PDF-1.4 devis"), "_devis.final.pdf", "application/pdf", QSize()},
        {"facture", QByteArray("plain bytes"), "_facture", "application/octet-stream", QSize()},
        // Our storage takes no blank nor accent: the object's name is reduced, the entry keeps it.
        {"Facture été.pdf", QByteArray("%PDF-1.4 ete"), "_Facture__t_.pdf", "application/pdf", QSize()},
        {"a/../b.pdf", QByteArray("%PDF-1.4 b"), "_a_.._b.pdf", "application/pdf", QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Moves time before the path is worked out, so every case has its own stamp and the
        // expected name matches the one the service makes.
        clock.advance(1000);
        const QString path = "fournisseurs/livraisons/B1/L1/" + stamp() + c.storedSuffix;
        const QList<RecuUpload> entries = await(service.uploadRecus("B1", "L1", {file(c.name, c.bytes)}));
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].nom, c.name) << "listed under the picked name";
        // The storage is asked for the address of the predicted path, so equality confirms the
        // object's name as well as the link.
        EXPECT_EQ(entries[0].url, await(files.downloadUrl(path)));
        EXPECT_EQ(await(files.metadata(path)).contentType, c.contentType);
        const QByteArray back = await(files.readDownloadUrl(entries[0].url));
        // A default QSize counts as empty, which marks the cases stored without conversion.
        if (c.size.isEmpty()) {
            EXPECT_EQ(back, c.bytes) << "stored unchanged";
        } else {
            QImage image;
            ASSERT_TRUE(image.loadFromData(back, "JPEG"));
            EXPECT_EQ(image.size(), c.size);
            // Holds for the pictures that aren't scaled too: "carre.jpg" keeps its 2048 x 2048 and
            // still has to come out smaller than the bytes picked.
            EXPECT_LT(back.size(), c.bytes.size());
        }
    }
    // As many objects as cases also means that no upload replaced an earlier one.
    EXPECT_EQ(stored().size(), int(cases.size())) << "nothing outside the delivery's folder";
}

TEST_F(FournisseurDocumentServiceTest, NothingIsStoredWithoutAShopOrADeliveryOrAReadableFile) {
    // A readable file, so the refusals in the loop can come from nothing but the blank ids.
    const PickedFile devis = file("devis.pdf", "%PDF-1.4");
    for (const auto& [shop, livraison] : {std::pair{"", "L1"}, std::pair{"B1", ""}, std::pair{"", ""}}) {
        SCOPED_TRACE(std::string(shop) + "/" + livraison);
        EXPECT_EQ(await(service.uploadRecu(shop, devis, livraison)), std::nullopt);
    }
    // An unreadable file gives an empty result and not an exception, whether its path is blank or
    // points to nothing.
    EXPECT_EQ(await(service.uploadRecu("B1", PickedFile{QString(), "sans_chemin.pdf", 0}, "L1")), std::nullopt);
    EXPECT_EQ(await(service.uploadRecu("B1", PickedFile{dir.filePath("gone.pdf"), "gone.pdf", 0}, "L1")), std::nullopt);
    // A shop id our storage cannot name is refused before anything is sent.
    EXPECT_EQ(await(service.uploadRecu("B 1", devis, "L1")), std::nullopt);
    // Looks at the storage's whole object folder, since a file stored with a blank id would not be
    // found under B1/L1.
    EXPECT_TRUE(QDir(storageDir.filePath("objects")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(FournisseurDocumentServiceTest, ADeliverysFilesAreStoredInTurnAndTwoOfOneNameKeepBoth) {
    // This overload takes both ids from the delivery itself: its own id and the "id" inside its
    // shop map.
    LivraisonFournisseur livraison;
    livraison.id = "L1";
    livraison.boutique = docdb::Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}};
    // Time stands still: both files of one name are picked and stored within one millisecond.
    const QList<RecuUpload> entries = await(service.uploadRecus(
        livraison, {file("bon.pdf", "%PDF first"), PickedFile{dir.filePath("missing.pdf"), "missing.pdf", 0}, file("bon.pdf", "%PDF second")}));
    ASSERT_EQ(entries.size(), 2) << "the unreadable file is skipped, the others go on";
    EXPECT_EQ(entries[0].nom, "bon.pdf");
    EXPECT_EQ(entries[1].nom, "bon.pdf");
    // Different addresses alone wouldn't prove that both files survived. Reading each one back
    // shows that the second didn't overwrite the first, though they share name, folder and stamp.
    EXPECT_NE(entries[0].url, entries[1].url);
    EXPECT_EQ(await(files.readDownloadUrl(entries[0].url)), QByteArray("%PDF first"));
    EXPECT_EQ(await(files.readDownloadUrl(entries[1].url)), QByteArray("%PDF second"));
    EXPECT_EQ(stored().size(), 2);
}

namespace {
// Answers the next pick with the files given, nothing (a cancelled dialog) or a failure, and
// keeps the request.
class FakeRecuFilePicker : public FilePicker {
public:
    enum class Answer { files, cancel, fail };
    Answer answer = Answer::files;
    QList<PickedFile> files;
    std::vector<FilePick> requests;

    QCoro::Task<std::vector<PickedFile>> pick(FilePick request) override {
        // Recorded before the answer is chosen, so a pick that fails is counted as well.
        requests.push_back(request);
        // pick() is a coroutine, so the exception is kept in the task and comes out where the task
        // is awaited.
        if (answer == Answer::fail) throw std::runtime_error("picker failed");
        std::vector<PickedFile> out;
        // A cancelled dialog is an empty list, the same as choosing no file.
        if (answer == Answer::files) out.assign(files.begin(), files.end());
        co_return out;
    }
};
}  // namespace

TEST_F(FournisseurDocumentServiceTest, APickerThatFailsIsACancellation) {
    FakeRecuFilePicker picker;
    picker.files = {PickedFile{"/tmp/a.pdf", "a.pdf", 1}, PickedFile{"/tmp/b.png", "b.png", 1}};
    const auto picked = await(Service::pickDocuments(picker));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->size(), 2);
    EXPECT_EQ(picked->at(1).name, "b.png");
    picker.answer = FakeRecuFilePicker::Answer::cancel;
    // An empty choice and a failing picker give the caller one and the same answer, no value, so
    // it has a single case to handle.
    EXPECT_EQ(await(Service::pickDocuments(picker)), std::nullopt);
    picker.answer = FakeRecuFilePicker::Answer::fail;
    EXPECT_EQ(await(Service::pickDocuments(picker)), std::nullopt);
    EXPECT_EQ(Service::receiptExtensions(), (QStringList{"pdf", "doc", "docx", "jpg", "jpeg", "png"}));
    ASSERT_EQ(picker.requests.size(), 3u);
    EXPECT_TRUE(picker.requests[0].several);
    EXPECT_EQ(picker.requests[0].kind, FilePick::Kind::files);
    // Upper-case patterns are part of the filter, so "Scan.PNG" is offered where matching respects
    // case. value(0) gives an empty string when there is no filter, which fails the check without
    // an out-of-range access.
    EXPECT_TRUE(picker.requests[0].nameFilters.value(0).contains("*.PNG")) << picker.requests[0].nameFilters.join(";").toStdString();
}

namespace {

class RecordingBrowser : public platform::BrowserLauncher {
public:
    // Claims success without opening anything, so the code under test goes on as if the browser
    // had started.
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

class FournisseurDocumentLoaderTest : public FournisseurDocumentServiceTest {
protected:
    void SetUp() override {
        // The print service and the documents folder are set through static calls and outlive a
        // test. TearDown() puts both back, or a later test would write to a temporary folder that
        // no longer exists.
        pdf::setPrintService(print);
        DorvikPrinting::setDocumentsFolder(temp.path());
    }
    void TearDown() override {
        pdf::setPrintService(nullptr);
        DorvikPrinting::setDocumentsFolder(QString());
    }
    // Puts an object straight into storage, without the upload service, so the tests choose the
    // exact path and bytes.
    QString storedUrl(const QString& path, const QByteArray& bytes) {
        await(files.putBytes(path, bytes, "application/octet-stream"));
        return await(files.downloadUrl(path));
    }
    // The failure's translation key, empty when none was thrown.
    template <typename T>
    QString failureOf(QCoro::Task<T>&& task) {
        try {
            // The parameter has a name and so counts as an lvalue here; the move is needed to hand
            // the task on. Exceptions of other types aren't caught and fail the test.
            await(std::move(task));
        } catch (const dorvik::Error& e) {
            return e.translationKey();
        }
        return QString();
    }

    QTemporaryDir temp;
    FakeHttpClient http;
    RecordingBrowser browser;
    std::shared_ptr<RecordingPrintService> print = std::make_shared<RecordingPrintService>();
    FournisseurDocumentLoader loader{&files, http, &browser};
};

}  // namespace

TEST_F(FournisseurDocumentLoaderTest, OurStoredReceiptIsReadFromStorageAndAnyOtherOverHttp) {
    const QString ours = storedUrl("fournisseurs/livraisons/B1/L1/1_bon.pdf", "%PDF ours");
    EXPECT_EQ(await(loader.loadBytes(std::nullopt, ours)), QByteArray("%PDF ours"));
    EXPECT_TRUE(http.requests.empty()) << "never over the network";
    // A stale token is our storage's "not there".
    EXPECT_EQ(await(loader.loadBytes(std::nullopt, ours + "x")), std::nullopt);

    http.script(200, "%PDF theirs");
    EXPECT_EQ(await(loader.loadBytes(std::nullopt, "https://cdn.example.test/bon.pdf")), QByteArray("%PDF theirs"));
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url, QUrl("https://cdn.example.test/bon.pdf"));
    // A refusal by the server is an answer and gives no bytes. A connection that fails is thrown
    // instead, so the caller can tell "nothing there" from "couldn't ask".
    http.script(404, "missing");
    EXPECT_EQ(await(loader.loadBytes(std::nullopt, "https://cdn.example.test/bon.pdf")), std::nullopt);
    http.scriptFailure(platform::HttpError::network);
    EXPECT_EQ(failureOf(loader.loadBytes(std::nullopt, "https://cdn.example.test/bon.pdf")), "document_open_error");
    // An address made of blanks counts as none.
    EXPECT_EQ(await(loader.loadBytes(std::nullopt, "  ")), std::nullopt);
    // A picked file is read where it lies; one gone is nothing to show.
    EXPECT_EQ(await(loader.loadBytes(file("local.pdf", "%PDF local"), QString())), QByteArray("%PDF local"));
    // The address passed along is a valid one, yet the result is empty: a picked file takes
    // precedence and the loader doesn't fall back on the link.
    EXPECT_EQ(await(loader.loadBytes(PickedFile{dir.filePath("gone.pdf"), "gone.pdf", 0}, ours)), std::nullopt);
}

TEST_F(FournisseurDocumentLoaderTest, AFileOpenedElsewhereIsWrittenInsideTheDocumentsFolderOnly) {
    struct Case {
        QString name;
        QString written;
    };
    // A name without an extension gets ".bin". In the last name each ".." and each slash turns
    // into one underscore, so "../../" becomes four and the file can't leave the folder.
    const std::vector<Case> cases{
        {"facture", "facture.bin"},
        {"lettre.docx", "lettre.docx"},
        {"../../etc/cron.doc", "____etc_cron.doc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        print->opened.clear();
        // The same object is replaced for each case with bytes that contain the case's name, so
        // content left over from the case before would show.
        const QString url = storedUrl("fournisseurs/livraisons/B1/L1/1_x", "bytes of " + c.name.toUtf8());
        await(loader.openExternally(std::nullopt, c.name, url));
        const QString path = QDir(temp.path()).filePath(c.written);
        // The written file is then opened through the print service, by its full path and exactly
        // once.
        ASSERT_EQ(print->opened, std::vector<QString>{path});
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), "bytes of " + c.name.toUtf8());
    }
    // Counts the folder's files over all cases: one for each name, with nothing extra left behind.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files).size(), int(cases.size()));
    // A picked file is opened where it lies, nothing written.
    print->opened.clear();
    // It lies in the folder of picked files, not in the documents folder, so the path that is
    // opened shows no copy was made.
    const PickedFile lettre = file("lettre.doc", "doc bytes");
    await(loader.openExternally(lettre, lettre.name, QString()));
    EXPECT_EQ(print->opened, std::vector<QString>{lettre.path});
    EXPECT_TRUE(browser.opened.empty());
}

TEST_F(FournisseurDocumentLoaderTest, ALinkThatGivesNothingGoesToTheBrowserAndNoLinkOpensNothing) {
    // An answer without usable bytes leaves nothing to write, so the link itself is passed to the
    // browser.
    http.script(403, "denied");
    await(loader.openExternally(std::nullopt, "contrat.doc", "https://cdn.example.test/contrat.doc"));
    EXPECT_EQ(browser.opened, std::vector<QUrl>{QUrl("https://cdn.example.test/contrat.doc")});
    EXPECT_TRUE(print->opened.empty());
    await(loader.openExternally(std::nullopt, "contrat.doc", QString()));
    // A picked file with a blank path counts as no file, and without a link there is nothing left
    // to open. The browser's count stays at the 1 from the link above.
    await(loader.openExternally(PickedFile{QString(), "contrat.doc", 0}, "contrat.doc", QString()));
    EXPECT_EQ(browser.opened.size(), 1u);
    EXPECT_TRUE(print->opened.empty());
    // No network: the failure is the caller's to tell, with its own text.
    http.scriptFailure(platform::HttpError::network);
    try {
        await(loader.openExternally(std::nullopt, "contrat.doc", "https://cdn.example.test/contrat.doc"));
        // Reached if the call returns normally; without it, a failure that was swallowed would let
        // the test pass.
        ADD_FAILURE() << "no failure told";
    } catch (const std::exception& e) {
        // The message is the translated text followed by the exception's own, here the one the
        // fake client gives.
        EXPECT_EQ(FournisseurDocumentLoader::openErrorMessage(e), T("document_open_error") + ": scripted failure");
    }
}
