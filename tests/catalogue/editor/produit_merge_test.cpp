/*
 * Checks how an incoming product is folded into one the shop already has. buildMergePatch works
 * out what to write and buildMergePreviewLines what to show the user; both are tested on plain
 * values, without a store. mergeFromIncoming is then run against a test world to see what reaches
 * the documents, including when another till has changed the stock, when the commit is refused and
 * when the user lacks the right.
 */
#include "foundation/write_guard_service.h"
#include "catalogue/catalogue_world.h"
#include "catalogue/editor/produit_merge.h"
#include "foundation/money.h"
#include "support/faulty_client.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// The base product tracks its stock and has 10 pieces, a price and two barcodes. An entry in extra
// replaces the base value of the same key, so a case states just what differs.
Produit existing(Map extra = {}) {
    Map m{{K::nom, "Savon"}, {K::suivreStock, true}, {K::stock, 10}, {K::prixVente, 1000},
          {K::codeBarres, Array{Value("A"), Value("B")}}, {K::description, "Savon de Marseille"}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Produit::fromJson(QStringLiteral("p1"), m);
}

// Waits on the world's fake clock until the task is ready and then awaits it, which hands back its
// result or rethrows its exception.
template <typename T>
T drive(TestWorld& w, QCoro::Task<T>&& task) {
    waitOrFail(w.clock, 100, [&] { return task.isReady(); }, "the task to finish");
    return await(std::move(task));
}
}  // namespace

TEST(ProduitMerge, PatchTable) {
    struct Case {
        const char* name;
        Map existingExtra;
        Map incoming;
        QStringList extra;
        Map expected;
    };
    // Stock in the patch is the amount to add, so 10 with 5 incoming gives 5 and not 15, while
    // barcodes are written as the whole joined list. Prices fill a gap but do not replace a price
    // that is set. Texts are trimmed before they are compared, and a threshold given as "12"
    // becomes the number 12. An empty map means there is nothing to write.
    const Case cases[] = {
        {"stock added", {}, Map{{K::stock, 5}}, {}, Map{{K::stock, 5}}},
        {"incoming stock 0", {}, Map{{K::stock, 0}}, {}, Map{}},
        {"existing untracked", Map{{K::suivreStock, false}}, Map{{K::stock, 5}}, {}, Map{}},
        {"incoming tracking off", {}, Map{{K::stock, 5}, {K::suivreStock, false}}, {}, Map{}},
        {"sale price kept", {}, Map{{K::prixVente, 1200}}, {}, Map{}},
        {"sale price filled", Map{{K::prixVente, 0}}, Map{{K::prixVente, 1200}}, {}, Map{{K::prixVente, 1200}}},
        {"barcode already there", {}, Map{{K::codeBarres, Array{Value("B")}}}, {}, Map{}},
        {"barcode added", {}, Map{{K::codeBarres, Array{Value("C")}}}, {},
         Map{{K::codeBarres, Array{Value("A"), Value("B"), Value("C")}}}},
        {"extra barcode", {}, Map{}, {"D"}, Map{{K::codeBarres, Array{Value("A"), Value("B"), Value("D")}}}},
        {"contained description", {}, Map{{K::description, " de Marseille "}}, {}, Map{}},
        {"new description line", {}, Map{{K::description, "Bio"}}, {},
         Map{{K::description, "Savon de Marseille\nBio"}}},
        {"flags only turn on", Map{{K::publieEnLigne, true}}, Map{{K::publieEnLigne, false}, {K::tarifAuPoids, true}},
         {}, Map{{K::tarifAuPoids, true}}},
        {"wholesale filled", {}, Map{{K::prixGros, 900}, {K::seuilGros, "12"}}, {},
         Map{{K::prixGros, 900}, {K::seuilGros, 12}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProduitMerge::buildMergePatch(existing(c.existingExtra), c.extra, c.incoming), c.expected) << c.name;
}

TEST(ProduitMerge, PreviewLines) {
    using L = ProduitMergePreviewLine;
    const auto lines = ProduitMerge::buildMergePreviewLines(
        "GNF", existing(Map{{K::prixVente, 0}, {K::description, ""}}), {},
        Map{{K::stock, 5}, {K::codeBarres, Array{Value("C")}}, {K::description, "Bio"}, {K::prixVente, 1200}});
    // The preview shows totals where the patch holds an amount: stock goes from 10 to 15 and
    // barcodes are counted, from 2 to 3. A blank description appears as a dash. The order of the
    // lines is checked too.
    const std::vector<L> expected{{"stock_label", "10", "15"},
                                  {"product_merge_field_barcodes", "2", "3"},
                                  {"product_description", "—", "Bio"},
                                  {"price", Money::moneyFormat(Value(0), "GNF"), Money::moneyFormat(Value(1200), "GNF")}};
    EXPECT_EQ(lines, expected);
    // Only a wholesale price: nothing to preview, yet something to write.
    const Map incoming{{K::prixGros, 900}};
    EXPECT_TRUE(ProduitMerge::buildMergePreviewLines("GNF", existing(), {}, incoming).empty());
    EXPECT_FALSE(ProduitMerge::buildMergePatch(existing(), {}, incoming).isEmpty());
}

TEST(ProduitMerge, StockIsAnIncrementKeepingOtherTillsSales) {
    CatalogueWorld w;
    w.put("produits/p1", existing().toJson());
    w.put("produits_vitrine/p1", Map{{K::nom, "Savon"}, {K::stock, 10}});
    const Produit read = existing();
    // Another till sells 2 after this one read the product.
    w.put("produits/p1", existing(Map{{K::stock, 8}}).toJson());
    const auto outcome = drive(w.world, ProduitMerge::mergeFromIncoming(w.sources(), read, {}, Map{{K::stock, 5}, {K::prixGros, 900}}, std::nullopt));
    w.spin();
    EXPECT_FALSE(outcome.stockRefused);
    EXPECT_EQ(w.data("produits/p1").value(K::stock), Value(13));
    EXPECT_EQ(w.data("produits/p1").value(K::prixGros), Value(900));
    // The other till's sale was not written to this document, so its own 10 grows to 15.
    EXPECT_EQ(w.data("produits_vitrine/p1").value(K::stock), Value(15));
}

TEST(ProduitMerge, RefusedStockBatchIsReported) {
    CatalogueWorld w(TestWorld::Options{.faulty = true});
    w.put("produits/p1", existing().toJson());
    // The commit itself is made to fail. The merge then returns normally and reports the refusal
    // in stockRefused, so a caller has to look at the outcome.
    w.world.faulty->failWith(docdb::FaultyClient::Kind::Commit,
                             docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("refused")));
    const auto outcome = drive(w.world, ProduitMerge::mergeFromIncoming(w.sources(), existing(), {}, Map{{K::stock, 5}}, std::nullopt));
    EXPECT_TRUE(outcome.stockRefused);
    w.world.faulty->clearFailure(docdb::FaultyClient::Kind::Commit);
    EXPECT_EQ(w.data("produits/p1").value(K::stock), Value(10));
}

TEST(ProduitMerge, RefusedWithoutTheProductRight) {
    CatalogueWorld w;
    w.signInAs(QStringLiteral("Collaborateur"));
    w.put("produits/p1", existing().toJson());
    // Without the right the merge throws, unlike a refused commit, and the stock stays as it was.
    EXPECT_THROW(drive(w.world, ProduitMerge::mergeFromIncoming(w.sources(), existing(), {}, Map{{K::stock, 5}}, std::nullopt)),
                 dorvik::Error);
    EXPECT_EQ(w.data("produits/p1").value(K::stock), Value(10));
}
