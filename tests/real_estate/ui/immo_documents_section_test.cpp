// The documents section as a person sees it: the files of the record by name with their icons,
// the controls the user's rights open, a removal asked first, the count of the files added.
#include "../held_storage.h"
#include "../real_estate_fixture.h"

#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "pdf/pdf_printing.h"
#include "platform/file_storage.h"
#include "real_estate/immo_documents_state.h"
#include "real_estate/ui/immo_documents_section.h"
#include "support/fake_file_picker.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The section is shown in a host window with a storage kept in a temporary folder. Each list it
// hands back is appended to handed, so the tests can check both how often it reported and what.
class ImmoDocumentsSectionTest : public RealEstateFixture {
protected:
    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    void TearDown() override {
        // A question left open by a failed test must not stay on top for the next one.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    ImmoUiSources ui() { return ImmoUiSources{sources(), TestWorld::kv(), &storage, images, picker, toasts, world.http(), printer}; }
    // Stores a small file and returns its download URL. The section is given URLs and no names, so
    // the name it shows has to come from the end of this path.
    QString storedUrl(const QString& id, const QString& name) {
        const QString path = "immobilier/contrats/" + id + "/" + name;
        await(storage.putBytes(path, "%PDF-1.4", "application/pdf"));
        return await(storage.downloadUrl(path));
    }
    // Makes a real file on the pretend device, for tests that queue it as the picker's answer.
    PickedFile local(const QString& name) {
        const QString path = QDir(device.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
        return FakeFilePicker::fileAt(path);
    }
    // The section in a window of that size, as a form shows it.
    ImmoDocumentsSection* show(const QString& id, const QStringList& urls, QSize size) {
        // A second call replaces the window and destroys the section of the first, so a pointer
        // returned earlier must not be used afterwards.
        host = std::make_unique<QWidget>();
        host->setObjectName("immoDocumentsHost");
        auto* v = new QVBoxLayout(host.get());
        auto* section = new ImmoDocumentsSection(ui(), ImmoDocumentsSection::Inputs{id, urls, [this](QStringList l) { handed << l; }, true, false,
                                                                                    "Contrat signé"});
        // The layout hands the section to the host window, which then owns it.
        v->addWidget(section);
        // Takes up the spare height, so the section keeps its own size at the top.
        v->addStretch(1);
        host->resize(size);
        host->show();
        QApplication::setActiveWindow(host.get());
        settlePosted();
        return section;
    }
    // Hidden widgets are counted too, so zero means the control does not exist.
    int count(const QString& name) { return int(host->findChildren<QWidget*>(name).size()); }

    QTemporaryDir device, store;
    // Built on store.path(), so the temporary folder has to be declared before it.
    HeldStorage storage{store.path(), QStringLiteral("http://files.test/")};
    ProduitImageLoader images{world.http(), QString()};
    FakeFilePicker picker;
    RecordingPrintService printer;
    ToastCenter toasts{world.clock};
    // Declared after the storage, loader, picker, printer and toasts, so the widgets go before the
    // services they were given.
    std::unique_ptr<QWidget> host;
    QList<QStringList> handed;
};

TEST_F(ImmoDocumentsSectionTest, TheFilesShowByNameWithEveryControlAtBothWidths) {
    const QStringList urls{storedUrl("C1", "bail_signe.pdf"), storedUrl("C1", "etat_des_lieux.docx")};
    for (const auto& [size, tag] : {std::pair{renders::desktop, "1280"}, std::pair{renders::phone, "390"}}) {
        show("C1", urls, size);
        // The last two expected texts are the icons. One PDF and one Word file are used so that
        // two different icons have to appear.
        EXPECT_EQ(renders::findingsIn(host.get(), {{"Contrat signé", "Ajouter", "bail_signe.pdf", "etat_des_lieux.docx",
                                                    QStringLiteral(u"\U0001F4C4"), QStringLiteral(u"\U0001F4DD")},
                                                   {"immoDocumentsAdd", "immoDocumentOpen", "immoDocumentRemove"},
                                                   {}}),
                  "")
            << tag;
        EXPECT_EQ(count("immoDocumentOpen"), 2);
        EXPECT_EQ(count("immoDocumentRemove"), 2);
        EXPECT_TRUE(host->grab().save(renders::renderDir("real_estate") + "/documents_section_" + tag + ".png"));
    }
}

TEST_F(ImmoDocumentsSectionTest, RightsDecideTheControlsAndAnUnsavedRecordAsksToSaveFirst) {
    const QStringList urls{storedUrl("C1", "bail.pdf")};
    // Without any right the file's name is still listed, but nothing can be done with it.
    signInWith({});
    show("C1", urls, renders::phone);
    EXPECT_EQ(renders::findingsIn(host.get(), {{"bail.pdf"}, {}, {}}), "");
    // Counts cannot be negative, so a sum of zero proves that each of the three is zero.
    EXPECT_EQ(count("immoDocumentsAdd") + count("immoDocumentOpen") + count("immoDocumentRemove"), 0);

    signInWith({"consulterDocumentsImmobiliers"});
    show("C1", urls, renders::phone);
    EXPECT_EQ(count("immoDocumentOpen"), 1);
    EXPECT_EQ(count("immoDocumentsAdd") + count("immoDocumentRemove"), 0);

    // This right brings the Add button, where the previous one brought Open alone.
    signInWith({"genererDocumentsImmobiliers"});
    // An empty id stands for a record not saved yet. Add is still offered, and the click explains
    // why it cannot go on.
    show("", {}, renders::phone);
    EXPECT_EQ(renders::findingsIn(host.get(), {{"Aucun fichier joint.", "Ajouter"}, {}, {}}), "");
    host->findChild<QPushButton*>("immoDocumentsAdd")->click();
    ASSERT_TRUE(waitUntil([&] { return !toasts.visible().isEmpty(); }, "the toast"));
    EXPECT_EQ(toasts.visible().front().message, "Enregistrez d'abord pour ajouter des fichiers.");
    EXPECT_EQ(toasts.visible().front().kind, ToastCenter::Kind::Error);
    // No request reached the picker, so the refusal comes before the user has chosen files for
    // nothing.
    EXPECT_TRUE(picker.requests.empty());
}

TEST_F(ImmoDocumentsSectionTest, AddingCountsTheFilesAndRemovingAsksFirst) {
    ImmoDocumentsSection* section = show("C1", {}, renders::desktop);
    // The answer is queued before the click, because the picker takes it as soon as it is asked.
    picker.answers.push_back({local("bail.pdf"), local("annexe.pdf")});
    host->findChild<QPushButton*>("immoDocumentsAdd")->click();
    ASSERT_TRUE(waitUntil([&] { return !toasts.visible().isEmpty(); }, "the toast"));
    EXPECT_EQ(toasts.visible().front().message, "2 fichiers ajoutés");
    EXPECT_EQ(toasts.visible().front().title, "Documents");
    // Two files make one report with the full list, not one report per file.
    ASSERT_EQ(handed.size(), 1);
    settlePosted();
    EXPECT_EQ(count("immoDocumentRemove"), 2);

    // "No" keeps the file; "yes" hands the shorter list.
    const auto answer = [&](const QString& key) {
        // The first file's button is used each time, which is why the list expected after "yes" is
        // the old one without its first entry.
        host->findChildren<QToolButton*>("immoDocumentRemove").front()->click();
        // Waits for a message box in particular, so another overlay on top would not be mistaken
        // for the question.
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<MessageBoxDialog*>(ModalOverlay::top(host.get())) != nullptr; }, "the question"));
        auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(host.get()));
        EXPECT_EQ(renders::findingsIn(dialog, {{"Supprimer ce fichier ? Le document stocké sera supprimé définitivement."}, {}, {}}), "");
        // The buttons are told apart by their translated label, so the key given must be one the
        // dialog uses.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == AppTranslations::tr(key)) b->click();
        // The question must be gone before the next answer, or the next wait would find the old
        // dialog.
        ASSERT_TRUE(waitUntil([&] { return ModalOverlay::top(host.get()) == nullptr; }, "the question to close"));
        settlePosted();
    };
    answer("no");
    EXPECT_EQ(handed.size(), 1);
    answer("yes");
    ASSERT_TRUE(waitUntil([&] { return handed.size() == 2; }, "the shorter list"));
    // mid(1) drops the first entry: from two URLs, the second one remains.
    EXPECT_EQ(handed[1], handed[0].mid(1));
    // The section's own list and the one it handed out must agree, or a later change would start
    // from stale files.
    EXPECT_EQ(section->state().urls(), handed[1]);
    settlePosted();
    EXPECT_EQ(count("immoDocumentRemove"), 1);
}

