/*
 * Drives the embedded file storage over a temporary folder: objects are put, read back, replaced
 * and removed, and each refusal is compared by its error code. The fixture reads stored bytes
 * directly from disk through localPath, apart from the storage's own reading calls. Download
 * addresses are tied to the object's current content, as a token obtained before an overwrite
 * stops working after it. Objects under digital/ can be stored but neither get an address nor are
 * read through one.
 */
#include "platform/file_storage.h"

#include "support/test_util.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::EmbeddedFileStorage;
using platform::StorageError;

namespace {
// The directory is declared before the storage, because the storage's initializer uses its path
// and members are built in order of declaration. It also outlives the storage on the way down.
class FileStorageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    EmbeddedFileStorage storage{dir.path(), QStringLiteral("dorvik-storage://local/")};

    QByteArray stored(const QString& path) {
        QFile f(storage.localPath(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs the task to its end and drops its value, keeping only the error code. Success gives "no
    // error", which matches no expected code, so a call that wrongly succeeds fails the
    // comparison. Errors of other types pass through.
    template <typename T>
    QString codeOf(QCoro::Task<T>&& task) {
        try {
            await(std::move(task));
        } catch (const StorageError& e) {
            return e.code();
        }
        return QStringLiteral("no error");
    }
};
}  // namespace

TEST_F(FileStorageTest, PutOverwriteMetadataAndDelete) {
    const QString path = QStringLiteral("images/produits/p1.jpg");
    await(storage.putBytes(path, "first", QStringLiteral("image/jpeg"), {{QStringLiteral("produit_id"), QStringLiteral("p1")}}));
    EXPECT_EQ(stored(path), QByteArray("first"));
    const QString firstUrl = await(storage.downloadUrl(path));

    // Passes no custom values, so the produit_id of the first put must vanish: an overwrite does
    // not merge metadata.
    await(storage.putBytes(path, "second!", QStringLiteral("image/png")));
    EXPECT_EQ(stored(path), QByteArray("second!"));
    const platform::StorageMetadata meta = await(storage.metadata(path));
    EXPECT_EQ(meta.contentType, QStringLiteral("image/png"));
    EXPECT_EQ(meta.size, 7);
    EXPECT_TRUE(meta.custom.empty());  // replaced whole
    // The same path gets a new address after the overwrite, because its token was renewed.
    EXPECT_NE(await(storage.downloadUrl(path)), firstUrl);
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/objects/images/produits")).entryList(QDir::Files),
              QStringList{QStringLiteral("p1.jpg")});  // nothing left aside

    await(storage.remove(path));
    EXPECT_FALSE(QFile::exists(storage.localPath(path)));
    EXPECT_EQ(codeOf(storage.metadata(path)), QStringLiteral("not-found"));
    // Removing an absent object is an error, not a silent success, so a caller that may remove
    // twice has to handle not-found.
    EXPECT_EQ(codeOf(storage.remove(path)), QStringLiteral("not-found"));
}

TEST_F(FileStorageTest, PutOfALocalFileKeepsItsMetadata) {
    QFile src(dir.filePath(QStringLiteral("picked.bin")));
    ASSERT_TRUE(src.open(QIODevice::WriteOnly));
    src.write("bytes");
    // Closing writes out the buffered bytes; putFile opens the source by name and could otherwise
    // find it empty.
    src.close();
    await(storage.putFile(QStringLiteral("digital/e1/p1/a.pdf"), src.fileName(), QStringLiteral("application/pdf"),
                          {{QStringLiteral("display_name"), QStringLiteral("Guide")}}));
    const auto meta = await(storage.metadata(QStringLiteral("digital/e1/p1/a.pdf")));
    EXPECT_EQ(meta.custom.at(QStringLiteral("display_name")), QStringLiteral("Guide"));
    EXPECT_EQ(codeOf(storage.putFile(QStringLiteral("x.bin"), dir.filePath(QStringLiteral("none")), QString())),
              QStringLiteral("not-found"));
}

TEST_F(FileStorageTest, DownloadUrlCarriesATokenAndNeverForSoldGoods) {
    await(storage.putBytes(QStringLiteral("images/categories/c1.jpg"), "x", QStringLiteral("image/jpeg")));
    const QString url = await(storage.downloadUrl(QStringLiteral("images/categories/c1.jpg")));
    EXPECT_TRUE(url.startsWith(QStringLiteral("dorvik-storage://local/images/categories/c1.jpg?token=")));
    // The text "?token=" is 7 characters long, so taking its position and 7 from the size leaves
    // the length of the token, which must be at least 32.
    EXPECT_GE(url.size() - url.indexOf(QStringLiteral("?token=")) - 7, 32);

    await(storage.putBytes(QStringLiteral("digital/e1/p1/key.zip"), "x", QStringLiteral("application/zip")));
    // The object exists, so the refusal comes from its place under digital/ and differs from the
    // not-found of an absent path.
    EXPECT_EQ(codeOf(storage.downloadUrl(QStringLiteral("digital/e1/p1/key.zip"))), QStringLiteral("failed-precondition"));
    EXPECT_EQ(codeOf(storage.downloadUrl(QStringLiteral("images/absent.jpg"))), QStringLiteral("not-found"));
}

TEST_F(FileStorageTest, PathsOutsideTheStorageAreRefused) {
    // Beside paths that climb out or start at the root, the list holds ones that would give one
    // object a second spelling, such as a//b and a/./b, and characters outside the accepted set,
    // such as a space or é.
    const QString refused[] = {QStringLiteral("../x"),      QStringLiteral("/etc/x"),  QStringLiteral("a/../../b"),
                               QStringLiteral("a\\b"),      QStringLiteral(""),        QStringLiteral("a//b"),
                               QStringLiteral("a/./b"),     QStringLiteral("a/b/"),    QStringLiteral("a b.jpg"),
                               QStringLiteral("é.jpg")};
    for (const QString& path : refused) {
        EXPECT_FALSE(platform::isValidStoragePath(path)) << path.toStdString();
        // The storage must refuse by itself, not rely on callers having asked isValidStoragePath
        // first.
        EXPECT_EQ(codeOf(storage.putBytes(path, "x", QString())), QStringLiteral("invalid-argument")) << path.toStdString();
    }
    EXPECT_TRUE(platform::isValidStoragePath(QStringLiteral("images/produits/p1/vitrine_0.jpg")));
    // Objects lie under the objects folder, so "../x" followed literally would have made x right
    // here, beside that folder.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/x")));
}

TEST(FileStorageErrors, TellsAStorageErrorFromOthers) {
    EXPECT_TRUE(platform::isStorageError(std::make_exception_ptr(StorageError(QStringLiteral("not-found"), {}))));
    // The code text is the same as above, so the answer rests on the type of the error and not on
    // its code. An empty exception pointer counts as no storage error.
    EXPECT_FALSE(platform::isStorageError(std::make_exception_ptr(dorvik::Error(QStringLiteral("not-found"), {}))));
    EXPECT_FALSE(platform::isStorageError(std::exception_ptr()));
}

TEST_F(FileStorageTest, ItsOwnAddressesAreReadWithTheirCurrentTokenOnly) {
    const QString path = QStringLiteral("images/produits/p1.jpg");
    await(storage.putBytes(path, "first", QStringLiteral("image/jpeg")));
    const QString firstUrl = await(storage.downloadUrl(path));
    EXPECT_TRUE(storage.ownsUrl(firstUrl));
    EXPECT_FALSE(storage.ownsUrl(QStringLiteral("https://cdn.example/p1.jpg")));
    EXPECT_EQ(await(storage.readDownloadUrl(firstUrl)), QByteArray("first"));
    // Retires the token inside firstUrl, which the first case of the table below then presents.
    await(storage.putBytes(path, "second", QStringLiteral("image/jpeg")));
    EXPECT_EQ(await(storage.readDownloadUrl(await(storage.downloadUrl(path)))), QByteArray("second"));

    // The object is really stored, so the not-found for sold goods below is a refusal and not mere
    // absence.
    await(storage.putBytes(QStringLiteral("digital/e1/p1/k.pdf"), "goods", QStringLiteral("application/pdf")));
    const QString base = QStringLiteral("dorvik-storage://local/");
    struct Case {
        const char* name;
        QString url;
        QString code;
    } cases[] = {
        {"a former token", firstUrl, "not-found"},
        {"no token", base + path, "not-found"},
        {"sold goods", base + QStringLiteral("digital/e1/p1/k.pdf?token=x"), "not-found"},
        {"out of the folder", base + QStringLiteral("../meta/x?token=x"), "not-found"},
        {"another address", QStringLiteral("https://cdn.example/p1.jpg"), "invalid-argument"},
    };
    for (const Case& c : cases) EXPECT_EQ(codeOf(storage.readDownloadUrl(c.url)), c.code) << c.name;
}
