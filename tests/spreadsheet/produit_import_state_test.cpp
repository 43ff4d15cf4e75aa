/*
 * These tests drive a product import from spreadsheet to stored documents: a file is chosen at
 * step 0, columns are mapped to product fields at step 1, and the rows are previewed at step 2
 * before the import writes them. ProduitImportWorld joins a catalogue world, a fake picker and the
 * state under test; tests queue a path, let the state pick it, then move with next() and back().
 * Results are read from the state, from its signals through QSignalSpy, and from the database.
 * Workbooks come either from plain rows or, where formulas or an edited template matter, from
 * sheet XML made by rowXml.
 */
#include "catalogue/catalogue_world.h"
#include "catalogue/produit.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "roles/role_permission_service.h"
#include "session/boutique.h"
#include "spreadsheet/import_fixture.h"
#include "spreadsheet/produit_import_state.h"
#include "spreadsheet/workbook_fixture.h"
#include "spreadsheet/zip_fixture.h"
#include "support/wait_until.h"

#include <QSignalSpy>

#include <variant>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;
using Rows = std::vector<std::vector<Value>>;

// The ids tie the fixtures together: "b1" is the shop that produits() queries and the seeded
// category belongs to, "E1" the enterprise of the role document. The activity type decides which
// fields are required.
Boutique shopOf(const QString& type = QStringLiteral("Commerce générale")) {
    return Boutique::fromJson("b1", Map{{"nom", "Kaloum"}, {"devise", "GNF"}, {"entreprise", Map{{"id", "E1"}}}, {"type_activite", type}});
}

// A list holding one row, so it serves whole as a header-only workbook, while kHeader[0] is the
// header row to put before hand-written data.
const Rows kHeader{{"Nom", "Prix Vente", "Prix Achat", "Stock", "Description", "Code Barres", "Catégorie"}};

// Prices and stock derive from the row's index so that a value betrays its column: article 2 sells
// at 1002, was bought at 802 and has a stock of 2. The rows stop after the stock, leaving
// description, barcode and category without cells.
Rows withProducts(int count) {
    Rows rows = kHeader;
    for (int i = 1; i <= count; ++i) rows.push_back({QStringLiteral("Article %1").arg(i), 1000 + i, 800 + i, i});
    return rows;
}

// Everything one test needs, built afresh by each test so that no file, mapping or stored product
// carries over from another.
struct ProduitImportWorld {
    // Only state is named in the initializer, yet cw and picker are ready by then because members
    // are built in declaration order. The "Documents" folder given to the service is where the
    // template test later finds its file.
    explicit ProduitImportWorld(const Boutique& shop = shopOf())
        : state(ExcelService(cw.world.session(), cw.world.db(), cw.world.guard(), cw.world.folder() + "/Documents"), shop, picker) {}

    // EXPECT_TRUE is used because the fatal ASSERT macros need a function returning void; a failed
    // write is therefore reported and the test goes on with the path.
    QString workbook(const Rows& rows, const QString& name = "produits.xlsx") {
        const QString path = cw.world.folder() + "/" + name;
        EXPECT_TRUE(writeWorkbook(path, rows));
        return path;
    }
    // The answer must be queued before pickFile() runs, since the picker takes an empty queue for
    // a cancel. Passing nullopt queues a cancel explicitly.
    void choose(const std::optional<QString>& path) {
        picker.answers.push_back(path);
        await(state.pickFile());
    }
    // The field's column as the user would pick it, or the mapping it has.
    std::map<QString, std::optional<QString>> mapping() const {
        // Two kinds of "no column" stay distinct here: nullopt is a field for which no column was
        // found, an empty string one the user set to no column.
        std::map<QString, std::optional<QString>> out;
        for (const QString& f : ProduitImportState::fields()) out[f] = state.mappingOf(f);
        return out;
    }
    // Reads the shop's products back from the database, keyed by name. emplace keeps the first of
    // two products with the same name, so the map's size counts products only while their names
    // differ.
    std::map<QString, Map> produits() {
        CatalogueWorld::spin();
        std::map<QString, Map> out;
        const docdb::QuerySnapshot snap = await(Produit::getByBoutique(cw.db(), "b1").get());
        for (const auto& d : snap.docs()) out.emplace(d.data().value("nom").toString(), d.data());
        return out;
    }