TEST_F(ImmoDocumentsSectionTest, WhileFilesUploadTheSpinnerStandsForAddAndOpenAndRemoveWait) {
    const QStringList urls{storedUrl("C1", "bail.pdf")};
    show("C1", urls, renders::phone);
    picker.answers.push_back({local("annexe.pdf")});
    // Held once the first file is stored, so the new upload stays pending and the state in between
    // can be looked at.
    storage.hold = true;
    host->findChild<QPushButton*>("immoDocumentsAdd")->click();
    ASSERT_TRUE(waitUntil([&] { return storage.held() == 1; }, "the held upload"));
    settlePosted();
    EXPECT_EQ(renders::findingsIn(host.get(), {{"bail.pdf"}, {"immoDocumentsUploading"}, {}}), "");
    // Add gives its place to the spinner, while Open and Remove stay where they are but disabled.
    EXPECT_EQ(count("immoDocumentsAdd"), 0);
    EXPECT_FALSE(host->findChild<QToolButton*>("immoDocumentOpen")->isEnabled());
    EXPECT_FALSE(host->findChild<QToolButton*>("immoDocumentRemove")->isEnabled());
    storage.release();
    // The list is reported after the upload has finished; until then the record knows nothing of
    // the new file.
    ASSERT_TRUE(waitUntil([&] { return handed.size() == 1; }, "the longer list"));
    settlePosted();
    EXPECT_EQ(count("immoDocumentsUploading"), 0);
    EXPECT_EQ(count("immoDocumentOpen"), 2);
    for (QToolButton* b : host->findChildren<QToolButton*>("immoDocumentRemove")) EXPECT_TRUE(b->isEnabled());
}

}  // namespace
