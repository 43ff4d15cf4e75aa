// The scanned count's commit: what each line writes on the shop floor and in a warehouse, the
// products and categories it makes, the codes it attaches, and what it refuses before writing.
#include "inventaire_fixture.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Tests describe lines with existing() or made(), send them through commit() and compare the
// refusal text, where an empty text means the count was saved. They then read back products,
// warehouse rows and the count itself, or look into the batch that was sent.
class InventaireScanTest : public InventaireFixture {
protected:
    // The product is passed as the count saw it, and isNew keeps its default. Codes to attach are
    // optional, since they call for a further right.
    static InventaireScanLine existing(const Produit& p, qint64 quantite, QStringList attach = {}) {
        InventaireScanLine l;
        l.produit = p;
        l.quantite = quantite;
        l.barcodesToAttach = std::move(attach);
        return l;
    }
    // A product made by the scan: its id drawn, its category (one made in the count when given).
    InventaireScanLine made(const QString& id, const QString& code, qint64 quantite, const std::optional<QString>& newCategory = {}) {
        // Without newCategory the product names an ordinary "Divers" category and the line asks
        // for none to be made.
        Map categorie = categorieOf("Divers");
        InventaireScanLine l;
        if (newCategory) {
            categorie = Map{{"id", *newCategory}, {"nom", "Nouveautés"}, {"description", ""}, {"boutique", shopMap("B1")}};
            // The id and the document of a new category are set together. The product's own copy
            // carries the id inside, while the document has search_terme and no id.
            l.nouvelleCategorieId = *newCategory;
            l.nouvelleCategorieDoc = Map{{"nom", "Nouveautés"}, {"description", ""}, {"boutique", shopMap("B1")}, {"search_terme", Array()}};
        }
        // The purchase price of -3 and the empty conditionnements are there to be corrected by the
        // commit; a later test expects 0 and a "Unité" entry.
        l.produit = Produit::fromJson(id, Map{{"nom", "Nouveau " + id}, {"suivre_stock", true}, {"stock", 0}, {"prix_vente", 1500},
                                              {"prix_achat", -3}, {"code_barres", Array{Value(code)}}, {"categorie", categorie},
                                              {"conditionnements", Array()}});
        l.quantite = quantite;
        l.isNew = true;
        return l;
    }
    // With sent, the batches are kept for inspection and also applied, as the tests that pass it
    // go on to read the stored results.
    QString commit(const EmplacementStock& where, std::vector<InventaireScanLine> lines, std::vector<docdb::WriteBatch>* sent = nullptr) {
        if (!sent) return refusal(scan().commit(shop(), where, std::move(lines), QString("Scan du matin")));
        return refusal(scan(keeping(*sent, true)).commit(shop(), where, std::move(lines), QString("Scan du matin")));
    }
    // Reads the first count found, so it needs at least one saved count and is meant for tests
    // that look at a single one.
    Array storedLines() { return inventaires().front().data().value("lignes").toArray(); }
};

}  // namespace

