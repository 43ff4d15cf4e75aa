#include "catalogue/catalogue_world.h"
#include "catalogue/produit.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "roles/role_permission_service.h"
#include "session/boutique.h"
#include "spreadsheet/import_fixture.h"
#include "spreadsheet/produit_import_state.h"
#include "spreadsheet/workbook_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;
using Rows = std::vector<std::vector<Value>>;

Boutique shopOf(const QString& type = QStringLiteral("Commerce générale")) {
    return Boutique::fromJson("b1", Map{{"nom", "Kaloum"}, {"devise", "GNF"}, {"entreprise", Map{{"id", "E1"}}}, {"type_activite", type}});
}

const Rows kHeader{{"Nom", "Prix Vente", "Prix Achat", "Stock", "Description", "Code Barres", "Catégorie"}};

Rows withProducts(int count) {
    Rows rows = kHeader;
    for (int i = 1; i <= count; ++i) rows.push_back({QStringLiteral("Article %1").arg(i), 1000 + i, 800 + i, i});
    return rows;
}

struct ProduitImportWorld {
    explicit ProduitImportWorld(const Boutique& shop = shopOf())
        : state(ExcelService(docdb::Database::instance(), WriteGuardService::I(), cw.world.folder() + "/Documents"), shop, picker) {}

    QString workbook(const Rows& rows, const QString& name = "produits.xlsx") {
        const QString path = cw.world.folder() + "/" + name;
        EXPECT_TRUE(writeWorkbook(path, rows));
        return path;
    }
    void choose(const std::optional<QString>& path) {
        picker.answers.push_back(path);
        await(state.pickFile());
    }
    void mapSame(const QStringList& fields) {
        for (const QString& f : fields) state.setMapping(f, f);
    }
    std::map<QString, Map> produits() {
        CatalogueWorld::spin();
        std::map<QString, Map> out;
        const docdb::QuerySnapshot snap = await(Produit::getByBoutique("b1").get());
        for (const auto& d : snap.docs()) out.emplace(d.data().value("nom").toString(), d.data());
        return out;
    }

    CatalogueWorld cw;
    FakePicker picker;
    ProduitImportState state;
};

// A template left unfilled: no next, the reason told, and another file can still be chosen.
TEST(ProduitImportState, AHeaderOnlyFileOffersNoNextSaysWhyAndAnotherFileCanBeChosen) {
    ProduitImportWorld w;
    w.choose(w.workbook(withProducts(2), "ancien.xlsx"));
    ASSERT_TRUE(w.state.offersNext());
    EXPECT_FALSE(w.state.fileHasNoRows());

    w.choose(w.workbook(kHeader));
    EXPECT_EQ(w.state.fileName(), "produits.xlsx");
    EXPECT_TRUE(w.state.rows().empty()) << "the earlier file's rows are gone";
    EXPECT_TRUE(w.state.fileHasNoRows());
    EXPECT_FALSE(w.state.offersNext());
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
        ProduitImportWorld w;
        w.choose(w.workbook(withProducts(2)));
        w.state.next();
        ASSERT_EQ(w.state.step(), 1);
        QSignalSpy failed(&w.state, &ProduitImportState::failed);
        w.mapSame({"nom", "prix_vente"});
        w.state.setMapping("stock", "");  // "no_column"
        w.state.next();
        EXPECT_EQ(w.state.step(), 1);
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed[0][0].toString(), tr("missing_fields_message").replace("{fields}", tr("initial_stock")));
        EXPECT_EQ(failed[0][1].toString(), tr("missing_fields"));
    }
    // A laundry shop leaves the stock unmapped and the preview shows "N/A" for it.
    ProduitImportWorld w(shopOf("Pressing & blanchisserie"));
    EXPECT_FALSE(w.state.isRequired("stock"));
    EXPECT_TRUE(w.state.isRequired("prix_vente"));
    w.choose(w.workbook(withProducts(12)));
    w.state.next();
    w.mapSame({"nom", "prix_vente"});
    w.state.next();
    ASSERT_EQ(w.state.step(), 2);
    EXPECT_EQ(w.state.countText(), tr("products_to_import").replace("{count}", "12"));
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
    w.state.setMapping("nom", "nom");
    w.state.setMapping("prix_vente", "prix_achat");
    w.state.setMapping("stock", "stock");
    w.state.setMapping("description", "");
    w.state.next();
    ASSERT_EQ(w.state.step(), 2);
    w.state.back();
    EXPECT_EQ(w.state.step(), 1);
    EXPECT_EQ(w.state.mappingOf("prix_vente"), "prix_achat");
    EXPECT_EQ(w.state.mappingOf("description"), "");
    EXPECT_FALSE(w.state.mappingOf("categorie"));
    w.state.next();
    ASSERT_EQ(w.state.step(), 2);

    const std::vector<ExcelRow> maps = w.state.productMaps();
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[0].fields, (Map{{"nom", "Article 1"}, {"prix_vente", 801}, {"stock", 1}})) << "unmapped fields are absent";
    const ImportOutcome out = await(w.state.importProduits());
    ASSERT_EQ(out.kind, ImportOutcome::Kind::done);
    EXPECT_EQ(out.message, tr("import_success_message").replace("{count}", "3"));
    const auto stored = w.produits();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.at("Article 2").value("prix_vente"), Value(802)) << "the purchase column feeds the sale price";
    EXPECT_EQ(stored.at("Article 2").value("prix_achat"), Value(0));
    EXPECT_EQ(stored.at("Article 2").value("categorie").toMap().value("nom").toString(), "Sans catégorie");
}

