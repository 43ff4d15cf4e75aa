/*
 * Tests the two halves of the spreadsheet service against a test database: reading a workbook into
 * numbered rows, and saving such rows as a shop's customers or products. Rows keep their sheet
 * number all the way, so that a failed row can be reported by it. Most saving tests skip the
 * workbook and hand over rows built in code, while the last test runs a real file through both
 * halves. Results are read back from the stored documents. The templates are checked by opening
 * the XML inside the written file.
 */
#include "catalogue/catalogue_rights.h"
#include "catalogue/catalogue_world.h"
#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "customers/customer_directory.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "roles/default_role_permissions.h"
#include "session/boutique.h"
#include "spreadsheet/excel_service.h"
#include "spreadsheet/workbook_fixture.h"
#include "spreadsheet/xlsx_template_writer.h"
#include "spreadsheet/zip_fixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

// The variable points to the source tree. When it is not set, the path is taken from the working
// directory.
QString sourceFile(const QString& relative) {
    return QDir(qEnvironmentVariable("DORVIK_SOURCE_DIR")).filePath(relative);
}

Boutique excelShop(const QString& devise = QStringLiteral("GNF"), const QString& id = QStringLiteral("b1")) {
    Boutique b;
    b.id = id;
    b.nom = QStringLiteral("Chez Vuz");
    b.devise = devise;
    return b;
}

// Rows as a column mapping would hand them, numbered as sheet rows from 2.
std::vector<ExcelRow> rowsOf(const std::vector<Map>& maps) {
    std::vector<ExcelRow> out;
    // The size is read before the push, so the first map gets number 2, the first row under a
    // header.
    for (const Map& m : maps) out.push_back({int(out.size()) + 2, m});
    return out;
}

// Turns the rows into plain pairs, which can be compared as whole vectors with one expectation.
std::vector<std::pair<int, Map>> numbered(const std::vector<ExcelRow>& rows) {
    std::vector<std::pair<int, Map>> out;
    for (const ExcelRow& r : rows) out.emplace_back(r.number, r.fields);
    return out;
}