TEST_F(InventaireScanTest, AtMost240LinesAndEveryRefusalBeforeAnyRead) {
    std::vector<InventaireScanLine> lines;
    // One line more than the limit of 240. The products exist just in these lines; the test does
    // not store them.
    for (int i = 0; i < 241; ++i) lines.push_back(existing(Produit::fromJson(QStringLiteral("p%1").arg(i), Map{{"nom", "P"}, {"stock", 1}}), 1));
    Boutique noId = shop();
    noId.id.clear();
    struct Case {
        const char* name;
        QStringList rights;
        Boutique boutique;
        EmplacementStock where;
        std::vector<InventaireScanLine> lines;
        QString message;
    };
    // An empty rights list means the user already signed in stays. Those cases come first, because
    // a sign-in lasts into the cases after it; one added at the end would run with the rights of
    // the case before.
    const std::vector<Case> cases = {
        {"241 lines", {}, shop(), floor, lines, tr("inventory_scan_batch_too_large")},
        {"a warehouse without its id", {}, shop(), EmplacementStock::entrepot("", "Dépôt"), {lines[0]}, tr("select_warehouse")},
        {"no line", {}, shop(), floor, {}, tr("inventory_scan_no_lines")},
        {"a shop without id", {}, noId, floor, {lines[0]}, tr("error")},
        {"a line without product id", {}, shop(), floor, {existing(Produit(), 3)}, tr("error")},
        {"without creerInventaire", {"voirInventaire"}, shop(), floor, {lines[0]}, tr("access_denied")},
        {"a new product without the product right", {"creerInventaire", "ajouterModifierCategorie"}, shop(), floor,
         {made("n1", "6130000000017", 2)}, tr("access_denied")},
        {"a code attached without the product right", {"creerInventaire"}, shop(), floor, {existing(Produit::fromJson("p1", Map{{"nom", "P"}}), 1, {"X1"})},
         tr("access_denied")},
        {"a new category without its right", {"creerInventaire", "ajouterModifierDesProduits"}, shop(), floor,
         {made("n1", "6130000000017", 2, QString("cat-new"))}, tr("access_denied")},
    };
    for (const Case& c : cases) {
        if (!c.rights.isEmpty()) signInWith(c.rights);
        // Reset after the sign-in, so that reads made by signing in are not counted against the
        // commit.
        world.faulty->resetCalls();
        EXPECT_EQ(refusal(scan().commit(c.boutique, c.where, c.lines, std::nullopt)), c.message) << c.name;
        EXPECT_EQ(reads(), 0) << c.name;
        EXPECT_EQ(commits(), 0) << c.name;
    }
    EXPECT_TRUE(inventaires().empty());

    // Neither a code to attach nor a new product is among these lines, so creerInventaire is
    // enough. Dropping one line brings 241 down to the accepted 240.
    signInWith({"creerInventaire"});
    lines.pop_back();
    EXPECT_EQ(refusal(scan().commit(shop(), floor, lines, std::nullopt)), "") << "240 lines, a counter's right alone";
    EXPECT_EQ(storedLines().size(), 240u);
}

TEST_F(InventaireScanTest, OnTheShopFloorEachExistingProductMovesByItsDifference) {
    // Four situations in one count: 10 lowered to 7, 5 counted as 5, 8 counted as 8 with codes to
    // attach, and 2 counted as -4.
    const Produit lowered = stocked("p1", 10);
    const Produit equal = stocked("p2", 5);
    const Produit coded = stocked("p3", 8, {}, Array{Value("6130000000024")});
    const Produit negative = stocked("p4", 2);
    std::vector<docdb::WriteBatch> sent;
    // The first code has a leading space and is already held by p3, and X-99 is given twice.
    // Trimming and removing repeats leave one new code.
    ASSERT_EQ(commit(floor, {existing(lowered, 7), existing(equal, 5), existing(coded, 8, {" 6130000000024", "X-99", "X-99"}),
                             existing(negative, -4)},
                     &sent),
              "");
    EXPECT_EQ(stockOf("p1"), 7);
    EXPECT_EQ(stockOf("p2"), 5);
    EXPECT_EQ(stockOf("p3"), 8) << "a code attached leaves the stock";
    EXPECT_EQ(stockOf("p4"), 0) << "a negative count is 0";
    EXPECT_EQ(field("produits/p3", "code_barres").toArray(), (Array{Value("6130000000024"), Value("X-99")}))
        << "a code already there is not repeated";
    // The line of p2 is still in the count, but a difference of 0 gives no reason to touch the
    // product.
    EXPECT_FALSE(paths(sent.front()).contains("produits/p2")) << "an equal count without codes writes no product";

    const Array lignes = storedLines();
    ASSERT_EQ(lignes.size(), 4u) << "the equal count keeps its line";
    EXPECT_EQ(lignes[0].toMap().value("ancien_stock"), Value(10));
    EXPECT_EQ(lignes[0].toMap().value("nouveau_stock"), Value(7));
    EXPECT_EQ(lignes[0].toMap().value("conditionnements").toMap(), Map());
    // The key is absent when nothing was attached, not present with an empty array.
    EXPECT_FALSE(lignes[0].toMap().contains("codes_rattaches"));
    EXPECT_EQ(lignes[2].toMap().value("produit").toMap().value("code_barres").toArray(), (Array{Value("6130000000024"), Value("X-99")}));
    // Lists what the line asked to attach, trimmed and without repeats, including the code the
    // product already had. It is therefore not a list of newly added codes.
    EXPECT_EQ(lignes[2].toMap().value("codes_rattaches").toArray(), (Array{Value("6130000000024"), Value("X-99")}));
    EXPECT_EQ(lignes[3].toMap().value("nouveau_stock"), Value(0));
    const Map doc = inventaires().front().data();
    EXPECT_EQ(doc.value("origine"), Value("scan"));
    EXPECT_EQ(doc.value("note"), Value("Scan du matin"));
    // Checks the order of the keys as well as their presence. If both were missing, -1 would be
    // compared with 0 and the check would still fail.
    EXPECT_EQ(doc.keys().indexOf("origine"), doc.keys().indexOf("stock_applied_at") + 1);
}

