// The sheet of a contract without its widgets: filing the signed copy makes the contract the
// employee's active one, removing it first makes the contract pending then deletes the file,
// and opening reads our storage, fetches only web addresses and hands nothing else over.
#include "contrat_signed_copies_fake.h"
#include "employer_fixture.h"
#include "foundation/app_translations.h"
#include "hr/contrat_detail_sheet_state.h"
#include "hr/contrat_employer_service.h"
#include "hr/employer_service.h"
#include "platform/file_storage.h"
#include "support/recording_print_service.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using docdb::Map;
using docdb::Value;
using CdsKind = ContratDetailSheetState::Outcome::Kind;

namespace {
// Runs the sheet's state against the test store, with the signed copies faked and the print
// service recording what it is asked to open. Each test builds a sheet from a contract read at a
// chosen moment, acts on it, then rereads the contract from the store, since the sheet does not
// refresh its own copy.
class ContratDetailSheetStateTest : public EmployerFixture {
protected:
    void SetUp() override {
        printer = std::make_shared<RecordingPrintService>();
        pdf::setPrintService(printer);
        DorvikPrinting::setDocumentsFolder(tmp.path());
    }
    // The print service and the documents folder are set through static functions and outlive the
    // test object. Without this reset, later tests would use a folder that is deleted with this
    // fixture.
    void TearDown() override {
        pdf::setPrintService(nullptr);
        DorvikPrinting::setDocumentsFolder({});
    }
    // The fetch function is copied in when the sheet is built. Assigning it afterwards has no
    // effect on an existing sheet.
    ContratsEmployesPageSources pageSources() {
        ContratsEmployesPageSources s{sources(), TestWorld::kv(), &files, &copies};
        s.fetch = fetch;
        return s;
    }
    Employer hire(const QString& nom) {
        const docdb::DocumentReference ref = await(employers.create(shop(), Map{{"nom", nom}}));
        return *await(employers.find(ref.id()));
    }
    // Takes the first contract found, with no sorting, so it fits an employee who has just been
    // hired and has a single contract. Once an amendment exists, contracts are reread by id
    // instead.
    ContratEmployer contractOf(const Employer& e) {
        const docdb::QuerySnapshot snap = await(world.db().collection("contrats_employes").where("employer_id", docdb::Filter::Op::Eq, e.id).get());
        return ContratEmployer::fromJson(snap.docs().front().id(), snap.docs().front().data());
    }
    ContratEmployer reread(const ContratEmployer& c) { return ContratEmployer::fromJson(c.id, stored("contrats_employes/" + c.id)); }
    std::unique_ptr<ContratDetailSheetState> sheet(const ContratEmployer& c) {
        return std::make_unique<ContratDetailSheetState>(pageSources(), shop(), c);
    }

    QTemporaryDir tmp;
    QTemporaryDir filesDir;
    // Built from filesDir's path, so it must stay declared after it: members are initialized in
    // declaration order. Addresses that begin with this base are the ones the sheet treats as our
    // own storage.
    platform::EmbeddedFileStorage files{filesDir.path(), QStringLiteral("http://files.test/")};
    ContratSignedCopiesFake copies;
    // Empty until a test assigns it, which is how the case of a sheet unable to fetch is produced.
    std::function<QCoro::Task<QByteArray>(QUrl)> fetch;
    std::shared_ptr<RecordingPrintService> printer;
    EmployerService employers{sources()};
    ContratEmployerService contrats{sources()};
};
}  // namespace

