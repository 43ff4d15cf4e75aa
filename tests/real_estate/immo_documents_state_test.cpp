// A real-estate record's attachments without their widgets: uploads in the order chosen, a failed
// one skipped, removals handed over before the stored file goes, openings kept to our storage
// and the web, and the rights that open each control.
#include "held_storage.h"
#include "real_estate_fixture.h"

#include "pdf/pdf_printing.h"
#include "platform/file_storage.h"
#include "real_estate/immo_documents_state.h"
#include "support/fake_file_picker.h"
#include "support/fake_http_client.h"
#include "support/recording_print_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Outcome = ImmoDocumentsState::Outcome;

// Three temporary folders keep the stages apart: device holds what the picker offers, store is the
// disk behind the storage, opened receives the copies made for viewing. The fakes are shared by
// the states of one test, so requests and hand-overs add up.
class ImmoDocumentsStateTest : public RealEstateFixture {
protected:
    // The members are built before this body runs, so opened already has its path. The setting
    // goes through a static call and outlives the fixture, hence the reset in the destructor.
    ImmoDocumentsStateTest() { DorvikPrinting::setDocumentsFolder(opened.path()); }
    ~ImmoDocumentsStateTest() override { DorvikPrinting::setDocumentsFolder(QString()); }

    // Writes a real file to device, because the upload reads from disk; a name used twice
    // overwrites the first file. EXPECT is used since ASSERT cannot return from a function with a
    // result.
    PickedFile local(const QString& name, const QByteArray& bytes = "%PDF-1.4") {
        const QString path = QDir(device.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return FakeFilePicker::fileAt(path);
    }
    // The defaults describe a lease, stored under immobilier/contrats and its id; contrat false
    // with photo true gives a property's photos, under immobilier/biens. The static tasks take the
    // shared pointer and keep the state alive. The callback captures the fixture, which must
    // outlive the state.
    std::shared_ptr<ImmoDocumentsState> state(const QString& id, QStringList urls = {}, bool contrat = true, bool photo = false) {
        return std::make_shared<ImmoDocumentsState>(ImmoDocumentsState::Services{sources(), &storage, picker, http, printer},
                                                    ImmoDocumentsState::Setup{id, urls, [this](QStringList l) { handed << l; }, contrat, photo});
    }
    bool storedAt(const QString& path) { return QFile::exists(storage.localPath(path)); }
    QString urlOf(const QString& path) { return await(storage.downloadUrl(path)); }

    QTemporaryDir device, store, opened;
    // Built from store.path(), so it has to stay declared after store.
    HeldStorage storage{store.path(), QStringLiteral("http://files.test/")};
    FakeFilePicker picker;
    FakeHttpClient http;
    RecordingPrintService printer;
    // One entry for each hand-over, and each entry is the full list rather than the change. Its
    // size thus counts how often the record was told.
    QList<QStringList> handed;
};

TEST_F(ImmoDocumentsStateTest, FilesChosenAreStoredUnderTheLeaseAndAppendedInTheirOrder) {
    picker.answers.push_back({local("bail.pdf"), local("annexe.pdf")});
    auto docs = state("C1", {"http://elsewhere.test/ancien.pdf"});
    const Outcome out = await(ImmoDocumentsState::pickAndUpload(docs));
    EXPECT_EQ(out.kind, Outcome::Kind::done);
    EXPECT_EQ(out.message, "2 fichiers ajoutés");
    EXPECT_EQ(out.title, "Documents");
    ASSERT_EQ(handed.size(), 1);
    // The address already on the record stays in front, although it is not in our storage; the new
    // ones follow in picker order.
    EXPECT_EQ(handed[0], (QStringList{"http://elsewhere.test/ancien.pdf", urlOf("immobilier/contrats/C1/bail.pdf"),
                                      urlOf("immobilier/contrats/C1/annexe.pdf")}));
    EXPECT_EQ(docs->urls(), handed[0]);
    EXPECT_FALSE(docs->uploading());
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_TRUE(picker.requests[0].several);

    // A file that cannot be read is left out and not counted.
    picker.answers.push_back({local("a.pdf"), PickedFile{device.path() + "/absent.pdf", "absent.pdf", 10}, local("b.pdf")});
    const Outcome partial = await(ImmoDocumentsState::pickAndUpload(docs));
    EXPECT_EQ(partial.message, "2 fichiers ajoutés");
    ASSERT_EQ(handed.size(), 2);
    // The first round left three addresses, one old and two uploaded; mid(3) skips them and leaves
    // this round's.
    EXPECT_EQ(handed[1].mid(3), (QStringList{urlOf("immobilier/contrats/C1/a.pdf"), urlOf("immobilier/contrats/C1/b.pdf")}));

    // A cancelled picker changes nothing and says nothing; nothing stored is no success.
    picker.answerCancel();
    EXPECT_EQ(await(ImmoDocumentsState::pickAndUpload(docs)).kind, Outcome::Kind::nothing);
    picker.answers.push_back({PickedFile{device.path() + "/absent.pdf", "absent.pdf", 10}});
    const Outcome none = await(ImmoDocumentsState::pickAndUpload(docs));
    EXPECT_EQ(none.kind, Outcome::Kind::failed);
    EXPECT_EQ(none.message, "0 fichier ajouté");
    EXPECT_EQ(handed.size(), 2);
}

TEST_F(ImmoDocumentsStateTest, APhotoIsOneImageStoredUnderThePropertyWithItsTime) {
    // The milliseconds set here come back as the prefix of the stored name, which keeps apart two
    // photos of the same name added at different times.
    world.clock.setNow(QDateTime::fromMSecsSinceEpoch(1767225600123));
    picker.answerPath(local("facade.jpg", "jpeg").path);
    auto photos = state("P1", {}, false, true);
    EXPECT_EQ(await(ImmoDocumentsState::pickAndUpload(photos)).message, "1 fichier ajouté");
    EXPECT_EQ(picker.requests.back().kind, FilePick::Kind::picture);
    EXPECT_TRUE(storedAt("immobilier/biens/P1/1767225600123_facade.jpg"));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].size(), 1);
}

