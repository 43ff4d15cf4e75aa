/*
 * Walks the customer and product import sheets through their steps the way a user would, repeating
 * every test for each locale at a desktop and a phone size. A test writes a workbook into the
 * world's folder, queues its path in the fake picker, clicks the file button and waits until the
 * sheet shows what the file holds. The path has to be queued before the click, and every pass
 * closes its modals so that the next one starts on a bare host. Each screen worth keeping goes
 * through shoot, which both saves an image and checks it. The last test renders the progress
 * overlay and the import summary from made-up numbers, without running an import.
 */
#include "catalogue/catalogue_world.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/write_guard_service.h"
#include "session/boutique.h"
#include "spreadsheet/import_fixture.h"
#include "spreadsheet/ui/client_import_sheet.h"
#include "spreadsheet/ui/import_runner.h"
#include "spreadsheet/ui/produit_import_sheet.h"
#include "spreadsheet/workbook_fixture.h"
#include "support/render_check.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/progress_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using docdb::Value;
using Rows = std::vector<std::vector<Value>>;

// Every sheet in these tests is opened for this one boutique, so the passes differ only in locale
// and size.
Boutique shop() {
    return Boutique::fromJson("b1", docdb::Map{{"nom", "Kaloum"}, {"devise", "GNF"}, {"entreprise", docdb::Map{{"id", "E1"}}}, {"type_activite", "Commerce générale"}});
}

// GoogleTest builds a new instance for each test, so no file, toast or queued answer passes from
// one test to another. The locale and size passes inside one test do share the instance.
class ImportSheetsTest : public ::testing::Test {
protected:
    // The theme is installed before any widget is built, and the fakes are made anew, so an answer
    // left unused by one test cannot be taken by the next.
    void SetUp() override {
        testui::installTheme();
        picker = std::make_shared<FakePicker>();
        launcher = std::make_shared<FakeLauncher>();
    }
    // A failed ASSERT leaves the test body at once and skips the closing at the end of the pass,
    // so what is still open is closed here, one modal at a time until closeTop finds none. The
    // locale is a static setting that outlives the fixture, hence the return to the fallback.
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Each call makes a new service over the same session, database and guard, so every sheet
    // opened in a test works on the same data.
    ExcelService service() {
        return ExcelService(cw.world.session(), cw.world.db(), cw.world.guard(), cw.world.folder() + "/Documents");
    }
    // Resized before it is shown, so the first layout already has the tested size. The caller
    // holds the only owner: the host goes away at the end of the pass, and pointers found in it
    // must not be used later.
    std::unique_ptr<QWidget> host(QSize size) {
        auto h = std::make_unique<QWidget>();
        h->resize(size);
        h->show();
        QApplication::setActiveWindow(h.get());
        settle();
        return h;
    }
    // The default argument is evaluated where settle is called, so a failure names the test's line
    // and not this one.
    void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // A chosen file is read over several turns of the loop, more on a loaded machine: wait for
    // what it brings rather than a number of turns.
    template <typename Done>
    void settleUntil(Done done, std::source_location at = std::source_location::current()) {
        // The condition may turn true while posted events are still waiting, so the loop is
        // settled once more before the caller looks at the widgets.
        waitOrFail(done, "what the chosen file brings", at);
        settle();
    }
    // Row i is derived from its index: Article 3 sells at 3000, costs 2100 and has 3 in stock.
    // With 0 products only the header row is written, which is the header-only case.
    QString workbook(int products) {
        Rows rows{{"Nom", "Prix Vente", "Prix Achat", "Stock"}};
        for (int i = 1; i <= products; ++i) rows.push_back({QStringLiteral("Article %1").arg(i), 1000 * i, 700 * i, i});
        const QString path = cw.world.folder() + "/stock.xlsx";
        // EXPECT and not ASSERT, because a fatal assertion returns nothing and so cannot stand in
        // a function that returns a value.
        EXPECT_TRUE(writeWorkbook(path, rows));
        return path;
    }
    // The phone is written as text, the index appended to a fixed prefix: client 1 gets 620000001
    // and client 12 gets 6200000012, so no two rows share a number.
    QString clients(int count) {
        Rows rows{{"Nom", "Téléphone", "Adresse"}};
        for (int i = 1; i <= count; ++i) rows.push_back({QStringLiteral("Client %1").arg(i), QStringLiteral("62000000%1").arg(i), "Kaloum"});
        const QString path = cw.world.folder() + "/clients.xlsx";
        EXPECT_TRUE(writeWorkbook(path, rows));
        return path;
    }
    // Saves the window and checks it as a person would.
    void shoot(QWidget* h, const QString& name, const renders::Expect& expect) {
        // Pending layout and paint work has to be done first, or the image and the findings would
        // describe a half-built screen.
        settle();
        // Locale and width go into the file name, so the passes of one test do not overwrite each
        // other's images.
        const QString tag = AppTranslations::locale() + "_" + QString::number(h->width());
        EXPECT_TRUE(h->grab().save(renders::renderDir("spreadsheet") + "/" + name + "_" + tag + ".png"));
        // The findings come back as text and an empty text means none, so a failure prints what
        // was found next to the render's name.
        EXPECT_EQ(renders::findingsIn(h, expect), "") << name.toStdString() << " " << tag.toStdString();
    }

