// The contracts' signed copies: the pick, the stored object's path and address, and its removal,
// each held to the contracts' right.
#include "hr/rh_contrat_document_service.h"
#include "hr_fixture.h"
#include "platform/file_storage.h"
#include "support/fake_file_picker.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A picker whose every pick fails.
class RcdFailingPicker : public FilePicker {
public:
    // The unreachable co_return is what makes this a coroutine. The exception is then kept in the
    // task and thrown where it is awaited, not at the call itself.
    QCoro::Task<std::vector<PickedFile>> pick(FilePick) override {
        throw std::runtime_error("no dialog");
        co_return {};
    }
};

// Two temporary folders keep the picked file and its stored copy apart, so a file found in the
// store was really put there. The service is built anew for each call over the same storage and
// picker, which hold what a test checks afterwards.
class RhContratDocumentTest : public HrFixture {
protected:
    // Takes a pointer so that a test can pass null for a device without storage.
    RhContratDocumentService service(platform::FileStorage* files) { return RhContratDocumentService(sources(), files, picker); }
    RhContratDocumentService service() { return service(&storage); }
    // A file of the device with these bytes, as the picker describes it.
    PickedFile local(const QString& name, const QByteArray& bytes = QByteArrayLiteral("%PDF-1.4 signed")) {
        // The file is really written because the upload reads it from its path. A name used twice
        // in a test overwrites the first file.
        const QString path = device.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        return FakeFilePicker::fileAt(path);
    }
    // Looks at the disk directly, so the check does not lean on the service under test.
    bool storedAt(const QString& path) { return QFile::exists(storage.localPath(path)); }

    // Members are built in this order: store must come before storage, which takes its path.
    QTemporaryDir device, store;
    platform::EmbeddedFileStorage storage{store.path(), QStringLiteral("http://files.test/")};
    FakeFilePicker picker;
};

}  // namespace

TEST_F(RhContratDocumentTest, OneSignedCopyIsPickedAmongThePdfAndPictureTypes) {
    picker.answerPath(local(QStringLiteral("scan.png")).path);
    const std::optional<PickedFile> picked = await(service().pickSignedContract());
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, QStringLiteral("scan.png"));
    // Only one pick has been made so far, so front() is the request of this call.
    ASSERT_EQ(picker.requests.size(), 1u);
    const FilePick& asked = picker.requests.front();
    EXPECT_FALSE(asked.several);
    EXPECT_EQ(asked.titleKey, QStringLiteral("signed_contract_pick"));
    ASSERT_EQ(asked.nameFilters.size(), 1);
    // The upper-case pattern is listed too, since a file dialog may match names by case.
    for (const char* pattern : {"*.pdf", "*.jpg", "*.jpeg", "*.png", "*.PDF"})
        EXPECT_TRUE(asked.nameFilters.front().contains(QString::fromLatin1(pattern))) << pattern;
    // As a substring this also rules out "*.docx".
    EXPECT_FALSE(asked.nameFilters.front().contains(QStringLiteral("*.doc")));

    // A cancelled pick and a failing picker end the same way for the caller: no file and no
    // exception.
    picker.answerCancel();
    EXPECT_FALSE(await(service().pickSignedContract()));
    RcdFailingPicker failing;
    EXPECT_FALSE(await(RhContratDocumentService(sources(), &storage, failing).pickSignedContract()));
}

TEST_F(RhContratDocumentTest, ACopyIsStoredUnderItsContractAtTheMillisecondWithItsNameReduced) {
    // The millisecond becomes the start of the stored name, so the clock is set to a known one.
    world.clock.setNow(QDateTime::fromMSecsSinceEpoch(1767225600123));
    // The first byte is not valid UTF-8, so reading the same 16 bytes back shows that the copy was
    // not passed through text.
    const QByteArray scan("\x89PNG signed scan", 16);
    const std::optional<QString> url = await(service().uploadSignedContract(QStringLiteral("abc"), local(QStringLiteral("scan.png"), scan)));
    ASSERT_TRUE(url);
    EXPECT_TRUE(storedAt(QStringLiteral("rh/contrats/abc/1767225600123_scan.png")));
    EXPECT_EQ(await(storage.readDownloadUrl(*url)), scan);
    EXPECT_EQ(await(storage.metadata(QStringLiteral("rh/contrats/abc/1767225600123_scan.png"))).contentType, QStringLiteral("image/png"));
    // The path is recovered from the address alone, which is how the removal tests find the object
    // behind an address.
    EXPECT_EQ(RhContratDocumentService::storagePathOf(*url), QStringLiteral("rh/contrats/abc/1767225600123_scan.png"));

    // A name of other characters keeps its place in the path, each such character a "_".
    EXPECT_EQ(RhContratDocumentService::storagePath(QStringLiteral("abc"), 7, QStringLiteral("Contrat signé (1)/x.PDF")),
              QStringLiteral("rh/contrats/abc/7_Contrat_sign___1__x.PDF"));
    // A later millisecond gives the second copy its own prefix. The upper-case extension must be
    // accepted as a PDF.
    world.clock.setNow(QDateTime::fromMSecsSinceEpoch(1767225600200));
    ASSERT_TRUE(await(service().uploadSignedContract(QStringLiteral("abc"), local(QStringLiteral("Contrat signé.PDF")))));
    EXPECT_TRUE(storedAt(QStringLiteral("rh/contrats/abc/1767225600200_Contrat_sign_.PDF")));
}