TEST_F(ImmoDocumentsStateTest, AnUnsavedRecordAsksToSaveFirstWithoutPicking) {
    // An empty id gives no folder to store under, so the refusal comes before the picker is shown;
    // the empty request list below proves it.
    const Outcome out = await(ImmoDocumentsState::pickAndUpload(state("")));
    EXPECT_EQ(out.kind, Outcome::Kind::failed);
    EXPECT_EQ(out.message, "Enregistrez d'abord pour ajouter des fichiers.");
    EXPECT_EQ(out.title, "Documents");
    EXPECT_TRUE(picker.requests.empty());
}

TEST_F(ImmoDocumentsStateTest, AddingAndRemovingNeedTheRightToMakeDocumentsAndOpeningToConsult) {
    struct Case {
        QStringList rights;
        bool add, open;
    };
    // Adding and removing share one right, so c.add is compared with both. That right opens files
    // too, while the rights to edit properties give none of the three.
    const std::vector<Case> cases{{{}, false, false},
                                  {{"consulterDocumentsImmobiliers"}, false, true},
                                  {{"genererDocumentsImmobiliers"}, true, true},
                                  {{"ajouterModifierBiens", "gererBiensImmobiliers"}, false, false}};
    for (const Case& c : cases) {
        signInWith(c.rights);
        auto docs = state("C1", {"http://files.test/x.pdf"});
        const std::string who = c.rights.join(",").toStdString();
        EXPECT_EQ(docs->canAdd(), c.add) << who;
        EXPECT_EQ(docs->canRemove(), c.add) << who;
        EXPECT_EQ(docs->canOpen(), c.open) << who;
        // Refused controls do nothing even when reached.
        if (!c.add) {
            // An answer is queued so that a pick wrongly let through would have a file to upload,
            // and the outcome would differ from nothing.
            picker.answerPath(local("a.pdf").path);
            EXPECT_EQ(await(ImmoDocumentsState::pickAndUpload(docs)).kind, Outcome::Kind::nothing) << who;
            await(ImmoDocumentsState::remove(docs, "http://files.test/x.pdf"));
            EXPECT_EQ(docs->urls().size(), 1) << who;
            // The refused pick left its answer in the queue; without this it would serve the next
            // case.
            picker.answers.clear();
        }
    }
    EXPECT_TRUE(handed.isEmpty());
}

TEST_F(ImmoDocumentsStateTest, RemovingHandsTheShorterListBeforeTheStoredFileIsDeleted) {
    picker.answers.push_back({local("bail.pdf"), local("annexe.pdf")});
    auto docs = state("C1");
    await(ImmoDocumentsState::pickAndUpload(docs));
    const QStringList urls = docs->urls();
    ASSERT_EQ(urls.size(), 2);
    bool storedWhenHanded = false;
    // The callback is fixed at construction, so a second state over the same addresses is needed
    // to look at the disk at the moment of the hand-over. If the file went first, the record would
    // for a while list an address that leads nowhere.
    auto watched = std::make_shared<ImmoDocumentsState>(
        ImmoDocumentsState::Services{sources(), &storage, picker, http, printer},
        ImmoDocumentsState::Setup{"C1", urls, [&](QStringList l) {
                                      handed << l;
                                      storedWhenHanded = storedAt("immobilier/contrats/C1/bail.pdf");
                                  },
                                  true, false});
    await(ImmoDocumentsState::remove(watched, urls[0]));
    EXPECT_EQ(handed.back(), QStringList{urls[1]});
    EXPECT_TRUE(storedWhenHanded);
    EXPECT_FALSE(storedAt("immobilier/contrats/C1/bail.pdf"));
    EXPECT_TRUE(storedAt("immobilier/contrats/C1/annexe.pdf"));
    // An address of no list is not deleted.
    await(ImmoDocumentsState::remove(watched, urls[0] + "x"));
    EXPECT_EQ(watched->urls(), QStringList{urls[1]});
}