    // Lives for the whole test: customers imported in one pass are still in its database during
    // the next.
    CatalogueWorld cw;
    // Takes its clock from cw, which must stay declared above it, since members are initialised in
    // declaration order.
    ToastCenter toasts{cw.world.clock};
    // Shared with the sheets it is passed to, while the test keeps its own pointer to queue the
    // next answer.
    std::shared_ptr<FakePicker> picker;
    std::shared_ptr<FakeLauncher> launcher;
};

TEST_F(ImportSheetsTest, TheCustomerSheetWalksItsStepsAndRenders) {
    const QString file = clients(12);
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            auto h = host(size);
            // Counts the calls of the callback below, which holds it by reference; it is therefore
            // declared in the pass, outside the sheet.
            int imported = 0;
            BottomSheet* sheet = ClientImportSheet::open(h.get(), service(), shop(), toasts, [&] { ++imported; }, picker, launcher);
            auto* content = sheet->findChild<ClientImportSheet*>();
            ASSERT_TRUE(content);
            shoot(h.get(), "clients_step1", {{tr("import_clients"), tr("click_or_drop_excel_file"), tr("browse_files")},
                                             {"dropArea", "downloadTemplate"}, {}});
            // There is nothing to import yet, so the button must be absent and not merely
            // disabled.
            EXPECT_FALSE(sheet->findChild<QPushButton*>("importClients"));

            picker->answers.push_back(file);
            sheet->findChild<QPushButton*>("browseFiles")->click();
            // Waits on the state and not on a widget: the rows are there once the file has been
            // read, and the preview table is looked up after that.
            settleUntil([&] { return static_cast<bool>(content->state().rows()); });
            ASSERT_TRUE(content->state().rows());
            auto* table = sheet->findChild<QTableWidget*>("previewTable");
            ASSERT_TRUE(table);
            // The file has 12 customers but the preview stops at five; the columns are the file's
            // own three.
            EXPECT_EQ(table->rowCount(), 5);
            EXPECT_EQ(table->columnCount(), 3);
            auto* phone = sheet->findChild<QComboBox*>("mapping_telephone");
            ASSERT_TRUE(phone);
            EXPECT_EQ(phone->count(), 4) << "no_mapping and the three columns";
            shoot(h.get(), "clients_step2", {{tr("file_selected"), "clients.xlsx", tr("map_excel_columns"), content->state().previewTitle()},
                                             {"mappingCard", "previewTable", "importClients"}, {}});

            // Imported: the sheet closes, the list is told, the toast counts the rows.
            content->state().setMapping("nom", "nom");
            // The mapping is set directly on the state, without going through the combo boxes.
            content->state().setMapping("telephone", "telephone");
            sheet->findChild<QPushButton*>("importClients")->click();
            // The wait ends at the first non-zero count, and the next line then tells a single
            // call from a repeated one.
            EXPECT_TRUE(waitUntil([&] { return imported != 0; }, "the list told of the import"));
            EXPECT_EQ(imported, 1);
            settle();
            EXPECT_FALSE(sheet && sheet->isOpen());
            while (ModalOverlay::closeTop()) {}
            settle();
        }
    }
}