// The names of the sheets a workbook lists, in order.
QStringList sheetNames(const QString& path) {
    // A missing part gives an empty text and so an empty list: the comparison fails instead of the
    // test crashing.
    const QString xml = QString::fromUtf8(readZipPart(path, "xl/workbook.xml").value_or(QByteArray()));
    QStringList names;
    // The space after "sheet" keeps the enclosing sheets element from matching. The name is taken
    // as written in the XML, with its entities not decoded.
    static const QRegularExpression sheet(R"re(<sheet [^>]*name="([^"]*)")re");
    for (auto m = sheet.globalMatch(xml); m.hasNext();) names << m.next().captured(1);
    return names;
}

// Adds the service and readers of stored data to the catalogue world. The service is a member of
// the derived type, so the session, database and guard it is given already exist when it is built.
struct ImportWorld : CatalogueWorld {
    ImportWorld() : service(world.session(), world.db(), world.guard(), world.folder() + "/Documents") {}

    // The shop's products by name.
    std::map<QString, Map> produits(const QString& boutiqueId = "b1") {
        spin();
        std::map<QString, Map> out;
        const docdb::QuerySnapshot snap = await(Produit::getByBoutique(db(), boutiqueId).get());
        // Of two products with one name only the first is kept. Tests that expect duplicates count
        // with produitCount() instead.
        for (const auto& d : snap.docs())
            out.emplace(d.data().value("nom").toString(), d.data());
        return out;
    }
    // Counts the whole collection, whatever the shop and however often a name occurs. That lets it
    // prove that an import made duplicates, or that it wrote nothing at all.
    int produitCount() {
        spin();
        return int(await(db().collection("produits").get()).size());
    }
    // The shop's category names, sorted, a name made twice listed twice.
    QStringList categories(const QString& boutiqueId = "b1") {
        spin();
        QStringList out;
        const docdb::QuerySnapshot snap = await(Categorie::get(db(), boutiqueId).get());
        for (const auto& d : snap.docs()) out << d.data().value("nom").toString();
        // Sorted by character code, so accented capitals come after plain letters: "Sans
        // catégorie" stands before "Épicerie", and "épicerie" is last. The expected lists follow
        // this order.
        out.sort();
        return out;
    }
    QString file(const QString& name) { return world.folder() + "/" + name; }

    ExcelService service;
};

TEST(ExcelService, TemplatesHoldTheHeaderRowOnlyAndReadBackFilledIn) {
    ImportWorld w;
    // An older template is replaced.
    QDir().mkpath(w.file("Documents"));
    // The old file is not a workbook at all, so generating the template has to replace it without
    // reading it.
    QFile old(w.file("Documents/template_clients.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older, damaged template");
    old.close();

    const QString clients = w.service.generateTemplate();
    const QString produits = w.service.generateProduitsTemplate();
    EXPECT_EQ(clients, w.file("Documents/template_clients.xlsx"));
    EXPECT_EQ(produits, w.file("Documents/template_produits.xlsx"));
    EXPECT_EQ(sheetNames(clients), QStringList{"Clients"});
    EXPECT_EQ(sheetNames(produits), QStringList{"Produits"});

    // The column count sets how many cells each row returns, and cells the sheet does not have
    // come back as empty values.
    const auto rowsOfFile = [](const QString& path, int columns) {
        std::vector<std::vector<Value>> out;
        for (const XlsxRow& r : XlsxReader::readFirstSheet(path, columns)) out.push_back(r.cells);
        return out;
    };
    // Four columns are asked for although the template has three. The empty fourth cell shows that
    // no further header was written.
    EXPECT_EQ(rowsOfFile(clients, 4), (std::vector<std::vector<Value>>{{"Nom", "Téléphone", "Adresse", Value()}}));
    EXPECT_EQ(rowsOfFile(produits, 7),
              (std::vector<std::vector<Value>>{
                  {"Nom", "Prix Vente", "Prix Achat", "Stock", "Description", "Code Barres", "Catégorie"}}));
    // A template imported untouched holds no data row, so it gives an empty list and no error.
    EXPECT_TRUE(await(w.service.importClients(clients)).empty());
    EXPECT_TRUE(await(w.service.importProduits(produits)).empty());
    // Hidden files are listed as well, so a leftover temporary file would be seen even under a
    // dotted name.
    EXPECT_EQ(QDir(w.file("Documents")).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no partial file left";

    // Filled in under the template's headers and imported again.
    ASSERT_TRUE(writeWorkbook(clients, {{"Nom", "Téléphone", "Adresse"}, {"Awa", 620000001, "Kaloum"}}, "Clients"));
    ASSERT_TRUE(writeWorkbook(produits, {{"Nom", "Prix Vente", "Prix Achat", "Stock", "Description", "Code Barres", "Catégorie"},
                                         {"Riz", 1500, 1200, 10, "Sac", "301", "Épicerie"}},
                              "Produits"));
    // The phone was typed as a number and comes back as text, the form a phone needs.
    EXPECT_EQ(numbered(await(w.service.importClients(clients))),
              (std::vector<std::pair<int, Map>>{{2, Map{{"nom", "Awa"}, {"telephone", "620000001"}, {"adresse", "Kaloum"}}}}));
    // Prices and stock stay numbers, unlike the phone above, and the category is carried as its
    // plain name.
    EXPECT_EQ(numbered(await(w.service.importProduits(produits))),
              (std::vector<std::pair<int, Map>>{
                  {2, Map{{"nom", "Riz"}, {"prix_vente", 1500}, {"prix_achat", 1200}, {"stock", 10},
                          {"description", "Sac"}, {"code_barres", "301"}, {"categorie", "Épicerie"}}}}));
}

// The number format a spreadsheet program applies to what is typed into each column of the
// first sheet, by column letter ("General" where the column has no style): read from the file's
// own column styles and its style table, as the program reads them.
std::map<QString, QString> columnFormats(const QString& path, int columns) {
    // Indexed from 0, while the sheet's XML counts its columns from 1. Columns not mentioned there
    // keep style 0.
    std::vector<int> styleOf(size_t(columns), 0);
    QXmlStreamReader sheet(readZipPart(path, "xl/worksheets/sheet1.xml").value_or(QByteArray()));
    while (!sheet.atEnd())
        if (sheet.readNext() == QXmlStreamReader::StartElement && sheet.name() == u"col") {
            const auto a = sheet.attributes();
            // One col element covers a range with both ends included. A range may run far past the
            // columns asked for, so the second condition keeps the index inside the vector.
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt() && c <= columns; ++c)
                styleOf[size_t(c - 1)] = a.value("style").toInt();
        }
    // A column's style number is a position in this list, so the entries must be pushed in file
    // order and none may be added from elsewhere.
    std::vector<int> formatOfStyle;
    std::map<int, QString> customFormats;
    QXmlStreamReader styles(readZipPart(path, "xl/styles.xml").value_or(QByteArray()));
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        if (token == QXmlStreamReader::StartElement && styles.name() == u"numFmt")
            customFormats[styles.attributes().value("numFmtId").toInt()] = styles.attributes().value("formatCode").toString();
        // The style table also has xf elements outside cellXfs, in cellStyleXfs. Counting those
        // would shift every position, so the flag goes up at the opening tag and down at the
        // closing one.
        if (styles.name() == u"cellXfs") inCellXfs = token == QXmlStreamReader::StartElement;
        if (inCellXfs && token == QXmlStreamReader::StartElement && styles.name() == u"xf")
            formatOfStyle.push_back(styles.attributes().value("numFmtId").toInt());
    }
    std::map<QString, QString> out;
    for (int c = 0; c < columns; ++c) {
        const int style = styleOf[size_t(c)];
        // A style number beyond the table gives -1, which ends as "?" and fails the comparison
        // visibly.
        const int id = style < int(formatOfStyle.size()) ? formatOfStyle[size_t(style)] : -1;
        // 49 is the built-in text format "@", 0 the general one.
        out[XlsxReader::columnName(c)] = id == 49 ? "@" : id == 0 ? "General" : customFormats.count(id) ? customFormats[id] : "?";
    }
    return out;
}

// A barcode typed as 0012345 into a number column loses its zeros in a spreadsheet program:
// the template's barcode column is a text column, the others keep the general format.
TEST(ExcelService, TheProductTemplatesBarcodeColumnIsText) {
    ImportWorld w;
    const QString produits = w.service.generateProduitsTemplate();
    // F is the sixth column, the barcodes. The product template must differ from the general
    // format there and nowhere else.
    EXPECT_EQ(columnFormats(produits, 7), (std::map<QString, QString>{{"A", "General"}, {"B", "General"}, {"C", "General"},
                                                                     {"D", "General"}, {"E", "General"}, {"F", "@"},
                                                                     {"G", "General"}}));
    // The text format applies to the column as a whole, header included, and the header must still
    // read back unchanged.
    EXPECT_EQ(XlsxReader::readFirstSheet(produits, 7)[0].cells[5], Value("Code Barres"));
    EXPECT_EQ(columnFormats(w.service.generateTemplate(), 3),
              (std::map<QString, QString>{{"A", "General"}, {"B", "General"}, {"C", "General"}}));
}

TEST(ExcelService, ATemplateThatCannotBeWrittenGetsTheFixedMessage) {
    ImportWorld w;
    // A plain file stands where the service expects its folder, so nothing can be created under
    // that path.
    QFile blocker(w.file("not_a_folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ExcelService service(w.world.session(), w.world.db(), w.world.guard(), w.file("not_a_folder"));
    // Both generators have the same signature, so one loop of member pointers puts them through
    // the same check.
    for (const auto& generate : {&ExcelService::generateTemplate, &ExcelService::generateProduitsTemplate}) {
        try {
            (service.*generate)();
            // Reached only when nothing was thrown. It records a failure without stopping, so the
            // second generator is still tried.
            ADD_FAILURE() << "written";
        } catch (const dorvik::Error& e) {
            // The key is the French sentence itself, not a short identifier.
            EXPECT_EQ(e.translationKey(), "Impossible de générer le template");
        }
    }
}

TEST(ExcelService, ImportsSkipTheHeaderAndRowsWithoutAFirstCell) {
    ImportWorld w;
    const QString clients = w.file("clients.xlsx");
    ASSERT_TRUE(writeWorkbook(clients, {
        {"Client", "Tel"},                 // whatever the header says
        {"Awa", 620000001.0, "Kaloum"},
        {Value(), "621", "Dixinn"},        // skipped though filled
        {"", "622"},                       // an empty text is no value either
        {"Binta"},                         // the cells missing from the row are empty
        {12.5, true},
    }));
    // Sheet rows 3 and 4 are left out, but the rows after them keep their own numbers: Binta is 5
    // and the last row 6. Other types become text: 620000001.0 loses its decimal part, 12.5 stays
    // "12.5", and a true cell reads "TRUE".
    EXPECT_EQ(numbered(await(w.service.importClients(clients))),
              (std::vector<std::pair<int, Map>>{
                  {2, Map{{"nom", "Awa"}, {"telephone", "620000001"}, {"adresse", "Kaloum"}}},
                  {5, Map{{"nom", "Binta"}, {"telephone", ""}, {"adresse", ""}}},
                  {6, Map{{"nom", "12.5"}, {"telephone", "TRUE"}, {"adresse", ""}}},
              }));

    const QString produits = w.file("produits.xlsx");
    ASSERT_TRUE(writeWorkbook(produits, {
        {"Nom"},
        {"Huile", "1500", Value(), 2.5, Value(), 3017620422003.0},
    }));
    // Empty number columns become 0 and empty text columns "". A price typed as text stays text at
    // this stage and is converted when saved. The 13-digit barcode must come out in full, without
    // an exponent or decimals.
    EXPECT_EQ(numbered(await(w.service.importProduits(produits))),
              (std::vector<std::pair<int, Map>>{
                  {2, Map{{"nom", "Huile"}, {"prix_vente", "1500"}, {"prix_achat", 0}, {"stock", 2.5},
                          {"description", ""}, {"code_barres", "3017620422003"}, {"categorie", ""}}}}));

    // A sheet of its header alone.
    ASSERT_TRUE(writeWorkbook(produits, {{"Nom", "Prix Vente"}}));
    EXPECT_TRUE(await(w.service.importProduits(produits)).empty());

    // The reader's failure reaches the caller.
    QFile text(w.file("liste.xls"));
    // Tab-separated text under an .xls name, which is no xlsx archive.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Nom\tTel\nAwa\t620\n");
    text.close();
    try {
        await(w.service.importClients(w.file("liste.xls")));
        ADD_FAILURE() << "read";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), "Excel format unsupported. Only .xlsx files are supported");
    }
}

TEST(ExcelService, SavedCustomersBelongToTheShopAndFailedRowsAreCounted) {
    ImportWorld w;
    std::vector<std::pair<int, int>> progress;
    // The three rows get numbers 2, 3 and 4. The one without a name is the second, so it is
    // reported as sheet row 3.
    const ExcelImportSummary summary = await(w.service.saveClientsToFirestore(
        rowsOf({Map{{"nom", "Émile Camara"}, {"telephone", "620"}, {"adresse", "Kaloum"}},
                Map{{"telephone", "621"}},  // no name
                Map{{"nom", "Awa"}, {"telephone", ""}, {"adresse", ""}}}),
        excelShop(), [&](int done, int total) { progress.emplace_back(done, total); }));
    EXPECT_EQ(summary.created, 2);
    ASSERT_EQ(summary.failed.size(), 1u);
    EXPECT_EQ(summary.failed[0].number, 3);
    // The wording of the reason is left open. What matters is that a failed row has one to show.
    EXPECT_FALSE(summary.failed[0].reason.isEmpty());
    // The count of rows done includes the failed one: 3 of 3, although 2 were created.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{3, 3}})) << "one batch";

    CatalogueWorld::spin();
    std::map<QString, Map> stored;
    const docdb::QuerySnapshot snap = await(CustomerDirectory(w.session, w.db(), w.world.guard()).paginate(excelShop()).get());
    for (const auto& d : snap.docs())
        stored.emplace(d.data().value("nom").toString(), d.data());
    ASSERT_EQ(stored.size(), 2u);
    // The customer carries its shop as a nested map, and the phone and address are stored as they
    // were given.
    const Map& emile = stored.at("Émile Camara");
    EXPECT_EQ(emile.value("boutique").toMap().value("id").toString(), "b1");
    EXPECT_EQ(emile.value("telephone").toString(), "620");
    EXPECT_EQ(emile.value("adresse").toString(), "Kaloum");
    const Array terms = emile.value("search_terme").toArray();
    // Each customer is stored with search terms. The family name alone, in lower case, must be
    // among them for a search on it to match.
    EXPECT_NE(std::find(terms.begin(), terms.end(), Value("camara")), terms.end());

    // Without the right the import is refused before anything is written.
    w.signInAs(RoleNames::commerciale);
    try {
        await(w.service.saveClientsToFirestore(rowsOf({Map{{"nom", "Fanta"}}, Map{{"nom", "Kadiatou"}}}), excelShop()));
        ADD_FAILURE() << "saved";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), "action_not_permitted");
    }
    CatalogueWorld::spin();
    // Still the two customers of the first import: the refusal covers the whole call and not
    // single rows.
    EXPECT_EQ(await(CustomerDirectory(w.session, w.db(), w.world.guard()).paginate(excelShop()).get()).size(), 2u);
}