TEST_F(ImmoDocumentsStateTest, WhileUploadingRemovalAndOpeningWaitAndTheListReachesTheRecordAfterTheStateIsLetGo) {
    picker.answers.push_back({local("bail.pdf")});
    auto docs = state("C1", {"http://files.test/old.pdf"});
    ImmoDocumentsState* raw = docs.get();
    storage.hold = true;
    // A QCoro task starts running when it is called, so the upload goes on without an await.
    // Awaiting here would block, since the held storage is let go further down.
    auto adding = ImmoDocumentsState::pickAndUpload(docs);
    ASSERT_TRUE(waitUntil([&] { return storage.held() == 1; }, "the held upload"));
    EXPECT_TRUE(raw->uploading());
    EXPECT_FALSE(raw->removeEnabled());
    EXPECT_FALSE(raw->openEnabled());
    // The removal returns without effect instead of queueing; the list handed at the end still
    // begins with old.pdf.
    await(ImmoDocumentsState::remove(docs, "http://files.test/old.pdf"));
    EXPECT_TRUE(handed.isEmpty());
    // The section closes: only the task keeps the state.
    docs.reset();
    // raw must not be read from here on: once the task ends, nothing owns the state.
    storage.release();
    const Outcome out = await(std::move(adding));
    EXPECT_EQ(out.kind, Outcome::Kind::done);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0], (QStringList{"http://files.test/old.pdf", urlOf("immobilier/contrats/C1/bail.pdf")}));
}

TEST_F(ImmoDocumentsStateTest, FileNamesDropTheQueryAndGetTheIconOfTheirExtension) {
    // The query and fragment go before the name is taken: in the first case the slash in ab/cd
    // would otherwise give cd. Escapes are decoded before the last slash is looked for, so
    // %2Fscan.PNG gives scan.PNG. An address ending in a slash has no name.
    const std::vector<std::pair<QString, QString>> cases{
        {"http://files.test/immobilier/contrats/C1/bail.pdf?token=ab/cd", "bail.pdf"},
        {"https://store.test/o/immobilier%2Fcontrats%2FC1%2Fscan.PNG?alt=media&token=1", "scan.PNG"},
        {"https://x.test/plan%20final.docx#page=2", "plan final.docx"},
        {"https://x.test/dossier/", ""}};
    for (const auto& [url, name] : cases) EXPECT_EQ(ImmoDocumentsState::fileName(url), name) << url.toStdString();
    // The png in the token must not count: the extension comes from the address without its query,
    // so this is the document icon.
    EXPECT_EQ(ImmoDocumentsState::fileIcon("http://files.test/a/bail.pdf?token=x.png"), QStringLiteral(u"\U0001F4C4"));
    EXPECT_EQ(ImmoDocumentsState::fileIcon("https://store.test/o/a%2Fscan.png?alt=media"), QStringLiteral(u"\U0001F5BC\uFE0F"));
}

TEST_F(ImmoDocumentsStateTest, OpeningReadsOurStorageOrTheWebAndNothingElse) {
    picker.answers.push_back({local("bail.pdf", "our bytes")});
    auto docs = state("C1");
    await(ImmoDocumentsState::pickAndUpload(docs));
    const QString ours = docs->urls().front();

    // Our own address is copied from the storage into the documents folder and that copy is
    // opened; no web request is made.
    EXPECT_EQ(await(ImmoDocumentsState::open(docs, ours)).kind, Outcome::Kind::done);
    ASSERT_EQ(printer.opened.size(), 1u);
    EXPECT_EQ(printer.opened[0], QDir(opened.path()).filePath("bail.pdf"));
    QFile copy(printer.opened[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "our bytes");
    EXPECT_TRUE(http.requests.empty());

    http.script(200, "web bytes");
    EXPECT_EQ(await(ImmoDocumentsState::open(docs, "https://cdn.test/docs/photo.jpg?sig=1")).kind, Outcome::Kind::done);
    ASSERT_EQ(printer.opened.size(), 2u);
    EXPECT_EQ(printer.opened[1], QDir(opened.path()).filePath("photo.jpg"));
    ASSERT_EQ(http.requests.size(), 1u);

    // Not a web address: not handed to the system, not fetched.
    for (const char* other : {"file:///etc/passwd", "/tmp/bail.pdf", "javascript:alert(1)", ""})
        EXPECT_EQ(await(ImmoDocumentsState::open(docs, other)).kind, Outcome::Kind::nothing) << other;
    // A web answer that is not the file, or our object gone: said, not opened.
    http.script(404);
    const Outcome missing = await(ImmoDocumentsState::open(docs, "https://cdn.test/docs/gone.pdf"));
    EXPECT_EQ(missing.kind, Outcome::Kind::failed);
    EXPECT_EQ(missing.message, ImmoDocumentsState::ouvertureImpossible);
    await(storage.remove("immobilier/contrats/C1/bail.pdf"));
    // The state still lists the address, but the object behind it is gone. The two web requests
    // counted below are photo.jpg and gone.pdf, so our address is not retried over the web.
    EXPECT_EQ(await(ImmoDocumentsState::open(docs, ours)).kind, Outcome::Kind::failed);
    EXPECT_EQ(printer.opened.size(), 2u);
    EXPECT_EQ(http.requests.size(), 2u);
}

}  // namespace