TEST_F(InventaireScanTest, InAWarehouseOnlyItsRowsMove) {
    // Each product has 30 on the floor, a number no warehouse count here uses, so a write to the
    // wrong place would show.
    const Produit noRow = stocked("p1", 30);
    const Produit noRowZero = stocked("p2", 30);
    const Produit held = stocked("p3", 30);
    const Produit coded = stocked("p4", 30);
    // p3 and p4 have a row in W1; p1 and p2 have none. Together with counts of 5, 0, 4 and 2 this
    // covers a row made, none made, one changed and one left equal.
    row("p3", "W1", 9);
    row("p4", "W1", 2);
    ASSERT_EQ(commit(w1, {existing(noRow, 5), existing(noRowZero, 0), existing(held, 4), existing(coded, 2, {"W-4"}),
                          made("n1", "6130000000031", 4), made("n2", "6130000000048", 0)}),
              "");
    EXPECT_EQ(rowQty("p1", "W1"), 5);
    // rowQty answers -1 for a missing row, which tells it apart from a row holding 0.
    EXPECT_EQ(rowQty("p2", "W1"), -1) << "counted 0 without a row writes nothing";
    EXPECT_EQ(rowQty("p3", "W1"), 4);
    EXPECT_EQ(rowQty("p4", "W1"), 2);
    EXPECT_EQ(field("produits/p4", "code_barres").toArray(), Array{Value("W-4")});
    for (const QString& id : {"p1", "p2", "p3", "p4"}) EXPECT_EQ(stockOf(id), 30) << id.toStdString();
    EXPECT_EQ(stockOf("n1"), 0) << "a new product in a warehouse has no floor stock";
    EXPECT_EQ(rowQty("n1", "W1"), 4);
    // Counting 0 still makes the new product; what is left out is its warehouse row.
    EXPECT_TRUE(get("produits/n2").exists());
    EXPECT_EQ(rowQty("n2", "W1"), -1);
    const Map doc = inventaires().front().data();
    EXPECT_EQ(doc.value("entrepot").toMap(), (Map{{"id", "W1"}, {"nom", "Dépôt Matoto"}}));
    // The row's id is built from shop, product and warehouse, and the row keeps a copy of the
    // product's name.
    EXPECT_EQ(field("stock_emplacements/B1_n1_W1", "produit_nom"), Value("Nouveau n1"));
}