    // Keep this order: state is constructed from both cw and picker, so they must come before it,
    // and reverse destruction lets them outlive it.
    CatalogueWorld cw;
    FakePicker picker;
    ProduitImportState state;
};

// A template left unfilled: no next, the reason told, and another file can still be chosen.
TEST(ProduitImportState, AHeaderOnlyFileOffersNoNextSaysWhyAndAnotherFileCanBeChosen) {
    ProduitImportWorld w;
    // A file with rows goes first, so the header-only one that follows has something to replace.
    w.choose(w.workbook(withProducts(2), "ancien.xlsx"));
    ASSERT_TRUE(w.state.offersNext());
    EXPECT_FALSE(w.state.fileHasNoRows());
    // One workbook, asked for by its type.
    ASSERT_EQ(w.picker.requests.size(), 1u);
    EXPECT_EQ(w.picker.requests[0].nameFilters, QStringList{"Excel (*.xlsx)"});
    EXPECT_FALSE(w.picker.requests[0].several);

    w.choose(w.workbook(kHeader));
    EXPECT_EQ(w.state.fileName(), "produits.xlsx");
    EXPECT_TRUE(w.state.rows().empty()) << "the earlier file's rows are gone";
    EXPECT_TRUE(w.state.fileHasNoRows());
    EXPECT_FALSE(w.state.offersNext());
    // Calling next() although it is not offered shows that the state itself refuses the move,
    // whatever a screen displays.
    w.state.next();
    EXPECT_EQ(w.state.step(), 0);

    w.choose(std::nullopt);  // a cancel keeps the empty file and its notice
    EXPECT_TRUE(w.state.fileHasNoRows());
    w.choose(w.workbook(withProducts(3), "rempli.xlsx"));
    EXPECT_FALSE(w.state.fileHasNoRows());
    EXPECT_EQ(w.state.rows().size(), 3u);
    EXPECT_TRUE(w.state.offersNext());
}

TEST(ProduitImportState, RequiredFieldsByShopAndTheMissingOnesNamed) {
    {
        // The block ends this world before the laundry shop's world is built.
        ProduitImportWorld w;
        w.choose(w.workbook(withProducts(2)));
        w.state.next();
        ASSERT_EQ(w.state.step(), 1);
        // Attached after the file was read, so the single signal counted below can only come from
        // the refused next().
        QSignalSpy failed(&w.state, &ProduitImportState::failed);
        w.state.setMapping("stock", "");  // "no_column"
        w.state.next();
        EXPECT_EQ(w.state.step(), 1);
        ASSERT_EQ(failed.size(), 1);
        // The signal carries the message first and its title second. The message names the field
        // by its translated label, not by its key "stock".
        EXPECT_EQ(failed[0][0].toString(), tr("missing_fields_message").replace("{fields}", tr("initial_stock")));
        EXPECT_EQ(failed[0][1].toString(), tr("missing_fields"));
    }
    // A laundry shop leaves the stock unmapped and the preview shows "N/A" for it.
    ProduitImportWorld w(shopOf("Pressing & blanchisserie"));
    EXPECT_FALSE(w.state.isRequired("stock"));
    EXPECT_TRUE(w.state.isRequired("prix_vente"));
    // Twelve rows exceed what the preview shows: the count text says 12 while preview() holds 5.
    w.choose(w.workbook(withProducts(12)));
    w.state.next();
    w.state.setMapping("stock", "");
    w.state.next();
    ASSERT_EQ(w.state.step(), 2);
    EXPECT_EQ(w.state.countText(), QString("12 articles à importer"));
    const auto preview = w.state.preview();
    ASSERT_EQ(preview.size(), 5u);
    EXPECT_EQ(preview[0].nom, "Article 1");
    EXPECT_EQ(preview[0].prix, "1001");
    EXPECT_EQ(preview[0].stock, "N/A");
}