TEST(ExcelService, ALongImportCommitsInBatchesOf450AndReportsEach) {
    ImportWorld w;
    std::vector<Map> maps;
    // 1000 rows split into 450, 450 and 100.
    for (int i = 0; i < 1000; ++i) maps.push_back(Map{{"nom", QStringLiteral("Client %1").arg(i)}});
    std::vector<std::pair<int, int>> progress;
    const ExcelImportSummary summary = await(w.service.saveClientsToFirestore(
        rowsOf(maps), excelShop(), [&](int done, int total) { progress.emplace_back(done, total); }));
    EXPECT_EQ(summary.created, 1000);
    // The first figure is cumulative, and the last report reaches the total even though its batch
    // is not full.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{450, 1000}, {900, 1000}, {1000, 1000}}));
    CatalogueWorld::spin();
    EXPECT_EQ(await(CustomerDirectory(w.session, w.db(), w.world.guard()).paginate(excelShop()).get()).size(), 1000u);
}

TEST(ExcelService, ProductPricesAreStoredByTheShopCurrencysRule) {
    // One cell as it may arrive from a sheet, with the amount expected in storage for that
    // currency.
    struct Case {
        const char* devise;
        Value cell;
        qint64 stored;
    };
    // Amounts are stored as whole numbers: euros and dollars in hundredths, so 15.5 becomes 1550,
    // the francs as they are. Text may use a comma or a point for decimals and a space between
    // thousands. Empty, unreadable and negative prices become 0. Rounding goes to the nearest
    // whole and a half goes up: 0.125 dollars is 12.5 hundredths and is stored as 13, and 99.6 XOF
    // as 100.
    const std::vector<Case> cases = {
        {"GNF", "1500", 1500},   {"GNF", 1500, 1500},   {"GNF", 0, 0},        {"GNF", Value(), 0},
        {"GNF", "", 0},          {"GNF", "abc", 0},     {"GNF", -50, 0},      {"GNF", "1 500", 1500},
        {"EUR", 15.5, 1550},     {"EUR", "15,5", 1550}, {"EUR", "15.50", 1550}, {"EUR", 1500, 150000},
        {"USD", 0.125, 13},      {"XOF", 99.6, 100},
    };
    for (const Case& c : cases) {
        // A new world for each case, so "Riz" is the product this case has just saved and not one
        // left by an earlier case.
        ImportWorld w;
        Map row{{"nom", "Riz"}, {"prix_vente", c.cell}, {"prix_achat", c.cell}};
        // For an empty cell the keys are left out altogether, so a missing price field is covered
        // as well as an empty text.
        if (c.cell.isNull()) row = Map{{"nom", "Riz"}};  // the columns left unmapped
        const ExcelImportSummary summary = await(w.service.saveProduitsToFirestore(rowsOf({row}), excelShop(c.devise)));
        ASSERT_EQ(summary.created, 1) << c.devise << " " << c.cell.debugString().toStdString();
        const Map p = w.produits().at("Riz");
        const std::string what = std::string(c.devise) + " " + c.cell.debugString().toStdString();
        EXPECT_EQ(p.value("prix_vente"), Value(c.stored)) << what;
        EXPECT_EQ(p.value("prix_achat"), Value(c.stored)) << what;
        const Array units = p.value("conditionnements").toArray();
        // A product imported without any packaging still gets one unit, sold at the product's own
        // price.
        ASSERT_EQ(units.size(), 1u) << what;
        EXPECT_EQ(units[0].toMap().value("nom").toString(), "Unité");
        EXPECT_EQ(units[0].toMap().value("prix_vente"), Value(c.stored)) << what;
    }
}

