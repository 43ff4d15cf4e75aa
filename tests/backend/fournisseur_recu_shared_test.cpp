// A supplier delivery's receipts on the shared server, on both engines: held to the shop named
// by the folder, for its enterprise's devices only.
#include "backend/file_api.h"
#include "clock/clock.h"
#include "document_api_fixture.h"
#include "platform/http_client.h"
#include "platform/server_file_storage.h"
#include "suppliers/fournisseur_document_loader.h"
#include "suppliers/fournisseur_document_service.h"

#include <QFile>
#include <QTemporaryDir>

using namespace docapi;
using platform::ServerFileStorage;

namespace {

class FournisseurRecuSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        // The storage is in place before the base set-up runs, so that set-up already finds
        // `files` filled.
        files = std::make_shared<platform::EmbeddedFileStorage>(storageDir.path(), backend::kServerFilesBase);
        DocumentApiTest::SetUp();
    }
    // Two devices differ by their token alone: the address and the HTTP client are the same. The
    // closure keeps its own copy of the token, so it does not hang on the caller's string.
    std::unique_ptr<ServerFileStorage> device(const QString& token) {
        auto idToken = [token]() -> QCoro::Task<QString> { co_return token; };
        return std::make_unique<ServerFileStorage>(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())), idToken, http);
    }
    // The local file is closed, and so flushed, when `f` goes out of scope on return; the caller
    // can then read the full content at `path`. A name used twice overwrites the first file.
    PickedFile picked(const QString& name, const QByteArray& bytes) {
        const QString path = pickedDir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return PickedFile{path, name, bytes.size()};
    }

    QTemporaryDir storageDir;
    QTemporaryDir pickedDir;
    // Declared before `http`, which is built from it and must be destroyed first.
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
};

}  // namespace

TEST_P(FournisseurRecuSharedTest, AShopsTillStoresAndReadsAReceiptAndAnotherEnterpriseIsRefused) {
    const auto a = device(tokenA);
    const auto b = device(tokenB);
    const FournisseurDocumentService tillA(*a, httpClock);
    const QByteArray devis("%PDF-1.4 devis de Sow Import");
    const std::optional<QString> url = await(tillA.uploadRecu("sa", picked("devis.pdf", devis), "lf1"));
    ASSERT_TRUE(url) << "stored by a till of the shop";
    const FournisseurDocumentLoader viewerA(a.get(), http);
    EXPECT_EQ(await(viewerA.loadBytes(std::nullopt, *url)), devis) << "and read back through its address";

    // The upload gave back an address, not a storage path, so a second copy is put at a known one,
    // whose folders are the shop `sa` and then the delivery `lf1`.
    const QString path = QStringLiteral("fournisseurs/livraisons/sa/lf1/1_devis.pdf");
    await(a->putBytes(path, devis, "application/pdf"));
    EXPECT_EQ(await(a->metadata(path)).contentType, "application/pdf");

    // Another enterprise's device neither writes under the shop nor reads or names its receipts.
    const FournisseurDocumentService tillB(*b, httpClock);
    // The service turns the refusal into an empty result; the direct storage calls below give the
    // error code itself.
    EXPECT_EQ(await(tillB.uploadRecu("sa", picked("autre.pdf", "B's"), "lf1")), std::nullopt);
    EXPECT_EQ(storageCodeOf(b->putBytes("fournisseurs/livraisons/sa/lf1/2_autre.pdf", "B's", "application/pdf")), "permission-denied");
    EXPECT_EQ(storageCodeOf(b->putBytes(path, "B's", "application/pdf")), "permission-denied");
    EXPECT_EQ(storageCodeOf(b->metadata(path)), "permission-denied");
    EXPECT_EQ(storageCodeOf(b->downloadUrl(path)), "permission-denied");
    // Still 28 bytes: one of B's 3-byte writes would have shown here.
    EXPECT_EQ(await(a->metadata(path)).size, devis.size());
    // A receipt lies in a shop's folder, and B's shop is its own.
    for (const char* nowhere : {"fournisseurs/livraisons/sx/lf1/1_a.pdf", "fournisseurs/livraisons/1_a.pdf"}) {
        SCOPED_TRACE(nowhere);
        EXPECT_EQ(storageCodeOf(a->putBytes(nowhere, devis, "application/pdf")), "permission-denied");
    }
    const FournisseurDocumentService ownB(*b, httpClock);
    // B's token does work in its own shop, so the refusals above come from the folder and not from
    // the token.
    EXPECT_TRUE(await(ownB.uploadRecu("sb", picked("sien.pdf", "B's own"), "lf9")));
}

INSTANTIATE_TEST_SUITE_P(Engines, FournisseurRecuSharedTest, ::testing::ValuesIn(testEngines()), engineName);
