/*
 * Drives the product picker over a stocked test shop: what it lists, how search and category
 * filter it, which stock it shows for a place, and how products get selected. The picker does not
 * keep its selection to itself: it hands a new list to a callback, and the fixture passes that
 * list back through setSelection as the owning screen would. Lists and warehouse quantities arrive
 * on the event loop, so a test waits after opening, searching or choosing a category before it
 * reads the rows.
 */
#include "foundation/app_translations.h"
#include "stock/produit_picker_state.h"
#include "stock_fixture.h"
#include "support/wait_until.h"

namespace {

using docdb::Array;
using docdb::Map;

// Builds on the stock fixture's world and shop B1. Members record what the picker sends out: the
// last list, the number of callbacks and the error toasts.
class ProduitPicker : public StockFixture {
protected:
    ProduitPicker() {
        AppTranslations::setLocale(QStringLiteral("fr_FR"));
        set(QStringLiteral("categories/C1"), Map{{"nom", "Boissons"}, {"boutique", Map{{"id", "B1"}}}});
        set(QStringLiteral("categories/C2"), Map{{"nom", "Savons"}, {"boutique", Map{{"id", "B1"}}}});
    }

    // Stores a product with two search terms, its first three letters and its full name, both in
    // lower case. Eau minérale is thus found by eau, and Savon noir by sav but not by eau.
    // Category ids other than C1 are given the name Savons.
    void item(const QString& id, const QString& nom, bool tracked, qint64 stock, const QString& category = QStringLiteral("C1"),
              Array codes = {}) {
        set(QStringLiteral("produits/") + id,
            Map{{"nom", nom},
                {"suivre_stock", tracked},
                {"stock", stock},
                {"code_barres", codes},
                {"search_terme", Array{nom.left(3).toLower(), nom.toLower()}},
                {"categorie", Map{{"id", category}, {"nom", category == "C1" ? "Boissons" : "Savons"}, {"boutique", Map{{"id", "B1"}}}}}});
    }

    // Opens a picker with nothing selected and returns once its first list has loaded. Without a
    // place, it shows the shop's own stock.
    std::unique_ptr<ProduitPickerState> picker(std::optional<EmplacementStock> where = std::nullopt) {
        auto p = std::make_unique<ProduitPickerState>(sources(), shop(), std::vector<Produit>{},
                                                      [this](std::vector<Produit> next) {
                                                          ++calls;
                                                          received = next;
                                                          // Closes the loop by giving the list back to the
                                                          // picker. The pointer is null until the first picker
                                                          // is built, hence the test before using it.
                                                          if (current) current->setSelection(next);
                                                      },
                                                      where);
        current = p.get();
        p->errorToast = [this](const QString& title, const QString& text) { toasts << title + QStringLiteral(" | ") + text; };
        pumpUntil([&] { return p->loaded(); });
        return p;
    }

    // Names in row order, as the model displays them; tests also use the position of a name to
    // find its row.
    static QStringList names(const ProduitPickerState& p) {
        QStringList out;
        for (int i = 0; i < p.products()->rowCount(); ++i) out << p.products()->index(i).data().toString();
        return out;
    }
    static QStringList ids(const std::vector<Produit>& list) {
        QStringList out;
        for (const Produit& p : list) out << p.id;
        return out;
    }