TEST(ExcelService, ProductsGoIntoTheShopsCategoriesByExactName) {
    ImportWorld w;
    // Put in place before the import under a known id, so the test can tell reuse from a new
    // category of the same name.
    w.put("categories/epicerie", Map{{"nom", "Épicerie"}, {"description", ""}, {"boutique", Map{{"id", "b1"}}}});
    w.put("categories/autre", Map{{"nom", "Boissons"}, {"boutique", Map{{"id", "b2"}}}});  // another shop's

    // Between them the rows cover an existing category, one that differs by letter case, one that
    // exists in another shop only, the same new name twice, an empty name and a name of blanks.
    const ExcelImportSummary summary = await(w.service.saveProduitsToFirestore(rowsOf({
        Map{{"nom", "Riz"}, {"stock", 12}, {"code_barres", "3017620422003"}, {"categorie", "Épicerie"}, {"description", "Sac"}},
        Map{{"nom", "Sucre"}, {"categorie", "épicerie"}},  // another letter case: another category
        Map{{"nom", "Jus"}, {"categorie", "Boissons"}},
        Map{{"nom", "Eau"}, {"categorie", "Boissons"}},
        Map{{"nom", "Savon"}, {"stock", "4"}, {"code_barres", ""}, {"categorie", ""}},
        Map{{"nom", "Bougie"}, {"categorie", "  "}},
    }), excelShop()));
    EXPECT_EQ(summary.created, 6);
    EXPECT_TRUE(summary.failed.empty());
    // Four categories for six products. "Boissons" is made once for its two products, and the
    // empty and blank names share "Sans catégorie".
    EXPECT_EQ(w.categories(), (QStringList{"Boissons", "Sans catégorie", "Épicerie", "épicerie"}));

    std::map<QString, Map> p = w.produits();
    ASSERT_EQ(p.size(), 6u) << "every product lists in its shop";
    // The link is checked by id, because a second category named "Épicerie" would pass a check by
    // name.
    EXPECT_EQ(p.at("Riz").value("categorie").toMap().value("id").toString(), "epicerie");
    EXPECT_EQ(p.at("Riz").value("stock"), Value(12));
    EXPECT_EQ(p.at("Riz").value("suivre_stock"), Value(true));
    EXPECT_EQ(p.at("Riz").value("description").toString(), "Sac");
    // The single barcode cell is stored as an array. An empty cell gives an empty array, not one
    // holding an empty text, as Savon shows below.
    EXPECT_EQ(p.at("Riz").value("code_barres"), Value(Array{"3017620422003"}));
    EXPECT_NE(p.at("Sucre").value("categorie").toMap().value("id").toString(), "epicerie");
    EXPECT_EQ(p.at("Jus").value("categorie").toMap().value("id"), p.at("Eau").value("categorie").toMap().value("id"));
    // The "Boissons" of shop b2 is not borrowed: the product's category belongs to the importing
    // shop.
    EXPECT_EQ(p.at("Jus").value("categorie").toMap().value("boutique").toMap().value("id").toString(), "b1");
    const Map sans = p.at("Savon").value("categorie").toMap();
    EXPECT_EQ(sans.value("nom").toString(), "Sans catégorie");
    // Blanks count as no category, so Bougie lands in the same document as Savon.
    EXPECT_EQ(p.at("Bougie").value("categorie").toMap().value("id"), sans.value("id"));
    EXPECT_EQ(p.at("Savon").value("code_barres"), Value(Array{}));
    // A stock typed as text is stored as a number.
    EXPECT_EQ(p.at("Savon").value("stock"), Value(4));
    EXPECT_EQ(p.at("Savon").value("image").toString(), ProduitDefaults::placeholderImage);

    // A second import finds the categories the first one made.
    await(w.service.saveProduitsToFirestore(rowsOf({Map{{"nom", "Lait"}}, Map{{"nom", "Thé"}, {"categorie", "Boissons"}}}),
                                            excelShop()));
    EXPECT_EQ(w.categories(), (QStringList{"Boissons", "Sans catégorie", "Épicerie", "épicerie"}));
    // The default category is found again by the second call, not created once for each import.
    EXPECT_EQ(w.produits().at("Lait").value("categorie").toMap().value("id"), sans.value("id"));
}