TEST(ProduitImportState, TheMappingDecidesEachFieldAndSurvivesBackAndNext) {
    ProduitImportWorld w;
    w.choose(w.workbook(withProducts(3)));
    w.state.next();
    // The sale price is pointed at the purchase column, and the purchase price is unmapped just
    // below, so one column feeds a field its header does not name.
    w.state.setMapping("prix_vente", "Prix Achat");
    for (const QString f : {"prix_achat", "description", "code_barres", "categorie"}) w.state.setMapping(f, "");
    w.state.next();
    ASSERT_EQ(w.state.step(), 2);
    // Going back and forward again must not run the matching afresh, which would return the sale
    // price to "Prix Vente" and the description to its own column.
    w.state.back();
    EXPECT_EQ(w.state.step(), 1);
    EXPECT_EQ(w.state.mappingOf("prix_vente"), "Prix Achat");
    EXPECT_EQ(w.state.mappingOf("description"), "");
    EXPECT_EQ(w.state.mappingOf("nom"), "Nom");
    w.state.next();
    ASSERT_EQ(w.state.step(), 2);

    const std::vector<ExcelRow> maps = w.state.productMaps();
    ASSERT_EQ(maps.size(), 3u);
    // 801 is 800 + 1, the first article's purchase price; its own sale price would have been 1001.
    EXPECT_EQ(maps[0].fields, (Map{{"nom", "Article 1"}, {"prix_vente", 801}, {"stock", 1}})) << "unmapped fields are absent";
    const ImportOutcome out = await(w.state.importProduits());
    ASSERT_EQ(out.kind, ImportOutcome::Kind::done);
    EXPECT_EQ(out.message, QString("3 articles importés"));
    const auto stored = w.produits();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.at("Article 2").value("prix_vente"), Value(802)) << "the purchase column feeds the sale price";
    // Unmapped fields are absent from the maps above but get defaults once stored: a purchase
    // price of 0 and the category "Sans catégorie".
    EXPECT_EQ(stored.at("Article 2").value("prix_achat"), Value(0));
    EXPECT_EQ(stored.at("Article 2").value("categorie").toMap().value("nom").toString(), "Sans catégorie");
}

TEST(ProduitImportState, ASecondUnreadableFileClearsTheRowsAndKeepsTheMapping) {
    ProduitImportWorld w;
    w.choose(w.workbook(withProducts(2)));
    // "Description" is a column that matching by name would not give to "nom", so finding it again
    // at the end proves the choice was kept and not made anew.
    w.state.setMapping("nom", "Description");
    // The name has the right extension but the content is plain text, so the failure comes from
    // reading it.
    QFile bad(w.cw.world.folder() + "/liste.xlsx");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a workbook");
    bad.close();
    QSignalSpy failed(&w.state, &ProduitImportState::failed);
    w.choose(bad.fileName());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][1].toString(), tr("error_reading_file"));
    // The new name is shown even though reading failed, while the rows and columns of the earlier
    // file are gone.
    EXPECT_EQ(w.state.fileName(), "liste.xlsx");
    EXPECT_TRUE(w.state.rows().empty());
    EXPECT_TRUE(w.state.columns().isEmpty());
    EXPECT_FALSE(w.state.offersNext());
    EXPECT_FALSE(w.state.fileHasNoRows()) << "the error tells why, not the empty-file notice";
    EXPECT_EQ(w.state.mappingOf("nom"), "Description");
}

