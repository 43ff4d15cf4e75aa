// The shared server's file storage over HTTP on loopback: a device's client puts and reads
// objects under the storage rules; downloads go by the object's token alone.
#include "backend/file_api.h"
#include "backend/storage_rules.h"
#include "backend_fixture.h"
#include "clock/clock.h"
#include "platform/http_client.h"
#include "platform/server_file_storage.h"
#include "raw_http_client.h"
#include "support/file_modes.h"

using namespace docdb;
using platform::ServerFileStorage;
using platform::StorageError;

namespace {

struct Download {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray nosniff;
};

}  // namespace

class FileApiTest : public BackendTest {
protected:
    void SetUp() override {
        files = std::make_shared<platform::EmbeddedFileStorage>(storageDir.path(), backend::kServerFilesBase);
        BackendTest::SetUp();
        ua = makeUser("a@dorvik.test", "secret-a", "A");
        ub = makeUser("b@dorvik.test", "secret-b", "B");
        seed("boutiques/sa", Map{{"nom", "Boutique A"}, {"entreprise", Map{{"id", "A"}}}});
        seed("boutiques/sb", Map{{"nom", "Boutique B"}, {"entreprise", Map{{"id", "B"}}}});
        seed("produits/pa", Map{{"nom", "P A"}, {"categorie", Map{{"boutique", Map{{"id", "sa"}}}}}});
        seed("produits/pb", Map{{"nom", "P B"}, {"categorie", Map{{"boutique", Map{{"id", "sb"}}}}}});
        seed("categories/ca", Map{{"nom", "C A"}, {"boutique", Map{{"id", "sa"}}}});
        deviceA = device(server->tokenIssuer()->sign(ua));
        deviceB = device(server->tokenIssuer()->sign(ub));
    }

    void seed(const QString& path, const Map& data) { await(Database(db).doc(path).set(data)); }
    quint16 port() const { return quint16(QUrl(server->apiBaseUrl()).port()); }
    std::unique_ptr<ServerFileStorage> device(const QString& token) {
        auto idToken = [token]() -> QCoro::Task<QString> { co_return token; };
        return std::make_unique<ServerFileStorage>(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port())), idToken, http);
    }
    Download fetch(const QString& url) {
        platform::HttpRequest r;
        r.url = QUrl(url);
        const platform::HttpResponse got = await(http.send(r));
        return {got.status, got.body, got.header("content-type"), got.header("x-content-type-options")};
    }

    QTemporaryDir storageDir;
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
    platform::AuthUser ua, ub;
    std::unique_ptr<ServerFileStorage> deviceA, deviceB;
};