    // Does not own the picker; the test holds it through the returned pointer.
    ProduitPickerState* current = nullptr;
    int calls = 0;
    std::vector<Produit> received;
    QStringList toasts;
};

// Both names begin with Eau, so only the tracking flag can separate them in the search. Scanning
// the untracked product's own code gives the same toast as a code that matches nothing, and no
// selection callback.
TEST_F(ProduitPicker, UntrackedProductsAreNeverListedNorScanned) {
    item("P1", "Eau minérale", true, 4, "C1", Array{"5449000000996"});
    item("P2", "Eau de Javel", false, 9, "C2", Array{"4006381333931"});
    auto p = picker();
    EXPECT_EQ(names(*p), QStringList{"Eau minérale"});
    p->setSearch(QStringLiteral("eau"));
    pumpUntil([&] { return p->loaded(); });
    EXPECT_EQ(names(*p), QStringList{"Eau minérale"});

    await(p->scan(QStringLiteral("4006381333931")));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(toasts, QStringList{"Aucun produit | Aucun produit pour ce code-barres"});
}

// Each filter alone would let a wrong product in: eau also matches P1, which is in C1, and C2 also
// holds P3, which does not match eau. Only P2 passes both.
TEST_F(ProduitPicker, SearchAndCategoryNarrowTogetherAndTheEmptyTextNamesTheTerm) {
    item("P1", "Eau minérale", true, 4, "C1");
    item("P2", "Eau parfumée", true, 2, "C2");
    item("P3", "Savon noir", true, 7, "C2");
    auto p = picker();
    EXPECT_EQ(p->categories().size(), 2u);
    p->chooseCategory(QStringLiteral("C2"));
    p->setSearch(QStringLiteral("eau"));
    pumpUntil([&] { return p->loaded(); });
    EXPECT_EQ(names(*p), QStringList{"Eau parfumée"});
    EXPECT_EQ(p->products()->index(0).data(QueryListModel::SubtitleRole).toString(), QStringLiteral("Savons · Stock: 2"));

    p->setSearch(QStringLiteral("zzz"));
    pumpUntil([&] { return p->loaded(); });
    EXPECT_EQ(p->products()->rowCount(), 0);
    EXPECT_EQ(p->emptyText(), QStringLiteral("Aucun résultat trouvé pour \"zzz\""));
    // With the search cleared and a category without products, the empty text no longer quotes a
    // term and falls back to the general one.
    p->setSearch(QString());
    p->chooseCategory(QStringLiteral("C9"));
    pumpUntil([&] { return p->loaded(); });
    EXPECT_EQ(p->emptyText(), QStringLiteral("Aucun produit disponible"));
}

TEST_F(ProduitPicker, StockShownAtThePlaceGiven) {
    item("P1", "Riz", true, 12);
    item("P2", "Sucre", true, 5);
    // W1 holds 30 of the first product and 0 of the second, while the shop holds 12 and 5, so the
    // figure shown tells which place was read.
    row("P1", "W1", 30);
    row("P2", "W1", 0);
    struct Case {
        const char* name;
        std::optional<EmplacementStock> where;
        qint64 riz, sucre;
    };
    // A place typed as a warehouse but lacking an id cannot point at any rows, and the picker is
    // expected to treat it as the shop floor.
    EmplacementStock noId;
    noId.type = EmplacementStock::entrepotType;
    const std::vector<Case> cases = {
        {"no place: own stock", std::nullopt, 12, 5},
        {"shop floor: own stock", EmplacementStock::rayon(), 12, 5},
        {"warehouse without id: shop floor", noId, 12, 5},
        {"warehouse: its rows, 0 without one", EmplacementStock::entrepot("W1", "Dépôt"), 30, 0},
    };
    for (const Case& c : cases) {
        auto p = picker(c.where);
        // Keyed by product name, so the order of the rows does not matter to the comparison.
        const auto stock = [&] {
            QMap<QString, qint64> shown;
            for (int i = 0; i < p->products()->rowCount(); ++i)
                shown[p->products()->index(i).data().toString()] = p->products()->index(i).data(ProduitPickerState::StockRole).toLongLong();
            return shown;
        };
        const QMap<QString, qint64> expected{{"Riz", c.riz}, {"Sucre", c.sucre}};
        // The warehouse rows arrive on the loop.
        EXPECT_TRUE(waitUntil([&] { return stock() == expected; }, "the stock at the place")) << c.name;
        // Repeats the comparison so that a failure prints the quantities actually shown.
        EXPECT_EQ(stock(), expected) << c.name;
    }
}

// Toggling adds a product at the end or takes it out, so P1, P2 becomes P2 and then P2, P1 when
// the first is chosen again. Four toggles and one clearAll make the five callbacks counted at the
// end.
TEST_F(ProduitPicker, TogglingHandsAFreshListAndClearAllEmptiesIt) {
    item("P1", "Riz", true, 12);
    item("P2", "Sucre", true, 5);
    auto p = picker();
    const Produit riz = p->produitAt(names(*p).indexOf("Riz"));
    const Produit sucre = p->produitAt(names(*p).indexOf("Sucre"));
    p->toggle(riz);
    p->toggle(sucre);
    EXPECT_EQ(ids(received), (QStringList{"P1", "P2"}));
    EXPECT_EQ(p->headerText(), QStringLiteral("2 articles"));
    p->toggle(riz);
    EXPECT_EQ(ids(received), QStringList{"P2"});
    p->toggle(riz);  // back at the end
    EXPECT_EQ(ids(received), (QStringList{"P2", "P1"}));
    // Read from the model, so it also proves that the list handed back through setSelection
    // reached the rows.
    EXPECT_TRUE(p->products()->index(names(*p).indexOf("Riz")).data(ProduitPickerState::SelectedRole).toBool());
    p->clearAll();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(calls, 5);
}

// The stored code has 12 digits and the scanned one 13, the same number with a leading zero, which
// is how a UPC-A code is written as EAN-13. Unlike a toggle, scanning a selected product again
// does not take it out, and an empty scan does nothing: one callback and no toast in all.
TEST_F(ProduitPicker, ScanSelectsByAnEquivalentCodeOnceAndOnlyOnce) {
    item("P1", "Lait", true, 3, "C1", Array{"036000291452"});  // a 12-digit UPC-A
    auto p = picker();
    await(p->scan(QStringLiteral("0036000291452")));
    EXPECT_EQ(ids(received), QStringList{"P1"});
    await(p->scan(QStringLiteral("036000291452")));
    await(p->scan(QString()));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(toasts.isEmpty());
}

}  // namespace
