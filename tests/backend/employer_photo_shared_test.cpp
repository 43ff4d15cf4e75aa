// An employee's photos on the shared server: under "employes/<id>/", its enterprise's for
// reading and only its editors' for putting and removing, on both engines.
#include "app_indexes/application_indexes.h"
#include "backend/file_api.h"
#include "document_api_fixture.h"
#include "clock/clock.h"
#include "platform/http_client.h"
#include "platform/server_file_storage.h"

using namespace docdb;
using namespace docapi;
using platform::ServerFileStorage;

namespace {

// Enterprise A's employee "ea", an editor of employees and a reader of them; B's owner.
class EmployerPhotoSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        files = std::make_shared<platform::EmbeddedFileStorage>(storageDir.path(), backend::kServerFilesBase);
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        const auto role = [&](const char* id, Array permissions) {
            seed(QStringLiteral("roles/") + id,
                 Map{{"nom", id}, {"permissions", permissions}, {"entreprise", entrepriseOf("A")}, {"is_system", false}});
        };
        role("RhEditeur", names({"consulterLesEmployes", "ajouterModifierEmployes"}));
        role("RhLecture", names({"consulterLesEmployes"}));
        const auto user = [&](const char* email, const char* code, const char* r) {
            return makeUser(email, "secret", "A", Map{{"code", code}, {"role", r}, {"status", true}, {"boutique", shopOf("sa")}});
        };
        editor = user("editor@dorvik.test", "2001", "RhEditeur");
        reader = user("reader@dorvik.test", "2004", "RhLecture");
        seed("employes/ea", Map{{"nom", "Ali Camara"},
                                {"status", "actif"},
                                {"boutique", Map{{"id", "sa"}, {"entreprise", entrepriseOf("A")}}},
                                {"entreprise", entrepriseOf("A")}});
    }
    std::unique_ptr<ServerFileStorage> device(const QString& token) {
        auto idToken = [token]() -> QCoro::Task<QString> { co_return token; };
        return std::make_unique<ServerFileStorage>(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())), idToken, http);
    }

    platform::AuthUser editor, reader;
    QTemporaryDir storageDir;
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
};

}  // namespace

TEST_P(EmployerPhotoSharedTest, APhotoLiesUnderItsEmployeeAndOnlyItsEditorsChangeIt) {
    const QString path = QStringLiteral("employes/ea/1767225600000_ali.jpg");
    const QByteArray photo("\xff\xd8 photo", 8);
    const auto owner = device(tokenA);
    const auto edits = device(tokenFor(editor));
    const auto reads = device(tokenFor(reader));
    const auto other = device(tokenB);

    await(edits->putBytes(path, photo, "image/jpeg"));
    EXPECT_EQ(await(reads->metadata(path)).size, photo.size()) << "a reader of the employees sees the photo";
    // Neither another enterprise nor a user without the right puts or removes it.
    for (ServerFileStorage* refused : {other.get(), reads.get()}) {
        EXPECT_EQ(storageCodeOf(refused->putBytes(path, "theirs", "image/jpeg")), "permission-denied");
        EXPECT_EQ(storageCodeOf(refused->putBytes("employes/ea/2_new.jpg", "theirs", "image/jpeg")), "permission-denied");
        EXPECT_EQ(storageCodeOf(refused->remove(path)), "permission-denied");
    }
    EXPECT_EQ(storageCodeOf(other->metadata(path)), "permission-denied");
    EXPECT_EQ(storageCodeOf(other->downloadUrl(path)), "permission-denied");
    EXPECT_EQ(await(owner->metadata(path)).size, photo.size()) << "left as the editor put it";
    platform::HttpRequest download;
    download.url = QUrl(await(owner->downloadUrl(path)));
    EXPECT_EQ(await(http.send(download)).body, photo);

    // Another enterprise's photo for a document of its own is refused once that document is A's.
    EXPECT_EQ(storageCodeOf(other->putBytes("employes/ea.jpg", "theirs", "image/jpeg")), "permission-denied");
    // The owner holds every right: he replaces and removes it.
    await(owner->putBytes(path, "again", "image/jpeg"));
    await(edits->remove(path));
    EXPECT_EQ(storageCodeOf(owner->metadata(path)), "not-found");
}

INSTANTIATE_TEST_SUITE_P(Engines, EmployerPhotoSharedTest, ::testing::ValuesIn(testEngines()), engineName);