TEST_F(FileApiTest, ADevicePutsDescribesAndDownloadsByTheObjectsTokenOnly) {
    const QByteArray picture("\xff\xd8 a picture", 11);
    await(deviceA->putBytes("images/produits/pa.jpg", picture, "image/jpeg", {{"prise", "caisse 1"}}));
    const platform::StorageMetadata meta = await(deviceA->metadata("images/produits/pa.jpg"));
    EXPECT_EQ(meta.contentType, "image/jpeg");
    EXPECT_EQ(meta.size, picture.size());
    EXPECT_EQ(meta.custom, (platform::StorageCustomMetadata{{"prise", "caisse 1"}}));  // the owner is the server's

    const QString url = await(deviceA->downloadUrl("images/produits/pa.jpg"));
    EXPECT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:%1/files/images/produits/pa.jpg?token=").arg(port())))
        << url.toStdString();
    const Download got = fetch(url);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, picture);
    EXPECT_EQ(got.contentType, "image/jpeg");
    EXPECT_EQ(got.nosniff, "nosniff");

    const QString base = url.section('?', 0, 0);
    const QString token = url.section('=', 1);
    // One digit changed: a fixed prefix would be the real token whenever it starts with it.
    const QString otherToken = QString(token.front() == '0' ? '1' : '0') + token.mid(1);
    for (const QString& wrong : {base, base + "?token=", base + "?token=" + otherToken,
                                 QStringLiteral("http://127.0.0.1:%1/files/images/produits/pb.jpg?").arg(port()) + url.section('?', 1)})
        EXPECT_EQ(fetch(wrong).status, 404) << wrong.toStdString();

    // A new version gets a new token: the former address is gone.
    await(deviceA->putBytes("images/produits/pa.jpg", "second", "image/jpeg"));
    EXPECT_EQ(fetch(url).status, 404);
    EXPECT_EQ(fetch(await(deviceA->downloadUrl("images/produits/pa.jpg"))).body, "second");

    // Files sold as goods have no address, and are not served by a guessed one.
    QTemporaryDir dir;
    QFile local(dir.filePath("guide.pdf"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("%PDF guide");
    local.close();
    await(deviceA->putFile("digital/A/pa/guide.pdf", local.fileName(), "application/pdf"));
    EXPECT_EQ(await(deviceA->metadata("digital/A/pa/guide.pdf")).size, 10);
    EXPECT_EQ(storageCodeOf(deviceA->downloadUrl("digital/A/pa/guide.pdf")), "failed-precondition");
    EXPECT_EQ(fetch(QStringLiteral("http://127.0.0.1:%1/files/digital/A/pa/guide.pdf").arg(port())).status, 404);

    await(deviceA->remove("images/produits/pa.jpg"));
    EXPECT_EQ(storageCodeOf(deviceA->metadata("images/produits/pa.jpg")), "not-found");
    EXPECT_EQ(storageCodeOf(deviceA->remove("images/produits/pa.jpg")), "not-found");
}

// Each folder's rule walked with users of two enterprises: B can neither put, describe, address
// nor remove A's objects, and nothing of A's changes.
TEST_F(FileApiTest, EachFoldersRuleKeepsEnterprisesApart) {
    struct Case {
        const char* path;  // A's object
    };
    const std::vector<Case> cases = {{"images/produits/pa.jpg"}, {"images/produits/pa/vitrine_0.jpg"},
                                     {"images/categories/ca.jpg"}, {"digital/A/pa/x.zip"},
                                     // Its product has not reached the server yet: the first to put it keeps it.
                                     {"images/produits/nouveau.jpg"}, {"depenses/sa/d1.jpg"},
                                     {"fournisseurs/livraisons/sa/lf1/1_bon.pdf"}, {"employes/ea/1_photo.jpg"},
                                     {"rh/contrats/ca/1_scan.pdf"}, {"absences/ab1/1_certificat.pdf"},
                                     {"immobilier/biens/ba/1_facade.jpg"}, {"immobilier/contrats/la/bail.pdf"},
                                     {"site_web/sa/logo_1.png"}, {"site_web_entreprise/A/hero_1.jpg"}};
    ASSERT_EQ(backend::access::storageRules().size(), 12u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        await(deviceA->putBytes(c.path, "A's", "image/jpeg"));
        EXPECT_EQ(storageCodeOf(deviceB->putBytes(c.path, "B's", "image/jpeg")), "permission-denied");
        EXPECT_EQ(storageCodeOf(deviceB->metadata(c.path)), "permission-denied");
        EXPECT_EQ(storageCodeOf(deviceB->remove(c.path)), "permission-denied");
        if (!QString(c.path).startsWith("digital/")) EXPECT_EQ(storageCodeOf(deviceB->downloadUrl(c.path)), "permission-denied");
        EXPECT_EQ(await(deviceA->metadata(c.path)).size, 3);
    }
    // B's own product and enterprise folder are B's.
    await(deviceB->putBytes("images/produits/pb.jpg", "B's", "image/jpeg"));
    await(deviceB->putBytes("digital/B/pb/x.zip", "B's", "application/zip"));
    EXPECT_EQ(storageCodeOf(deviceA->putBytes("images/produits/pb.jpg", "A's", "image/jpeg")), "permission-denied");
    EXPECT_EQ(storageCodeOf(deviceA->putBytes("digital/B/x.zip", "A's", "application/zip")), "permission-denied");
    EXPECT_EQ(storageCodeOf(deviceA->putBytes("digital/A", "no product folder", "application/zip")), "permission-denied");
}

// A picture put before its product exists stays its uploader's: when another enterprise's
// product comes to bear its name, it is not shown as that product's picture, and that
// enterprise's own picture replaces it.
TEST_F(FileApiTest, APicturePutBeforeItsProductIsNeverAnotherEnterprisesPicture) {
    const QString path = QStringLiteral("images/produits/pnew.jpg");
    await(deviceA->putBytes(path, "A's", "image/jpeg"));
    const QString urlA = await(deviceA->downloadUrl(path));
    seed("produits/pnew", Map{{"nom", "P B"}, {"categorie", Map{{"boutique", Map{{"id", "sb"}}}}}});

    EXPECT_EQ(storageCodeOf(deviceB->metadata(path)), "permission-denied");
    EXPECT_EQ(storageCodeOf(deviceB->downloadUrl(path)), "permission-denied");
    EXPECT_EQ(storageCodeOf(deviceA->putBytes(path, "A's again", "image/jpeg")), "permission-denied");

    await(deviceB->putBytes(path, "B's", "image/jpeg"));
    EXPECT_EQ(fetch(urlA).status, 404);
    EXPECT_EQ(fetch(await(deviceB->downloadUrl(path))).body, "B's");
    EXPECT_EQ(storageCodeOf(deviceA->metadata(path)), "permission-denied");
}

// The store's folders and files are the server's user's alone, whatever the umask.
TEST_F(FileApiTest, StoredObjectsAreOwnerOnly) {
    const ScopedUmask desktopUmask(022);
    await(deviceA->putBytes("images/produits/pa.jpg", "A's", "image/jpeg"));
    await(deviceA->putBytes("images/produits/pa.jpg", "A's second", "image/jpeg"));
    const QDir root(storageDir.path());
    for (const char* folder : {"objects", "objects/images", "objects/images/produits", "meta/images/produits"})
        EXPECT_EQ(fileModeOf(root.filePath(folder)), 0700) << folder;
    for (const char* file : {"objects/images/produits/pa.jpg", "meta/images/produits/pa.jpg.json"})
        EXPECT_EQ(fileModeOf(root.filePath(file)), 0600) << file;
    EXPECT_EQ(QDir(root.filePath("objects/images/produits")).entryList(QDir::Files), QStringList{"pa.jpg"});
}

TEST_F(FileApiTest, BadPathsTokensAndBodiesAreRefusedAndChangeNothing) {
    for (const char* bad : {"../x.jpg", "/images/produits/pa.jpg", "images/produits/../../x", "images//produits/pa.jpg",
                            "images/produits/pa.jpg/", "autres/pa.jpg", "images/produits/p a.jpg", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(storageCodeOf(deviceA->putBytes(bad, "x", "image/jpeg")), "invalid-argument");
        EXPECT_EQ(storageCodeOf(deviceA->metadata(bad)), "invalid-argument");
    }
    EXPECT_EQ(storageCodeOf(deviceA->putBytes("images/produits/pa.jpg", "x", "text/html\r\nSet-Cookie: a=b")), "invalid-argument");
    EXPECT_EQ(storageCodeOf(device("")->putBytes("images/produits/pa.jpg", "x", "image/jpeg")), "unauthenticated");
    EXPECT_EQ(storageCodeOf(device("forged.token.value")->putBytes("images/produits/pa.jpg", "x", "image/jpeg")), "unauthenticated");
    EXPECT_EQ(storageCodeOf(deviceA->metadata("images/produits/pa.jpg")), "not-found");
    EXPECT_TRUE(QDir(storageDir.filePath("objects")).isEmpty());

    // An oversize upload is refused on its declared length, before its body is sent.
    ::RawHttpClient c(port());
    c.send("POST /db/files/put HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           server->tokenIssuer()->sign(ua).toLatin1() + "\r\nContent-Length: " + QByteArray::number(backend::kMaxFileBytes + 70 * 1024) +
           "\r\n\r\n");
    EXPECT_EQ(c.status(), 413);
    EXPECT_EQ(storageCodeOf(deviceA->putBytes("images/produits/pa.jpg", QByteArray(backend::kMaxFileBytes + 70 * 1024, 'x'), "image/jpeg")),
              "invalid-argument");
}

// The stated cap is the file's, not only the request's (whose cap leaves room for the rest of
// the body): 20 MiB is taken, one byte more is refused and keeps what was there.
TEST_F(FileApiTest, AFileOfTheCapIsTakenAndOneByteMoreIsRefused) {
    const QString path = QStringLiteral("images/produits/pa.jpg");
    await(deviceA->putBytes(path, QByteArray(backend::kMaxFileBytes, 'x'), "image/jpeg"));
    EXPECT_EQ(await(deviceA->metadata(path)).size, backend::kMaxFileBytes);
    EXPECT_EQ(storageCodeOf(deviceA->putBytes(path, QByteArray(backend::kMaxFileBytes + 1, 'y'), "image/jpeg")), "invalid-argument");
    EXPECT_EQ(await(deviceA->metadata(path)).size, backend::kMaxFileBytes);
}

// The storefront's pictures are put by who manages the storefront: a cashier of the shop is
// refused, as is another enterprise, in the shop's folder and the enterprise's; the address
// handed back still opens the picture by its own token alone.
TEST_F(FileApiTest, StorefrontPicturesArePutByTheStorefrontsManagers) {
    const Array rights{Value("gererSiteVitrine"), Value("consulterSiteVitrine")};
    seed("roles/webmestre", Map{{"nom", "Webmestre"}, {"permissions", rights}, {"entreprise", Map{{"id", "A"}}}});
    const platform::AuthUser manager =
        makeUser("web@dorvik.test", "secret-w", "A", Map{{"code", "2222"}, {"role", "Webmestre"}, {"status", true}});
    const platform::AuthUser cashier = makeUser("caisse@dorvik.test", "secret-c", "A",
                                                Map{{"code", "3333"}, {"role", "Caissier"}, {"status", true}, {"boutique", Map{{"id", "sa"}}}});
    const auto deviceM = device(server->tokenIssuer()->sign(manager));
    const auto deviceC = device(server->tokenIssuer()->sign(cashier));
    for (const QString& path : {QStringLiteral("site_web/sa/banner1_1700000000000.jpg"), QStringLiteral("site_web_entreprise/A/logo_1700000000000.png")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(storageCodeOf(deviceC->putBytes(path, "cashier's", "image/jpeg")), "permission-denied");
        EXPECT_EQ(storageCodeOf(deviceB->putBytes(path, "B's", "image/jpeg")), "permission-denied");
        EXPECT_EQ(storageCodeOf(deviceA->metadata(path)), "not-found");
        await(deviceM->putBytes(path, "manager's", "image/jpeg"));
        const QString url = await(deviceM->downloadUrl(path));
        EXPECT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:%1/files/").arg(port()) + path + "?token=")) << url.toStdString();
        EXPECT_EQ(fetch(url).body, "manager's");
        EXPECT_EQ(fetch(url.section('?', 0, 0)).status, 404);
        EXPECT_EQ(storageCodeOf(deviceC->remove(path)), "permission-denied");
        EXPECT_EQ(await(deviceA->metadata(path)).size, 9);
    }
    // Another enterprise's shop and enterprise folders are not the manager's.
    EXPECT_EQ(storageCodeOf(deviceM->putBytes("site_web/sb/logo_1.png", "x", "image/png")), "permission-denied");
    EXPECT_EQ(storageCodeOf(deviceM->putBytes("site_web_entreprise/B/logo_1.png", "x", "image/png")), "permission-denied");
}