TEST(ProduitImportState, ASecondUnreadableFileClearsTheRowsAndKeepsTheMapping) {
    ProduitImportWorld w;
    w.choose(w.workbook(withProducts(2)));
    w.state.setMapping("nom", "nom");
    QFile bad(w.cw.world.folder() + "/liste.xlsx");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a workbook");
    bad.close();
    QSignalSpy failed(&w.state, &ProduitImportState::failed);
    w.choose(bad.fileName());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][1].toString(), tr("error_reading_file"));
    EXPECT_EQ(w.state.fileName(), "liste.xlsx");
    EXPECT_TRUE(w.state.rows().empty());
    EXPECT_TRUE(w.state.columns().isEmpty());
    EXPECT_FALSE(w.state.offersNext());
    EXPECT_FALSE(w.state.fileHasNoRows()) << "the error tells why, not the empty-file notice";
    EXPECT_EQ(w.state.mappingOf("nom"), "nom");
}

// An enterprise's own role that may add products but makes no category: the rows of a new
// category fail with the refusal, the others land in the shop's existing one.
TEST(ProduitImportState, ARowWhoseCategoryCannotBeMadeIsReportedAndTheOthersAreCreated) {
    ProduitImportWorld w;
    useSession(w.cw.world);
    w.cw.world.atEnd([] { await(RolePermissionService::I().dispose()); });
    await(w.cw.db().doc("roles/r-stock").set(Map{{"nom", "Saisie"},
                                                  {"permissions", Array{"consulterLesProduits", "ajouterModifierDesProduits"}},
                                                  {"entreprise", Map{{"id", "E1"}}},
                                                  {"is_system", false}}));
    w.cw.put("categories/epicerie", Map{{"nom", "Épicerie"}, {"boutique", Map{{"id", "b1"}}}});
    w.cw.world.signUp();  // the roles are read for a signed-in account
    auto loading = RolePermissionService::I().initialize(Map{{"id", "E1"}});
    for (int i = 0; i < 20 && !loading.isReady(); ++i) w.cw.world.clock.advance(200);
    await(std::move(loading));
    w.cw.signInAs(QStringLiteral("Saisie"));
    ASSERT_TRUE(LocalSession::sessionUser()->can(UserAction::ajouterModifierDesProduits));
    ASSERT_FALSE(LocalSession::sessionUser()->can(UserAction::ajouterModifierCategorie));

    w.choose(w.workbook({kHeader[0], {"Riz", 1500, 0, 4, "", "", "Épicerie"}, {"Jus", 500, 0, 2, "", "", "Boissons"},
                         {"Sucre", 900, 0, 1, "", "", "Épicerie"}}));
    w.state.next();
    w.mapSame(ProduitImportState::fields());
    w.state.next();
    const ImportOutcome out = await(w.state.importProduits());
    ASSERT_EQ(out.kind, ImportOutcome::Kind::done);
    EXPECT_EQ(out.summary.created, 2);
    ASSERT_EQ(out.summary.failed.size(), 1u);
    EXPECT_EQ(out.summary.failed[0].number, 3);
    EXPECT_EQ(out.summary.failed[0].reason, tr("action_not_permitted"));
    const auto stored = w.produits();
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.at("Sucre").value("categorie").toMap().value("id").toString(), "epicerie");
}

}  // namespace