// An enterprise's own role that may add products but makes no category: the rows of a new
// category fail with the refusal, the others land in the shop's existing one.
TEST(ProduitImportState, ARowWhoseCategoryCannotBeMadeIsReportedAndTheOthersAreCreated) {
    ProduitImportWorld w;
    useSession(w.cw.world);
    // The lambda holds the roles service by reference, so it must run while the world still
    // exists.
    w.cw.world.atEnd([&r = w.cw.world.roles()] { await(r.dispose()); });
    // The role grants viewing and adding products and leaves out the category permission; its name
    // "Saisie" is the one signed in with below.
    await(w.cw.db().doc("roles/r-stock").set(Map{{"nom", "Saisie"},
                                                  {"permissions", Array{"consulterLesProduits", "ajouterModifierDesProduits"}},
                                                  {"entreprise", Map{{"id", "E1"}}},
                                                  {"is_system", false}}));
    w.cw.put("categories/epicerie", Map{{"nom", "Épicerie"}, {"boutique", Map{{"id", "b1"}}}});
    w.cw.world.signUp();  // the roles are read for a signed-in account
    // The load is started but not awaited at once: waitUntil works with the test clock until the
    // task is ready, and only then is its result taken.
    auto loading = w.cw.world.roles().initialize(Map{{"id", "E1"}});
    ASSERT_TRUE(waitUntil(w.cw.world.clock, 200, [&] { return loading.isReady(); }, "the roles read"));
    await(std::move(loading));
    w.cw.signInAs(QStringLiteral("Saisie"));
    // Both checks guard the premise. Without the first no product could be created, and without
    // the second the new category would be made and no row would fail.
    ASSERT_TRUE(LocalSession::sessionUser(w.cw.world.kv())->can(UserAction::ajouterModifierDesProduits, w.cw.world.roles()));
    ASSERT_FALSE(LocalSession::sessionUser(w.cw.world.kv())->can(UserAction::ajouterModifierCategorie, w.cw.world.roles()));

    // Counting the header as row 1, Riz is row 2, Jus row 3 and Sucre row 4. Only Jus names a
    // category that does not exist yet, hence the failure numbered 3 below.
    w.choose(w.workbook({kHeader[0], {"Riz", 1500, 0, 4, "", "", "Épicerie"}, {"Jus", 500, 0, 2, "", "", "Boissons"},
                         {"Sucre", 900, 0, 1, "", "", "Épicerie"}}));
    w.state.next();
    w.state.next();
    const ImportOutcome out = await(w.state.importProduits());
    ASSERT_EQ(out.kind, ImportOutcome::Kind::done);
    EXPECT_EQ(out.summary.created, 2);
    ASSERT_EQ(out.summary.failed.size(), 1u);
    EXPECT_EQ(out.summary.failed[0].number, 3);
    EXPECT_EQ(out.summary.failed[0].reason, tr("action_not_permitted"));
    const auto stored = w.produits();
    EXPECT_EQ(stored.size(), 2u);
    // The row after the refused one is still imported, and its category text resolves to the
    // seeded document's id.
    EXPECT_EQ(stored.at("Sucre").value("categorie").toMap().value("id").toString(), "epicerie");
}

// A data row of inline texts and numbers, as sheet XML: a QString cell is a text, an int a
// number, a Formula a formula with its stored result if it has one.
struct Formula {
    // An expression without the leading equals sign, as the sheet XML holds it.
    QString expression;
    // With nullopt no value element is written at all, which differs from a stored 0.
    std::optional<int> stored;
};
using XmlCell = std::variant<std::monostate, QString, int, Formula>;

// The row number is 1-based and must match the place where the row is inserted, since it also goes
// into every cell reference.
QByteArray rowXml(int number, const std::vector<XmlCell>& cells) {
    QByteArray xml = "<row r=\"" + QByteArray::number(number) + "\">";
    // An empty cell (monostate) writes nothing, but the index still advances, so later cells keep
    // their column: {"Huile", 9000, {}, 4} in row 3 gives A3, B3 and D3.
    for (size_t c = 0; c < cells.size(); ++c) {
        const QByteArray ref = XlsxReader::cellName(int(c), number).toUtf8();
        // Texts and expressions are escaped because they may hold XML characters: C4&"kg" becomes
        // C4&amp;&quot;kg&quot;.
        if (const auto* t = std::get_if<QString>(&cells[c]))
            xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + t->toHtmlEscaped().toUtf8() + "</t></is></c>";
        else if (const auto* n = std::get_if<int>(&cells[c]))
            xml += "<c r=\"" + ref + "\"><v>" + QByteArray::number(*n) + "</v></c>";
        else if (const auto* f = std::get_if<Formula>(&cells[c]))
            xml += "<c r=\"" + ref + "\"><f>" + f->expression.toHtmlEscaped().toUtf8() + "</f>" +
                   (f->stored ? "<v>" + QByteArray::number(*f->stored) + "</v>" : QByteArray()) + "</c>";
    }
    return xml + "</row>";
}