TEST(ExcelService, AFailingProductRowIsCountedWithItsNumberAndTheOthersAreCreated) {
    ImportWorld w;
    std::vector<std::pair<int, int>> progress;
    // Sheet rows 2 to 5. Row 3 has no name, and row 4 has a number where the name should be text.
    // Both fail, and the valid rows on either side are created.
    const ExcelImportSummary summary = await(w.service.saveProduitsToFirestore(
        rowsOf({Map{{"nom", "Riz"}}, Map{{"prix_vente", 100}, {"categorie", "Neuve"}}, Map{{"nom", 12}}, Map{{"nom", "Sel"}}}),
        excelShop(), [&](int done, int total) { progress.emplace_back(done, total); }));
    EXPECT_EQ(summary.created, 2);
    ASSERT_EQ(summary.failed.size(), 2u);
    EXPECT_EQ(summary.failed[0].number, 3);
    EXPECT_EQ(summary.failed[1].number, 4);
    // All four rows count as done, failed ones included.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{4, 4}}));
    EXPECT_EQ(w.produits().size(), 2u);
    // "Neuve" was asked for only by the row without a name, so it must not exist. A category is
    // made for a row that will be created.
    EXPECT_EQ(w.categories(), QStringList{"Sans catégorie"}) << "a failing row makes no category";

    // Without the product right: refused before anything, no category made.
    ImportWorld viewer;
    viewer.signInAs(QStringLiteral("Collaborateur"));
    try {
        await(viewer.service.saveProduitsToFirestore(rowsOf({Map{{"nom", "Riz"}, {"categorie", "Neuve"}}, Map{{"nom", "Sel"}}}),
                                                     excelShop()));
        ADD_FAILURE() << "saved";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), "action_not_permitted");
    }
    // Counted over the whole collection, so a product written under another shop would show up
    // too.
    EXPECT_EQ(viewer.produitCount(), 0);
    EXPECT_TRUE(viewer.categories().isEmpty());
}