TEST_F(RhContratDocumentTest, WhatCannotBeStoredGivesNoAddress) {
    const PickedFile pdf = local(QStringLiteral("contrat.pdf"));
    // Each case below spoils one thing and keeps the rest valid, so the empty result has a single
    // cause. None of them throws.
    EXPECT_FALSE(await(service(nullptr).uploadSignedContract(QStringLiteral("abc"), pdf))) << "no storage";
    EXPECT_FALSE(await(service().uploadSignedContract(QString(), pdf))) << "no contract";
    EXPECT_FALSE(await(service().uploadSignedContract(QStringLiteral("abc"), local(QStringLiteral("contrat.docx"))))) << "another type";
    // The name and type are acceptable here; only the reading of the file can fail.
    EXPECT_FALSE(await(service().uploadSignedContract(QStringLiteral("abc"), PickedFile{device.filePath("gone.pdf"), "gone.pdf", 0})))
        << "an unreadable file";
    // Joined to the folder, this id would lead to rh/abc, outside rh/contrats.
    EXPECT_FALSE(await(service().uploadSignedContract(QStringLiteral("../abc"), pdf))) << "a contract id that leaves the folder";
    // Not even the top folder exists, so no refused upload left a part behind.
    EXPECT_FALSE(QDir(storage.localPath(QStringLiteral("rh"))).exists());
}

TEST_F(RhContratDocumentTest, RemovingDeletesOnlyTheFoldersOwnObjectAndNeverFails) {
    const QString url = *await(service().uploadSignedContract(QStringLiteral("abc"), local(QStringLiteral("scan.pdf"))));
    const QString path = *RhContratDocumentService::storagePathOf(url);
    // A real object of the same storage outside the contracts' folder: its address is valid, so
    // the folder is the only reason to leave it.
    await(storage.putBytes(QStringLiteral("employes/e1/photo.jpg"), "photo", "image/jpeg"));
    const QString photo = await(storage.downloadUrl(QStringLiteral("employes/e1/photo.jpg")));

    // An address outside the folder, or one leading out of it, names nothing to delete.
    for (const QString& other : {photo, QStringLiteral("http://files.test/x/rh/contrats/../../employes/e1/photo.jpg"),
                                 QStringLiteral("not an address")})
        await(service().deleteDocument(other));
    EXPECT_TRUE(storedAt(QStringLiteral("employes/e1/photo.jpg")));
    EXPECT_TRUE(storedAt(path));

    await(service().deleteDocument(url));
    EXPECT_FALSE(storedAt(path));
    await(service().deleteDocument(url));  // already gone: let be
}

TEST_F(RhContratDocumentTest, PuttingAndRemovingNeedTheContractsRight) {
    const PickedFile pdf = local(QStringLiteral("scan.pdf"));
    // Uploaded while the right is still held, so that the refused removal below has an existing
    // object to spare.
    const QString url = *await(service().uploadSignedContract(QStringLiteral("abc"), pdf));
    // Two neighbouring rights, reading contracts and editing employees, are granted on purpose:
    // neither may stand in for the contracts' right.
    grantOnly({UserAction::consulterContratsEmployes, UserAction::ajouterModifierEmployes});
    // A missing right is thrown, unlike the unusable inputs, which quietly give no address.
    // Callers have to handle both.
    EXPECT_EQ(refusalOf([&] { await(service().uploadSignedContract(QStringLiteral("abc"), pdf)); }),
              QStringLiteral("permission-denied permission_denied"));
    EXPECT_EQ(refusalOf([&] { await(service().deleteDocument(url)); }), QStringLiteral("permission-denied permission_denied"));
    EXPECT_TRUE(storedAt(*RhContratDocumentService::storagePathOf(url)));
    EXPECT_EQ(QDir(storage.localPath(QStringLiteral("rh/contrats/abc"))).entryList(QDir::Files).size(), 1);
}