TEST_F(ImportSheetsTest, TheProductSheetWalksItsThreeStepsAndAReopenedSheetStartsAgain) {
    const QString file = workbook(12);
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            auto h = host(size);
            BottomSheet* sheet = ProduitImportSheet::open(h.get(), service(), shop(), toasts, picker);
            auto* content = sheet->findChild<ProduitImportSheet*>();
            ASSERT_TRUE(content);
            // The bar counts from 1 while state().step() counts from 0: a new sheet is at step 0
            // with the bar at 1, and the preview is step 2 with the bar at 3.
            EXPECT_EQ(content->stepBar()->value(), 1);
            EXPECT_EQ(content->stepBar()->maximum(), 3);
            shoot(h.get(), "produits_step0", {{tr("import_products"), tr("select_excel_file"), tr("click_to_select_file")},
                                              {"fileBox", "selectFile", "downloadTemplate"}, {}});
            // The button exists only once a file with rows has been read, which is why its
            // appearance is what the wait below looks for.
            EXPECT_FALSE(sheet->findChild<QPushButton*>("next"));
            picker->answers.push_back(file);
            sheet->findChild<QPushButton*>("selectFile")->click();
            settleUntil([&] { return sheet->findChild<QPushButton*>("next") != nullptr; });
            shoot(h.get(), "produits_step0_file", {{tr("file_selected"), "stock.xlsx", tr("change_file")}, {"next"}, {}});
            sheet->findChild<QPushButton*>("next")->click();
            settle();
            EXPECT_EQ(content->stepBar()->value(), 2);
            EXPECT_TRUE(sheet->findChild<QWidget*>("required_stock"));
            shoot(h.get(), "produits_step1", {{tr("column_mapping"), tr("product_name"), tr("required")},
                                              {"fieldCard_nom", "mapping_categorie"}, {}});
            // The sheet's headers picked by themselves.
            for (const auto& [field, column] : std::vector<std::pair<QString, QString>>{
                     {"nom", "Nom"}, {"prix_vente", "Prix Vente"}, {"prix_achat", "Prix Achat"}, {"stock", "Stock"}}) {
                // Inside this loop the name means the field's combo box and hides the fixture's
                // file picker.
                auto* picker = sheet->findChild<QComboBox*>("mapping_" + field);
                ASSERT_TRUE(picker);
                EXPECT_EQ(picker->currentText(), column) << field.toStdString();
            }
            sheet->findChild<QPushButton*>("next")->click();
            settle();
            EXPECT_EQ(content->stepBar()->value(), 3);
            EXPECT_TRUE(sheet->findChild<QWidget*>("previewLine4"));
            EXPECT_FALSE(sheet->findChild<QWidget*>("previewLine5"));
            EXPECT_FALSE(sheet->findChild<QWidget*>("notImported")) << "every row is imported";
            shoot(h.get(), "produits_step2", {{tr("preview_and_confirmation"), content->state().countText(), "Article 1"},
                                              {"importInfo", "previewPanel", "import"}, {}});
            sheet->close();
            settle();
            // Opened on the same host with the same picker, so a step or a path kept anywhere
            // outside the closed sheet would show up in the new one.
            BottomSheet* again = ProduitImportSheet::open(h.get(), service(), shop(), toasts, picker);
            auto* fresh = again->findChild<ProduitImportSheet*>();
            EXPECT_EQ(fresh->state().step(), 0);
            EXPECT_FALSE(fresh->state().filePath());
            while (ModalOverlay::closeTop()) {}
            settle();
        }
    }
}

// The notice takes the place of the way forward: no next button appears, yet selectFile is still
// there so that another file can be chosen.
TEST_F(ImportSheetsTest, AHeaderOnlyProductFileSaysItHasNoRowsAndKeepsThePicker) {
    const QString file = workbook(0);
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            auto h = host(size);
            BottomSheet* sheet = ProduitImportSheet::open(h.get(), service(), shop(), toasts, picker);
            picker->answers.push_back(file);
            sheet->findChild<QPushButton*>("selectFile")->click();
            settleUntil([&] { return sheet->findChild<QWidget*>("noRowsNotice") != nullptr; });
            EXPECT_FALSE(sheet->findChild<QPushButton*>("next"));
            shoot(h.get(), "produits_step0_empty", {{tr("import_no_rows"), "stock.xlsx", tr("change_file")},
                                                    {"noRowsNotice", "selectFile"}, {}});
            while (ModalOverlay::closeTop()) {}
            settle();
        }
    }
}