TEST_F(ContratDetailSheetStateTest, FilingACopyMakesThisContractTheActiveOne) {
    const Employer ali = hire("Ali Camara");
    const ContratEmployer first = contractOf(ali);
    // Makes the first contract active with a signed copy, so that there is something for the
    // second one to supersede.
    await(contrats.activateWithSignedDocument(first.id, "https://files.test/old.pdf", ali.id));
    const docdb::DocumentReference amendment = await(contrats.createAvenant(Map{{"type_contrat", "CDI"}}, ali, false));
    const ContratEmployer second = ContratEmployer::fromJson(amendment.id(), stored("contrats_employes/" + amendment.id()));

    auto s = sheet(second);
    EXPECT_FALSE(s->hasSignedCopy());
    // One call covers picking the file, sending it and activating the contract; the address that
    // comes back from the upload becomes the sheet's document.
    const ContratDetailSheetState::Outcome done = await(s->upload());
    EXPECT_EQ(done.kind, CdsKind::done);
    EXPECT_EQ(done.message, AppTranslations::tr(QStringLiteral("signed_contract_uploaded_active")));
    EXPECT_EQ(copies.uploads, QStringList{second.id + "/scan.png"});
    EXPECT_EQ(s->documentUrl(), "https://files.test/rh/contrats/scan.png");
    EXPECT_FALSE(s->uploading());
    EXPECT_TRUE(reread(second).actif);
    EXPECT_FALSE(reread(first).actif);
    EXPECT_EQ(reread(first).documentUrl, "https://files.test/old.pdf") << "the superseded copy stays";
    EXPECT_FALSE(s->contrat().actif) << "the sheet keeps the contract as it opened";
}

// Goes through the ways an upload can stop. A cancelled pick is "nothing" and sends no file, a
// failed upload is "failed", and in both failures the uploading flag must come down again or the
// sheet would stay busy.
TEST_F(ContratDetailSheetStateTest, NoPickNoAddressOrNoRightLeaveTheContractAsItWas) {
    const ContratEmployer c = contractOf(hire("Ali Camara"));
    auto s = sheet(c);
    copies.picked.reset();
    EXPECT_EQ(await(s->upload()).kind, CdsKind::nothing);
    EXPECT_TRUE(copies.uploads.isEmpty());

    copies.picked = PickedFile{"/tmp/scan.pdf", "scan.pdf", 3};
    // The upload completes but yields no address. Activating the contract without one would leave
    // it active with no copy to show.
    copies.address.reset();
    const ContratDetailSheetState::Outcome failed = await(s->upload());
    EXPECT_EQ(failed.kind, CdsKind::failed);
    EXPECT_EQ(failed.message, AppTranslations::tr(QStringLiteral("signed_contract_upload_failed")));
    EXPECT_FALSE(s->uploading());
    EXPECT_FALSE(reread(c).actif);

    // An exception in the upload must end as the same "failed" outcome and not escape from the
    // task.
    copies.throwOnUpload = true;
    EXPECT_EQ(await(s->upload()).kind, CdsKind::failed);
    EXPECT_FALSE(s->uploading());

    grantOnly({UserAction::consulterContratsEmployes});
    // The fake is made to work again, so the missing right is the one thing left that can stop the
    // upload.
    copies.throwOnUpload = false;
    copies.address = QStringLiteral("https://files.test/x.pdf");
    const int picks = copies.picks;
    EXPECT_FALSE(s->canFile());
    EXPECT_EQ(await(s->upload()).kind, CdsKind::nothing);
    EXPECT_EQ(copies.picks, picks) << "no picker for a user who cannot file";
}

TEST_F(ContratDetailSheetStateTest, RemovingMakesTheContractPendingBeforeTheFileIsDeleted) {
    const Employer ali = hire("Ali Camara");
    const ContratEmployer c = contractOf(ali);
    await(contrats.activateWithSignedDocument(c.id, "https://files.test/signed.pdf", ali.id));
    // The contract is reread because c was loaded before the activation and has no document
    // address.
    auto s = sheet(reread(c));
    ASSERT_TRUE(s->hasSignedCopy());
    bool pendingFirst = false;
    // Runs at the moment the fake is asked to delete the file, and looks at the stored contract
    // right then. The flag starts as false, so the test also fails if the deletion is never
    // requested.
    copies.onRemove = [&] { pendingFirst = !reread(c).actif && !reread(c).documentUrl; };
    EXPECT_EQ(await(s->removeSignedCopy()).kind, CdsKind::done);
    EXPECT_EQ(copies.removed, QStringList{"https://files.test/signed.pdf"});
    EXPECT_TRUE(pendingFirst) << "the file goes once the contract no longer points at it";
    EXPECT_FALSE(s->hasSignedCopy());
    waitFor([&] { return !reread(c).actif; }, "the contract pending");

    // A user who cannot manage contracts removes nothing.
    await(contrats.activateWithSignedDocument(c.id, "https://files.test/again.pdf", ali.id));
    // A new sheet, since the first one no longer has a signed copy and could not show that it is
    // the right that is missing.
    auto again = sheet(reread(c));
    grantOnly({UserAction::consulterContratsEmployes});
    EXPECT_EQ(await(again->removeSignedCopy()).kind, CdsKind::nothing);
    EXPECT_EQ(copies.removed.size(), 1);
    EXPECT_TRUE(reread(c).actif);
}