// The product template the sheet itself writes, filled in as a person would, and chosen: every
// field finds its column by itself, the barcode typed with its leading zeros arrives as typed.
TEST(ProduitImportState, TheTemplateItWritesFilledInMapsEveryFieldByItself) {
    ProduitImportWorld w;
    QSignalSpy told(&w.state, &ProduitImportState::succeeded);
    // The template has to be written before it can be edited; the success signal is checked first
    // so that a failed write stops the test here.
    w.state.downloadTemplate();
    ASSERT_EQ(told.size(), 1);
    const QString path = w.cw.world.folder() + "/Documents/template_produits.xlsx";
    // The header already fills row 1, so the new rows are numbered 2 and 3 and go in just before
    // the closing tag. The barcode is given as a text, because a number would lose its leading
    // zeros.
    ASSERT_TRUE(editZipPart(path, "xl/worksheets/sheet1.xml", [](QByteArray sheet) {
        const QByteArray rows = rowXml(2, {QString("Riz 5 kg"), 15000, 12000, 10, QString("Sac"), QString("0012345"), QString("Épicerie")}) +
                                rowXml(3, {QString("Huile"), 9000, {}, 4});
        return sheet.replace("</sheetData>", rows + "</sheetData>");
    }));

    w.choose(path);
    EXPECT_EQ(w.state.columns(), ExcelService::produitHeaders());
    EXPECT_EQ(w.mapping(), (std::map<QString, std::optional<QString>>{
                               {"nom", "Nom"}, {"prix_vente", "Prix Vente"}, {"prix_achat", "Prix Achat"}, {"stock", "Stock"},
                               {"description", "Description"}, {"code_barres", "Code Barres"}, {"categorie", "Catégorie"}}));
    w.state.next();
    w.state.next();  // nothing picked by hand
    ASSERT_EQ(w.state.step(), 2);
    EXPECT_EQ(w.state.notImportedText(), "");
    const ImportOutcome out = await(w.state.importProduits());
    ASSERT_EQ(out.kind, ImportOutcome::Kind::done);
    EXPECT_EQ(out.summary.created, 2);
    EXPECT_TRUE(out.summary.failed.empty());
    const auto stored = w.produits();
    ASSERT_EQ(stored.size(), 2u);
    const Map& riz = stored.at("Riz 5 kg");
    // The single barcode cell is stored as a list of one.
    EXPECT_EQ(riz.value("code_barres"), Value(Array{"0012345"}));
    EXPECT_EQ(riz.value("prix_vente"), Value(15000));
    EXPECT_EQ(riz.value("prix_achat"), Value(12000));
    EXPECT_EQ(riz.value("description"), Value("Sac"));
    EXPECT_EQ(riz.value("categorie").toMap().value("nom"), Value("Épicerie"));
    // Huile's row ends at the stock, so its barcode list is empty and does not hold an empty text.
    EXPECT_EQ(stored.at("Huile").value("code_barres"), Value(Array{}));
}