TEST(ExcelService, AWorkbookSavedByASpreadsheetProgramImportsAndTwiceMakesEveryProductTwice) {
    ImportWorld w;
    const QString path = sourceFile("tests/data/spreadsheet/produits_libreoffice.xlsx");
    const std::vector<ExcelRow> rows = await(w.service.importProduits(path));
    ASSERT_EQ(rows.size(), 3u);
    // Three rows were read but the last is number 5. Sheet rows 2 to 5 make four, so one of them
    // was passed over and the numbering still follows the sheet.
    EXPECT_EQ(rows[2].number, 5);
    for (int pass = 1; pass <= 2; ++pass) {
        // The same rows are saved twice. Nothing compares them with stored products, so the count
        // goes from 3 to 6.
        const ExcelImportSummary summary = await(w.service.saveProduitsToFirestore(rows, excelShop("EUR")));
        EXPECT_EQ(summary.created, 3);
        EXPECT_EQ(w.produitCount(), 3 * pass);
    }
    // Unlike the products, the categories are not doubled: the second pass finds those of the
    // first.
    EXPECT_EQ(w.categories(), (QStringList{"Sans catégorie", "Épicerie"}));
    // Keyed by name, so each entry stands for one of two copies.
    const std::map<QString, Map> p = w.produits();
    // In hundredths of a euro: 1550 is 15.50, Huile's 150000 is 1500 and Savon's 225 is 2.25.
    EXPECT_EQ(p.at("Riz 5 kg").value("prix_vente"), Value(1550));
    EXPECT_EQ(p.at("Riz 5 kg").value("prix_achat"), Value(1000));
    EXPECT_EQ(p.at("Riz 5 kg").value("stock"), Value(12));
    EXPECT_EQ(p.at("Riz 5 kg").value("code_barres"), Value(Array{"3017620422003"}));
    EXPECT_EQ(p.at("Huile").value("prix_vente"), Value(150000));
    EXPECT_EQ(p.at("Huile").value("prix_achat"), Value(0));
    EXPECT_EQ(p.at("Huile").value("stock"), Value(5));
    EXPECT_EQ(p.at("Huile").value("code_barres"), Value(Array{"3017620422010"}));
    EXPECT_EQ(p.at("Savon").value("prix_vente"), Value(225));
    EXPECT_EQ(p.at("Savon").value("description").toString(), "Savon de Marseille");
    // The default category takes in Savon, which shows that it also applies to rows read from a
    // real file.
    EXPECT_EQ(p.at("Savon").value("categorie").toMap().value("nom").toString(), "Sans catégorie");
}

}  // namespace