TEST_F(ContratDetailSheetStateTest, OpeningReadsOurStorageFetchesWebAddressesOnlyAndHandsNothingElseOver) {
    const ContratEmployer base = contractOf(hire("Ali Camara"));
    await(files.putBytes("rh/contrats/" + base.id + "/17_scan.png", QByteArray("PNGDATA"), "image/png"));
    const QString ours = await(files.downloadUrl("rh/contrats/" + base.id + "/17_scan.png"));
    // Changes the address in memory only and builds a new sheet for each call, so a fetch function
    // assigned later is picked up. The temporary sheet lives until the end of the full expression,
    // which is after await has finished with it.
    const auto opening = [&](const QString& url) {
        ContratEmployer c = base;
        c.documentUrl = url;
        return await(sheet(c)->openSignedCopy());
    };

    ASSERT_EQ(opening(ours).kind, CdsKind::done);
    ASSERT_EQ(printer->opened.size(), 1u);
    // The local file takes its name from the last segment of the storage path.
    EXPECT_TRUE(printer->opened.back().endsWith("/17_scan.png"));
    QFile written(printer->opened.back());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "PNGDATA");

    // A local file, a bare path, a script and an FTP address: each gives "nothing", which differs
    // from "failed" in that no opening was attempted.
    for (const QString& other : {QStringLiteral("file:///etc/passwd"), QStringLiteral("/etc/passwd"), QStringLiteral("javascript:alert(1)"),
                                 QStringLiteral("ftp://files.test/a.pdf")}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_EQ(opening(other).kind, CdsKind::nothing);
    }
    EXPECT_EQ(printer->opened.size(), 1u) << "nothing else is handed to the system";

    // An accepted address, but no fetch function has been set yet, so the outcome is a failure
    // with a message for the user.
    const ContratDetailSheetState::Outcome noFetch = opening("https://example.org/signed.pdf");
    EXPECT_EQ(noFetch.kind, CdsKind::failed);
    EXPECT_TRUE(noFetch.message.startsWith(AppTranslations::tr(QStringLiteral("document_open_error"))));

    QStringList fetched;
    // The address is taken by value so that it is kept in the coroutine's frame; a reference could
    // dangle if the task were suspended.
    fetch = [&fetched](QUrl url) -> QCoro::Task<QByteArray> {
        fetched << url.toString();
        co_return QByteArray("%PDF");
    };
    EXPECT_EQ(opening("https://example.org/dir/signed.pdf").kind, CdsKind::done);
    EXPECT_EQ(fetched, QStringList{"https://example.org/dir/signed.pdf"});
    EXPECT_TRUE(printer->opened.back().endsWith("/signed.pdf"));
    // A crafted address names a file inside the documents folder, never beside it.
    for (const char* url : {"https://x.test/a/b/..%2F..%2Fevil.pdf", "https://x.test/a/%2E%2E/%2E%2E", "https://x.test/"}) {
        SCOPED_TRACE(url);
        // Decoded, the first name is "../../evil.pdf", the second is ".." and the third address
        // has no name at all. They still open, under a name that stays in the folder.
        EXPECT_EQ(opening(QString::fromLatin1(url)).kind, CdsKind::done);
        const QFileInfo path(printer->opened.back());
        EXPECT_EQ(path.absolutePath(), QFileInfo(tmp.path()).absoluteFilePath());
        // Checked apart from the directory, because a path ending in ".." could still report the
        // documents folder as its directory part.
        EXPECT_NE(path.fileName(), "..");
    }

    // A fetch function is set by now and would have returned "%PDF", so the failure shows that an
    // address of our own is read from the storage and never fetched instead, even with a query
    // after the path.
    const ContratDetailSheetState::Outcome gone = opening("http://files.test/rh/contrats/x/1_missing.png?token=t");
    EXPECT_EQ(gone.kind, CdsKind::failed) << "our address of an object that is not there";
}
