/*
 * Drives the customer import screen's state from the choice of a workbook to the stored customers,
 * with a fake file picker and a fake launcher in place of the desktop. A test writes a workbook,
 * has the picker answer with its path, maps columns to fields, runs the import and reads the
 * shop's customers back. The mapping must come after the choice, since it refers to the columns of
 * the file just read. One world object holds the database, the fakes and the state, so each test
 * starts from nothing.
 */
#include "catalogue/catalogue_world.h"
#include "customers/customer_directory.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "session/boutique.h"
#include "spreadsheet/client_import_state.h"
#include "spreadsheet/import_fixture.h"
#include "spreadsheet/workbook_fixture.h"
#include "support/faulty_client.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;
using Rows = std::vector<std::vector<Value>>;

Boutique shop() {
    Boutique b;
    b.id = QStringLiteral("b1");
    b.nom = QStringLiteral("Chez Vuz");
    b.devise = QStringLiteral("GNF");
    return b;
}

// The members are built in the order they are declared, so the state comes last: its constructor
// is given the world, the picker and the launcher.
struct ClientImportWorld {
    explicit ClientImportWorld(TestWorld::Options options = {})
        : cw(options),
          state(ExcelService(cw.world.session(), cw.world.db(), cw.world.guard(), cw.world.folder() + "/Documents"), shop(),
                picker, launcher) {}

    QString workbook(const Rows& rows, const QString& name = "clients.xlsx") {
        const QString path = cw.world.folder() + "/" + name;
        EXPECT_TRUE(writeWorkbook(path, rows));
        return path;
    }
    // Picks the file and waits for its read.
    void choose(const std::optional<QString>& path) {
        // The answer is queued before browse() asks for it. An empty optional stands for a picker
        // closed without a choice.
        picker.answers.push_back(path);
        await(state.browse());
    }
    std::map<QString, Map> customers() {
        CatalogueWorld::spin();
        std::map<QString, Map> out;
        const docdb::QuerySnapshot snap = await(CustomerDirectory(cw.session, cw.db(), cw.world.guard()).paginate(shop()).get());
        // Keyed by name, and emplace keeps the first of two equal names, so a size checked on this
        // map counts distinct names.
        for (const auto& d : snap.docs()) out.emplace(d.data().value("nom").toString(), d.data());
        return out;
    }

    CatalogueWorld cw;
    FakePicker picker;
    FakeLauncher launcher;
    ClientImportState state;
};

Rows numberedClients(int count) {
    Rows rows{{"Nom", "Téléphone", "Adresse"}};
    for (int i = 1; i <= count; ++i) rows.push_back({QStringLiteral("Client %1").arg(i), QStringLiteral("62%1").arg(i), "Kaloum"});
    return rows;
}

TEST(ClientImportState, AHeaderOnlyFileOffersTheFieldsWithoutPreviewAndTheImportNamesBothRequiredFields) {
    ClientImportWorld w;
    w.choose(w.workbook({{"Nom", "Téléphone", "Adresse"}}));
    EXPECT_EQ(w.state.fileName(), "clients.xlsx");
    // The header list exists but is empty: the file was read and had no data line. After a refused
    // file the mapping is not shown at all.
    ASSERT_TRUE(w.state.headers());
    EXPECT_TRUE(w.state.headers()->isEmpty()) << "the mapping offers no_mapping only";
    EXPECT_TRUE(w.state.showsMapping());
    EXPECT_FALSE(w.state.showsPreview());
    EXPECT_TRUE(w.state.showsImport());
    const ImportOutcome out = await(w.state.importClients());
    EXPECT_EQ(out.kind, ImportOutcome::Kind::refused);
    // With nothing mapped, the message names the name and the phone in that order. The address is
    // not required.
    EXPECT_EQ(out.message, tr("map_required_fields") + ": " + tr("client_name") + ", " + tr("phone"));
    EXPECT_EQ(out.title, tr("missing_fields"));
    // A refusal comes before any write.
    EXPECT_TRUE(w.customers().empty());
}

TEST(ClientImportState, TwelveLinesAreCountedInThePreviewTitleAndChangeForgetsFileAndMappings) {
    ClientImportWorld w;
    w.choose(w.workbook(numberedClients(12)));
    ASSERT_TRUE(w.state.rows());
    EXPECT_EQ(w.state.rows()->size(), 12u);
    // These are the names the columns go by in the mapping, not the texts of the header row.
    EXPECT_EQ(*w.state.headers(), (QStringList{"nom", "telephone", "adresse"}));
    EXPECT_EQ(w.state.previewTitle(), tr("data_preview") + " (12 " + tr("rows") + ")");
    w.state.setMapping("nom", "nom");
    w.state.setMapping("telephone", "telephone");

    // A cancelled picker changes nothing.
    w.choose(std::nullopt);
    // The second pick shows that the picker was really asked again, so the unchanged state below
    // comes from the cancelled answer.
    EXPECT_EQ(w.picker.picks, 2);
    EXPECT_EQ(w.state.fileName(), "clients.xlsx");
    EXPECT_EQ(w.state.rows()->size(), 12u);
    EXPECT_EQ(w.state.mappingOf("nom"), "nom");

    w.state.change();
    EXPECT_FALSE(w.state.filePath());
    EXPECT_FALSE(w.state.rows());
    EXPECT_FALSE(w.state.showsMapping());
    // A field without a column gives an empty text, and change() brings every field back to that.
    for (const QString& f : ClientImportState::fields()) EXPECT_EQ(w.state.mappingOf(f), "") << f.toStdString();
}