TEST_F(InventaireScanTest, NewProductsAreMadeWithTheirCategoryWrittenOnce) {
    std::vector<docdb::WriteBatch> sent;
    ASSERT_EQ(commit(floor, {made("n1", "6130000000017", 4, QString("cat-new")), made("n2", " 6130000000024 ", 1, QString("cat-new"))}, &sent),
              "");
    // Both lines carry the same new category, yet the batch may hold a single write for it.
    EXPECT_EQ(paths(sent.front()).count("categories/cat-new"), 1);
    EXPECT_EQ(field("categories/cat-new", "nom"), Value("Nouveautés"));
    const Map n1 = get("produits/n1").data();
    EXPECT_EQ(n1.value("stock"), Value(4)) << "on the floor the count is its stock";
    EXPECT_EQ(n1.value("prix_vente"), Value(1500));
    // The negative purchase price of -3 is stored as 0.
    EXPECT_EQ(n1.value("prix_achat"), Value(0));
    EXPECT_EQ(n1.value("cree_via"), Value("inventaire_scan"));
    EXPECT_EQ(n1.value("categorie").toMap().value("id"), Value("cat-new"));
    EXPECT_EQ(n1.value("conditionnements").toArray().front().toMap().value("nom"), Value("Unité"));
    EXPECT_EQ(get("produits/n2").data().value("code_barres").toArray(), Array{Value("6130000000024")});
    // The product's record already starts with the counted 4. A second write adding the difference
    // of 4 would bring it to 8.
    int productWrites = 0;
    for (const docdb::Write& w : sent.front().writes()) productWrites += w.path == "produits/n1" ? 1 : 0;
    EXPECT_EQ(productWrites, 1) << "no stock change made for a new product";
    const Map line = storedLines().front().toMap();
    EXPECT_EQ(line.value("cree_par_scan"), Value(true));
    // A product made by the scan had no stock before, so its line runs from 0 to the counted 4.
    EXPECT_EQ(line.value("ancien_stock"), Value(0));
    EXPECT_EQ(line.value("produit").toMap().value("id"), Value("n1"));
    EXPECT_EQ(line.value("produit").toMap().value("cree_via"), Value("inventaire_scan"));
}

TEST_F(InventaireScanTest, ANewProductWithoutCategoryTakesTheShopsOrANewDivers) {
    InventaireScanLine bare = made("n1", "6130000000017", 1);
    // Emptied after made(), which always gives a category, so the commit has to find or make one
    // itself.
    bare.produit.categorie = Map();
    ASSERT_EQ(commit(floor, {bare}), "");
    const Map divers = get("produits/n1").data().value("categorie").toMap();
    EXPECT_EQ(divers.value("nom"), Value("Divers"));
    EXPECT_TRUE(get("categories/" + divers.value("id").toString()).exists()) << "made with the count";

    // A second, separate count: this time "Divers" is already stored, and making another would
    // give the shop two categories of that name.
    bare.produit.id = "n2";
    ASSERT_EQ(commit(floor, {bare}), "");
    EXPECT_EQ(get("produits/n2").data().value("categorie").toMap().value("id"), divers.value("id")) << "the shop's category, reused";
    EXPECT_EQ(count("categories"), 1);
}

TEST_F(InventaireScanTest, PastTheBatchsWritesNothingIsWritten) {
    // 170 products made in a warehouse, each with a category of its own: 511 writes.
    std::vector<InventaireScanLine> lines;
    // Every line costs three writes, for the product, its category and its row in W1, and the
    // count adds one: 170 x 3 + 1 = 511. With 170 lines the limit of 240 is not reached, so the
    // refusal comes from the number of writes.
    for (int i = 0; i < 170; ++i) lines.push_back(made(QStringLiteral("n%1").arg(i), QStringLiteral("C%1").arg(i), 2, QStringLiteral("cat-%1").arg(i)));
    EXPECT_EQ(commit(w1, lines), tr("inventory_scan_batch_too_large"));
    EXPECT_EQ(commits(), 0);
    EXPECT_TRUE(inventaires().empty());
    // 166 x 3 + 1 = 499 fits. The ids start at n0, so n165 is the last line and its row shows that
    // the end of the batch was written too.
    lines.resize(166);  // 499 writes
    EXPECT_EQ(commit(w1, lines), "");
    EXPECT_EQ(rowQty("n165", "W1"), 2);
}
