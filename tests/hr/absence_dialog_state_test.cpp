// The absence form without its widgets: the fields and their checks, the justifying document
// sent under the absence's id before its first write, an edit that changes nothing, failures
// that keep what was typed, and the download of a stored document.
#include "hr/absence_dialog_state.h"

#include "employer_fixture.h"
#include "foundation/app_translations.h"
#include "hr/absence_keys.h"
#include "pdf/pdf_printing.h"
#include "platform/file_storage.h"
#include "support/file_modes.h"
#include "support/fake_http_client.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using docdb::Map;
using docdb::Value;
using AdsKind = AbsenceDialogState::Outcome::Kind;

namespace {

// Answers in place of the file dialogs: a folder request gets folder, any other kind gets next.
// Both start empty, and an empty answer is what the form sees when the user cancels.
class AdsTestPicker : public FilePicker {
public:
    QCoro::Task<std::vector<PickedFile>> pick(FilePick request) override {
        asked << request.kind;
        // A copy: the task takes what it is given by moving it.
        std::vector<PickedFile> answer = request.kind == FilePick::Kind::folder ? folder : next;
        co_return answer;
    }
    std::vector<PickedFile> next, folder;
    QList<FilePick::Kind> asked;
};

class AbsenceDialogStateTest : public EmployerFixture {
protected:
    AbsenceDialogStateTest() {
        files = std::make_unique<platform::EmbeddedFileStorage>(filesDir.path(), QStringLiteral("http://files.test/"));
    }
    Employer employee() { return Employer::fromJson(QStringLiteral("e1"), awa().data); }
    // Without an absence the form creates a new one, with one it edits it. Passing false for
    // storage hands the form a null pointer, the case where no document can be sent.
    std::unique_ptr<AbsenceDialogState> dialog(std::optional<Absence> absence = std::nullopt, bool storage = true) {
        return std::make_unique<AbsenceDialogState>(AbsenceDialogSources{sources(), storage ? files.get() : nullptr, picker, http},
                                                    employee(), std::move(absence));
    }
    // The default dates, 3 to 5 March, make three days because both ends count.
    static void fill(AbsenceDialogState& d, QDate from = QDate(2026, 3, 3), QDate to = QDate(2026, 3, 5)) {
        d.setType(TypeAbsence::maladie);
        d.setDateDebut(from);
        d.setDateFin(to);
        d.setCommentaire(QStringLiteral("Certificat remis au bureau"));
    }
    // Writes a real file, so that the upload has bytes to read. The file is closed before its size
    // is taken, otherwise buffered bytes could be missing from it. The content is the same for
    // every name, so only the name can make a pick accepted or refused.
    PickedFile document(const QString& name) {
        const QString path = docsDir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4 certificat");
        f.close();
        return PickedFile{path, name, QFileInfo(path).size()};
    }
    // Lists the files as the storage keeps them on disk, then cuts the root directory and the nine
    // characters of "/objects/", which leaves paths such as absences/a7/name.pdf.
    QStringList storedFiles() const {
        QStringList out;
        for (QDirIterator it(filesDir.path() + "/objects", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            out << it.next().mid(filesDir.path().size() + 9);
        return out;
    }
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }
    Absence storedAbsence(const QString& id) { return Absence::fromJson(id, stored("absences/" + id)); }

    // Declared before the storage, so they are destroyed after it and its directory outlives it.
    QTemporaryDir filesDir, docsDir, downloadDir;
    std::unique_ptr<platform::EmbeddedFileStorage> files;
    AdsTestPicker picker;
    FakeHttpClient http;
};

}  // namespace

TEST_F(AbsenceDialogStateTest, ANewAbsenceSendsItsDocumentUnderItsIdThenStoresTheForm) {
    auto d = dialog();
    EXPECT_EQ(d->titleKey(), "absence_dialog_new");
    EXPECT_EQ(d->saveKey(), "save");
    EXPECT_EQ(d->documentButtonText(), tr("absence_add_document"));
    fill(*d);
    picker.next = {document("certificat médical.pdf")};
    EXPECT_EQ(await(d->pickDocument()), "");
    EXPECT_EQ(d->documentButtonText(), "certificat médical.pdf");
    // A new form has its id before the save, because the document's path is built from it and the
    // upload comes before the record.
    const QString id = d->absenceId();
    ASSERT_FALSE(id.isEmpty());

    const AbsenceDialogState::Outcome out = await(d->save());
    ASSERT_EQ(out.kind, AdsKind::done) << out.message.toStdString();
    EXPECT_EQ(out.message, tr("absence_saved"));
    if (AppTranslations::locale() == AppTranslations::fallbackLocale) EXPECT_EQ(out.message, QStringLiteral("Absence enregistrée avec succès"));
    EXPECT_EQ(out.title, tr("operation_success_title"));
    // The space and the accented letter each become an underscore: "certificat médical.pdf" is
    // stored as "certificat_m_dical.pdf". Reading the clock after the save gives the upload's time
    // only because the test clock stands still in between.
    const QString expected = QStringLiteral("absences/%1/%2_certificat_m_dical.pdf").arg(id).arg(world.clock.nowMs());
    EXPECT_EQ(storedFiles(), QStringList{expected}) << "under the absence's id, the upload time first";
    // A save that reports done is not taken as proof that the record can already be read, so the
    // test waits for it.
    waitFor([&] { return exists("absences/" + id); }, "the absence");
    const Map m = stored("absences/" + id);
    // Only the start is compared, since the storage's address may carry a token after the path.
    EXPECT_TRUE(m.value("fichier_justificatif").toString().startsWith("http://files.test/" + expected));
    EXPECT_EQ(m.value("commentaire").toString(), "Certificat remis au bureau");
    EXPECT_EQ(m.value("type").toString(), "maladie");
    EXPECT_EQ(m.value("status").toString(), "en_attente");
    EXPECT_EQ(m.value("employer_id").toString(), "e1");
    EXPECT_EQ(storedAbsence(id).nombreJours(), 3);
}

TEST_F(AbsenceDialogStateTest, MissingFieldsAndAnEndBeforeTheStartAreRefusedAndNothingIsWritten) {
    auto d = dialog();
    // An untouched form reports its three required fields together, not just the first one
    // missing.
    EXPECT_EQ(await(d->save()).kind, AdsKind::invalid);
    for (const char* f : {"type", "date_debut", "date_fin"}) EXPECT_EQ(d->errorOf(f), tr("field_required")) << f;
    // All the required fields are filled now, so the refusal can only come from the order of the
    // dates, 5 March to 3 March.
    fill(*d, QDate(2026, 3, 5), QDate(2026, 3, 3));
    const AbsenceDialogState::Outcome out = await(d->save());
    EXPECT_EQ(out.kind, AdsKind::invalid);
    EXPECT_EQ(out.message, tr("end_before_start"));
    EXPECT_EQ(out.title, tr("invalid_dates"));
    EXPECT_EQ(d->errorOf("date_fin"), tr("end_before_start"));
    d->setDateFin(QDate(2026, 3, 5));
    EXPECT_EQ(d->errorOf("date_fin"), "") << "a new end clears its message";
    // Work still queued is settled before counting, so a write under way would show up instead of
    // being missed.
    settlePosted();
    EXPECT_EQ(count("absences"), 0);
}

TEST_F(AbsenceDialogStateTest, AFailedUploadOrSaveSaysWhyAndKeepsWhatWasTyped) {
    struct Case {
        const char* name;
        bool storage;
        std::optional<UserAction> right;  // the only right held, none: all
        QString message;
    };
    const std::vector<Case> cases{
        {"no storage to send the document", false, std::nullopt, tr("absence_document_unavailable")},
        {"no right to record absences", true, UserAction::consulterAbsences, tr("permission_denied")},
    };
    for (const Case& c : cases) {
        // The previous case may have narrowed the rights, so each one starts again with all of
        // them.
        rights.all = true;
        auto d = dialog(std::nullopt, c.storage);
        fill(*d);
        picker.next = {document("arret.pdf")};
        await(d->pickDocument());
        // Narrowed after the pick and just before the save, so the refusal is the save's own
        // answer.
        if (c.right) grantOnly({*c.right});
        const AbsenceDialogState::Outcome out = await(d->save());
        EXPECT_EQ(out.kind, AdsKind::failed) << c.name;
        EXPECT_EQ(out.message, c.message) << c.name;
        EXPECT_EQ(out.title, tr("error")) << c.name;
        // A failure must also end the saving state, so that the user can correct the form and try
        // again with what was typed.
        EXPECT_FALSE(d->saving()) << c.name;
        EXPECT_EQ(d->type(), TypeAbsence::maladie) << c.name;
        EXPECT_EQ(d->dateDebut(), QDate(2026, 3, 3)) << c.name;
        EXPECT_EQ(d->dateFin(), QDate(2026, 3, 5)) << c.name;
        EXPECT_EQ(d->commentaire(), "Certificat remis au bureau") << c.name;
        EXPECT_EQ(d->documentButtonText(), "arret.pdf") << c.name << ": the document stays picked";
    }
    settlePosted();
    EXPECT_EQ(count("absences"), 0);
}

TEST_F(AbsenceDialogStateTest, AnEditSavedWithoutChangesKeepsEverythingAndItsDocument) {
    const Map before{{"employer", awa().embedded()},
                     {"employer_id", "e1"},
                     {"entreprise_id", "E1"},
                     {"type", "formation"},
                     {"status", "en_attente"},
                     {"date_debut", Value(QDateTime(QDate(2026, 3, 3), QTime(0, 0)))},
                     {"date_fin", Value(QDateTime(QDate(2026, 3, 5), QTime(0, 0)))},
                     {"commentaire", "Stage à Conakry"},
                     {"fichier_justificatif", "http://files.test/absences/a7/1_convocation.pdf?token=t"}};
    set("absences/a7", before);
    // The form starts from the record as read back, so a conversion that loses or reformats
    // something would show up as a changed field after the save.
    auto d = dialog(storedAbsence("a7"));
    EXPECT_EQ(d->titleKey(), "absence_dialog_edit");
    EXPECT_EQ(d->saveKey(), "edit");
    // The shown name is the last part of the path without the query: the token goes, the upload
    // time in front stays. The stored link itself keeps its token, as the comparison below
    // requires.
    EXPECT_EQ(d->storedDocumentName(), "1_convocation.pdf");
    ASSERT_EQ(await(d->save()).kind, AdsKind::done);
    const Map after = stored("absences/a7");
    for (const char* k : {"type", "date_debut", "date_fin", "commentaire", "fichier_justificatif", "status"})
        EXPECT_EQ(after.value(k), before.value(k)) << k;
}

TEST_F(AbsenceDialogStateTest, ThePickTakesOneDocumentOfTheSixKinds) {
    auto d = dialog();
    picker.next = {};
    EXPECT_EQ(await(d->pickDocument()), "");
    EXPECT_FALSE(d->picked()) << "a cancelled pick changes nothing";
    // The file holds the same PDF text as the accepted ones, so it is refused for its extension
    // alone.
    picker.next = {document("script.sh")};
    EXPECT_EQ(await(d->pickDocument()), tr("absence_document_refused"));
    EXPECT_FALSE(d->picked());
    // Letter case does not matter in the extension: "b.DOC" is taken like a lower-case one.
    for (const char* name : {"a.pdf", "b.DOC", "c.docx", "d.jpg", "e.jpeg", "f.png"}) {
        picker.next = {document(QString::fromLatin1(name))};
        EXPECT_EQ(await(d->pickDocument()), "") << name;
        EXPECT_EQ(d->documentButtonText(), QString::fromLatin1(name));
    }
    // Slashes become underscores, so "../.." turns into ".._.." and stays a single name inside the
    // absence's folder. A name that is only ".." would still mean the parent folder, so it is
    // replaced by "document".
    EXPECT_EQ(AbsenceDialogState::storagePath("a1", 5, "../.."), "absences/a1/5_.._..");
    EXPECT_EQ(AbsenceDialogState::storagePath("a1", 5, ".."), "absences/a1/5_document");
}

TEST_F(AbsenceDialogStateTest, ADownloadWritesTheDocumentUnderItsPlainNameOrSaysItFailed) {
    // Stored directly, so that the storage itself issues an address with a token it accepts. The
    // same file is asked for further down with a wrong token and must then fail.
    await(files->putBytes("absences/a7/1_convocation.pdf", "ours", "application/pdf"));
    const QString ours = await(files->downloadUrl("absences/a7/1_convocation.pdf"));
    auto d = dialog();
    picker.folder = {};
    EXPECT_EQ(await(d->downloadDocument(ours)).kind, AdsKind::cancelled) << "no folder chosen";
    // The chosen folder comes as a picked file whose path is the directory; its name and size are
    // left empty.
    picker.folder = {PickedFile{downloadDir.path(), QString(), 0}};

    const AbsenceDialogState::Outcome done = await(d->downloadDocument(ours));
    EXPECT_EQ(done.kind, AdsKind::done);
    EXPECT_EQ(done.message, tr("document_downloaded"));
    QFile written(downloadDir.filePath("1_convocation.pdf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "named without the storage's token";
    EXPECT_EQ(written.readAll(), "ours");
    EXPECT_EQ(fileModeOf(written.fileName()), 0600) << "a justifying document is read by its owner only";
    EXPECT_TRUE(http.requests.empty()) << "our storage's address is read through the storage";

    http.script(200, "theirs");
    const AbsenceDialogState::Outcome theirs = await(d->downloadDocument("https://docs.example.com/dossiers/ordonnance.pdf?sig=1"));
    EXPECT_EQ(theirs.kind, AdsKind::done) << theirs.message.toStdString();
    // The query "?sig=1" is not part of the name written to disk.
    QFile outside(downloadDir.filePath("ordonnance.pdf"));
    ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
    EXPECT_EQ(outside.readAll(), "theirs");
    ASSERT_EQ(http.requests.size(), 1u);
    // An outside address is read within fixed bounds: five redirects, 15 seconds and 10 MiB, which
    // is 10,485,760 bytes.
    EXPECT_EQ(http.requests.back().maxRedirects, 5);
    EXPECT_EQ(http.requests.back().timeoutMs, 15000);
    EXPECT_EQ(http.requests.back().maxBodyBytes, 10 * 1024 * 1024);

    http.script(404);
    const AbsenceDialogState::Outcome missing = await(d->downloadDocument("https://docs.example.com/x.pdf"));
    EXPECT_EQ(missing.kind, AdsKind::failed);
    EXPECT_EQ(missing.message, "Erreur lors du téléchargement du document");
    EXPECT_EQ(missing.title, tr("error"));
    // The first two have schemes that are not fetched. The third belongs to our storage but has a
    // wrong token, and that failure must not fall back to a plain HTTP request. The count
    // therefore stays at two, for ordonnance.pdf and x.pdf.
    for (const char* refused : {"file:///etc/passwd", "ftp://docs.example.com/x.pdf", "http://files.test/absences/a7/1_convocation.pdf?token=wrong"})
        EXPECT_EQ(await(d->downloadDocument(QString::fromLatin1(refused))).kind, AdsKind::failed) << refused;
    EXPECT_EQ(http.requests.size(), 2u) << "no other address went out";
    // Three addresses whose last part is no usable name: one hides slashes as %2F, one ends in a
    // slash and leaves nothing, one ends in "..". Each must still give a single name that stays
    // inside the chosen folder.
    for (const char* address : {"https://x.test/a/..%2F..%2Fetc?t=1", "https://x.test/", "https://x.test/a/.."}) {
        const QString name = AbsenceDialogState::downloadName(QString::fromLatin1(address));
        EXPECT_FALSE(name.isEmpty() || name.contains('/') || name == "..") << address << " gave " << name.toStdString();
    }
}