// Rows the import leaves out are listed on the preview, each with its reason, before anything
// is written.
TEST_F(ImportSheetsTest, ThePreviewListsTheRowsLeftOut) {
    // Row 1 is the header and row 2 the only product with a name. The ten rows added below, 3 to
    // 12, carry a price and a stock, so they lack nothing but the name.
    Rows rows{{"Nom", "Prix Vente", "Stock"}, {"Riz", 1500, 5}};
    for (int i = 0; i < 10; ++i) rows.push_back({"", 100 + i, 1});
    const QString path = cw.world.folder() + "/sans_nom.xlsx";
    ASSERT_TRUE(writeWorkbook(path, rows));
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            auto h = host(size);
            BottomSheet* sheet = ProduitImportSheet::open(h.get(), service(), shop(), toasts, picker);
            auto* content = sheet->findChild<ProduitImportSheet*>();
            picker->answers.push_back(path);
            sheet->findChild<QPushButton*>("selectFile")->click();
            settleUntil([&] { return sheet->findChild<QPushButton*>("next") != nullptr; });
            sheet->findChild<QPushButton*>("next")->click();
            settle();
            sheet->findChild<QPushButton*>("next")->click();
            settle();
            ASSERT_EQ(content->state().step(), 2);
            auto* left = sheet->findChild<QLabel*>("notImportedRows");
            ASSERT_TRUE(left);
            EXPECT_EQ(left->text(), content->state().notImportedText());
            // The row is given as the spreadsheet numbers it, header included, so the first
            // nameless row is 3.
            EXPECT_TRUE(left->text().contains(tr("import_failed_row").replace("{row}", "3").replace("{reason}", tr("import_row_without_name"))));
            // Ten rows are left out and the closing text counts 2 more, so eight are listed one by
            // one.
            EXPECT_TRUE(left->text().contains(tr("import_more_failures").replace("{count}", "2")));
            shoot(h.get(), "produits_step2_left_out",
                  {{content->state().countText(), "Riz"}, {"importInfo", "notImported", "previewPanel", "import"}, {}});
            while (ModalOverlay::closeTop()) {}
            settle();
        }
    }
}

TEST_F(ImportSheetsTest, TheProgressBarAndTheSummaryRender) {
    ExcelImportSummary summary;
    summary.created = 450;
    // Rows 452 to 501 make 50 failures. With the header in row 1, the 450 created ones would fill
    // rows 2 to 451.
    for (int row = 452; row <= 501; ++row) summary.failed.push_back({row, tr("action_not_permitted")});
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            auto h = host(size);
            auto* bar = new ProgressOverlay(h.get());
            // Set before the overlay opens, so that it first appears with its figures already in
            // place.
            bar->setProgress(450, 1000, ImportRunner::progressText(450, 1000));
            bar->open();
            EXPECT_EQ(bar->text(), tr("import_progress").replace("{done}", "450").replace("{total}", "1000"));
            shoot(h.get(), "progress", {{bar->text()}, {"progressBar"}, {}});
            // Closed and settled first, so that the next render shows the summary without the bar
            // over it.
            bar->close();
            settle();

            // Filled in by hand as a finished import with some failures, which lets report be
            // tested without a run.
            ImportOutcome outcome;
            outcome.kind = ImportOutcome::Kind::done;
            outcome.summary = summary;
            outcome.message = CountText::tr("clients_imported_successfully", 450);
            outcome.title = tr("import_successful");
            ImportRunner::report(toasts, outcome, h.get());
            // The expected text takes its count from the 450 created rows and its other figure
            // from the 50 entries in summary.failed.
            shoot(h.get(), "summary", {{CountText::trParams("import_summary", "created", 450, {{"failed", "50"}})}, {}, {}});
            while (ModalOverlay::closeTop()) {}
            settle();
        }
    }
}

}  // namespace