// Headers in English, in another order, written carelessly, or naming nothing: each field takes
// the column its header names, forgiving case, accents, spaces and punctuation.
TEST(ProduitImportState, ColumnsAreMatchedByTheirHeaderNames) {
    using Mapping = std::map<QString, std::optional<QString>>;
    // The expected value for a field that matched no column; an empty string would mean a choice
    // made by the user.
    const std::optional<QString> none;
    // The headers are what the file holds, the columns what the state shows for them. The two
    // differ where a header is trimmed, empty or repeated.
    struct Case {
        const char* what;
        std::vector<Value> headers;
        QStringList columns;
        Mapping mapping;
    };
    // Column names must be distinct, as a mapping refers to a column by name. In the last case the
    // empty fourth header and the second "Nom" in fifth place are therefore named by their
    // letters, D and E. "Prix" alone matches neither price, and "Article" does not take the name
    // from "Nom".
    const std::vector<Case> cases = {
        {"English, in another order",
         {"Barcode", "Name", "Category", "Sale Price", "Stock", "Purchase Price", "Description"},
         {"Barcode", "Name", "Category", "Sale Price", "Stock", "Purchase Price", "Description"},
         {{"nom", "Name"}, {"prix_vente", "Sale Price"}, {"prix_achat", "Purchase Price"}, {"stock", "Stock"},
          {"description", "Description"}, {"code_barres", "Barcode"}, {"categorie", "Category"}}},
        {"case, accents, spaces and punctuation",
         {"  NOM ", "prix_vente", "PRIX-ACHAT", "stock", "code barres", "categorie"},
         {"NOM", "prix_vente", "PRIX-ACHAT", "stock", "code barres", "categorie"},
         {{"nom", "NOM"}, {"prix_vente", "prix_vente"}, {"prix_achat", "PRIX-ACHAT"}, {"stock", "stock"},
          {"description", none}, {"code_barres", "code barres"}, {"categorie", "categorie"}}},
        {"the fields' display names",
         {"Nom de l'article", "Prix de vente", "Stock initial", "Code-barres", "Purchase price"},
         {"Nom de l'article", "Prix de vente", "Stock initial", "Code-barres", "Purchase price"},
         {{"nom", "Nom de l'article"}, {"prix_vente", "Prix de vente"}, {"prix_achat", "Purchase price"},
          {"stock", "Stock initial"}, {"description", none}, {"code_barres", "Code-barres"}, {"categorie", none}}},
        {"unknown, empty and repeated headers",
         {"Article", "Nom", "Prix", Value(), "Nom", "Stock"},
         {"Article", "Nom", "Prix", tr("import_column_letter").replace("{letter}", "D"),
          tr("import_column_letter").replace("{letter}", "E"), "Stock"},
         {{"nom", "Nom"}, {"prix_vente", none}, {"prix_achat", none}, {"stock", "Stock"},
          {"description", none}, {"code_barres", none}, {"categorie", none}}},
    };
    // A fresh world for each case, since a state that has already read a file carries its mapping
    // to the next one.
    for (const Case& c : cases) {
        ProduitImportWorld w;
        // One data row as wide as the header keeps the file from counting as empty; its values
        // play no part in the matching.
        std::vector<Value> data(c.headers.size(), Value(1));
        data[0] = "Riz";
        w.choose(w.workbook({c.headers, data}));
        EXPECT_EQ(w.state.columns(), c.columns) << c.what;
        EXPECT_EQ(w.mapping(), c.mapping) << c.what;
    }
}

// The mapping found stays the user's to change; another file keeps the choices it can still
// honour and matches the rest anew.
TEST(ProduitImportState, TheUserChangesTheMappingFoundAndAnotherFileKeepsWhatItCan) {
    ProduitImportWorld w;
    w.choose(w.workbook({{"Name", "Sale Price", "Purchase Price", "Stock", "Description"}, {"Riz", 1500, 1200, 3, "Sac"}}, "en.xlsx"));
    w.state.next();
    // Both changes go against what the headers suggest, so they can be told apart from matching
    // when the second file arrives.
    w.state.setMapping("prix_vente", "Purchase Price");
    w.state.setMapping("description", "");
    w.state.next();
    ASSERT_EQ(w.state.step(), 2);
    EXPECT_EQ(w.state.preview().at(0).prix, "1200");
    // Two steps back lead from the preview to the file choice.
    w.state.back();
    w.state.back();

    // "Purchase Price" would not match the sale price by name, and "Description" would match its
    // own field, so the first two checks hold only if the user's choices outrank the matching.
    w.choose(w.workbook({{"Nom", "Purchase Price", "Description", "Stock"}, {"Huile", 900, "Bidon", 2}}, "fr.xlsx"));
    EXPECT_EQ(w.state.mappingOf("prix_vente"), "Purchase Price") << "chosen, and the file has it";
    EXPECT_EQ(w.state.mappingOf("description"), "") << "no column, as chosen";
    EXPECT_EQ(w.state.mappingOf("nom"), "Nom") << "the earlier file's column is gone: matched anew";
    EXPECT_EQ(w.state.mappingOf("stock"), "Stock");
}