TEST(ClientImportState, EachFieldTakesTheColumnMappedToItAndTheFileIsReadAgainAtTheImport) {
    ClientImportWorld w;
    // The phone first: once mapped, it is imported as the phone.
    const QString path = w.workbook({{"Téléphone", "Nom"}, {"620000001", "Awa"}, {"", "Sans téléphone"}});
    w.choose(path);
    ASSERT_EQ(w.state.rows()->size(), 1u) << "a line with an empty first cell is not read, even with a name";
    // Columns are named by position: the first is "nom" whatever its header says. The phones stand
    // in the first column here, so the name takes "telephone" and the phone takes "nom".
    w.state.setMapping("nom", "telephone");
    w.state.setMapping("telephone", "nom");
    w.state.setMapping("email", "adresse");  // feeds nothing: a customer has no e-mail
    // Changed after the choice: the import reads it again.
    ASSERT_TRUE(writeWorkbook(path, {{"Téléphone", "Nom"}, {"620000001", "Awa"}, {"620000002", "Binta"}}));
    const ImportOutcome out = await(w.state.importClients());
    ASSERT_EQ(out.kind, ImportOutcome::Kind::done) << out.message.toStdString();
    // Two, although one line was read at the choice: Binta was added to the file afterwards.
    EXPECT_EQ(out.summary.created, 2);
    EXPECT_EQ(out.message, QString("2 clients importés avec succès"));
    const auto stored = w.customers();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.at("Awa").value("telephone").toString(), "+224620000001") << "kept in the international form";
    EXPECT_FALSE(stored.at("Awa").contains("adresse")) << "no column for the address";
    EXPECT_FALSE(stored.at("Awa").contains("email"));
    EXPECT_EQ(stored.at("Binta").value("telephone").toString(), "+224620000002");
}

TEST(ClientImportState, AFileOfMoreThanTenThousandLinesIsRefusedWhenChosen) {
    ClientImportWorld w;
    QSignalSpy failed(&w.state, &ClientImportState::failed);
    // 10 001 data lines under the header. The header itself does not count towards the limit, as
    // the second file shows by passing with exactly 10 000.
    w.choose(w.workbook(numberedClients(ExcelService::maxImportRows + 1)));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(),
              tr("file_loading_error") + ": " + tr("import_too_many_rows").replace("{max}", "10000"));
    EXPECT_TRUE(w.state.filePath()) << "the file stays shown as chosen";
    EXPECT_FALSE(w.state.showsMapping());
    EXPECT_FALSE(w.state.showsImport());

    // Exactly the limit is read.
    w.choose(w.workbook(numberedClients(ExcelService::maxImportRows), "limite.xlsx"));
    ASSERT_TRUE(w.state.rows());
    EXPECT_EQ(int(w.state.rows()->size()), ExcelService::maxImportRows);
}

TEST(ClientImportState, ARefusedBatchListsItsRowsAndTheToastCountsTheOthers) {
    TestWorld::Options o;
    // Asks for the client that can be told to fail, which the progress callback below relies on.
    o.faulty = true;
    ClientImportWorld w(o);
    w.choose(w.workbook(numberedClients(500)));
    w.state.setMapping("nom", "nom");
    w.state.setMapping("telephone", "telephone");
    // The second batch is refused by the server.
    const ExcelImportProgress progress = [&](int done, int) {
        if (done == ExcelService::documentsPerBatch)
            w.cw.world.faulty->failWith(docdb::FaultyClient::Kind::Commit,
                                        docdb::Error(docdb::Code::PermissionDenied, "refused by the rules"), false, 1);
    };
    const ImportOutcome out = await(w.state.importClients(progress));
    // A refused batch does not turn the import into a refusal: the outcome is still done, and the
    // summary carries the failures.
    ASSERT_EQ(out.kind, ImportOutcome::Kind::done);
    EXPECT_EQ(out.summary.created, 450);
    EXPECT_EQ(out.message, QString("450 clients importés avec succès"));
    ASSERT_EQ(out.summary.failed.size(), 50u);
    // The first batch fills sheet rows 2 to 451, because row 1 is the header. The 451st customer
    // is therefore row 452 and the 500th is row 501.
    EXPECT_EQ(out.summary.failed.front().number, 452) << "numbered as the sheet numbers its lines";
    EXPECT_EQ(out.summary.failed.back().number, 501);
    EXPECT_EQ(w.customers().size(), 450u);

    const QStringList lines = ImportOutcome::summaryText(out.summary).split('\n');
    // One line of totals, then the failures that are listed, then one line counting the rest.
    ASSERT_EQ(lines.size(), 2 + ImportOutcome::listedFailures);
    EXPECT_EQ(lines[0], QString("450 créés, 50 en échec"));
    EXPECT_EQ(lines[1], tr("import_failed_row").replace("{row}", "452").replace("{reason}", out.summary.failed.front().reason));
    EXPECT_EQ(lines.back(), tr("import_more_failures").replace("{count}", QString::number(50 - ImportOutcome::listedFailures)));
}

TEST(ClientImportState, TheTemplateIsWrittenAndOpened) {
    ClientImportWorld w;
    EXPECT_TRUE(w.state.downloadTemplate());
    // The launcher is a fake that records addresses, so the test starts no spreadsheet program.
    ASSERT_EQ(w.launcher.opened.size(), 1u);
    EXPECT_EQ(w.launcher.opened[0].toLocalFile(), w.cw.world.folder() + "/Documents/template_clients.xlsx");
}

}  // namespace