// A formula the file holds no result for (a sheet written by a program that never calculated
// it) leaves its row out with the cell named, as does a row without a name; both are counted
// in the preview and in the summary. Blank rows are no rows, and an unmapped column's formula
// does not matter.
TEST(ProduitImportState, EveryRowLeftOutIsCountedAndToldWithItsReason) {
    ProduitImportWorld w;
    const QString path = w.cw.world.folder() + "/formules.xlsx";
    // Row by row: 2 is complete, 3 lacks the price's result, 4 has its formula in "Remarque",
    // which no field uses, 5 lacks the name's result, 6 has a price but only a space for a name, 7
    // holds nothing but blanks, and 8 has a formula with its result, 4.
    const QByteArray sheet = "<worksheet><sheetData>" +
        rowXml(1, {QString("Nom"), QString("Prix Vente"), QString("Stock"), QString("Remarque")}) +
        rowXml(2, {QString("Riz"), 1500, 5}) +
        rowXml(3, {QString("Huile"), Formula{"B2*2", {}}, 3}) +
        rowXml(4, {QString("Sucre"), 900, 1, Formula{"C4&\"kg\"", {}}}) +
        rowXml(5, {Formula{"\"Sav\"&\"on\"", {}}, 700, 2}) +
        rowXml(6, {QString(" "), 400, 1}) +
        rowXml(7, {QString(" "), {}, QString("")}) +
        rowXml(8, {QString("Thé"), 300, Formula{"2+2", 4}}) +
        "</sheetData></worksheet>";
    ASSERT_TRUE(writeZip(path, {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels},
                                {"xl/worksheets/sheet1.xml", sheet}}));
    w.choose(path);
    // Rows 2 to 8 make seven, less the blank one. The rows that cannot be imported are still among
    // these six; they are set apart later.
    EXPECT_EQ(w.state.rows().size(), 6u) << "row 7 is blank";
    w.state.next();
    w.state.next();
    ASSERT_EQ(w.state.step(), 2);

    const auto formula = [](const char* cell) { return tr("import_formula_without_value").replace("{cell}", cell); };
    // Failures are listed in sheet order under the sheet's own row numbers. Skipping the blank row
    // does not shift them, and the blank name has a reason of its own.
    const std::vector<std::pair<int, QString>> left{{3, formula("B3")}, {5, formula("A5")}, {6, tr("import_row_without_name")}};
    std::vector<std::pair<int, QString>> told;
    for (const ExcelRowFailure& f : w.state.notImported()) told.emplace_back(f.number, f.reason);
    EXPECT_EQ(told, left);
    // Six rows less the three left out.
    EXPECT_EQ(w.state.countText(), QString("3 articles à importer"));
    const QString notice = w.state.notImportedText();
    EXPECT_TRUE(notice.startsWith(QString("3 lignes ne seront pas importées :"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(tr("import_failed_row").replace("{row}", "3").replace("{reason}", formula("B3"))));
    std::vector<QString> previewed;
    for (const auto& line : w.state.preview()) previewed.push_back(line.nom);
    // The preview lists importable rows only, so Huile is absent although its name could be read.
    EXPECT_EQ(previewed, (std::vector<QString>{"Riz", "Sucre", "Thé"}));

    const ImportOutcome out = await(w.state.importProduits());
    ASSERT_EQ(out.kind, ImportOutcome::Kind::done);
    EXPECT_EQ(out.summary.created, 3);
    // The list is reused: the import's summary must report the same rows and reasons that the
    // preview announced.
    told.clear();
    for (const ExcelRowFailure& f : out.summary.failed) told.emplace_back(f.number, f.reason);
    EXPECT_EQ(told, left) << "6 rows in: 3 created, 3 failed";
    EXPECT_TRUE(ImportOutcome::summaryText(out.summary)
                    .startsWith(QString("3 créés, 3 en échec")));
    const auto stored = w.produits();
    EXPECT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.at("Thé").value("stock"), Value(4)) << "a formula's stored result is its value";
}

}  // namespace
