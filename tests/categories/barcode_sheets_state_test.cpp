/*
 * Drives the scanner queue and the barcode management list against a test catalogue, and checks
 * both what is stored and what the user is told. BarcodeWorld writes products to the catalogue and
 * hands the same products to the state under test, so the stored document and the copy in memory
 * start out equal. A scan goes through take(), which awaits the state and lets the event loop run
 * before codes() reads the document back. Removal asks through ScriptedConfirm, whose answer has
 * to be set before removeBarcode() is called.
 */
#include "categories/barcode_reader_state.h"
#include "categories/categorie_barcodes_state.h"
#include "categories_fixture.h"
#include "foundation/app_translations.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// A well-formed EAN-13: the first twelve digits, weighted 1 and 3 in turn, sum to 89, so the check
// digit is 1. Changing it would make the scans that should succeed unreadable.
const QString kEan = QStringLiteral("4006381333931");

// The answer is ready at once, so a removal never waits for a dialog; title and message are joined
// so that a test can look for the code in either.
struct ScriptedConfirm : CategorieBarcodesPorts {
    bool answer = true;
    QStringList asked;
    QCoro::Task<bool> confirm(QString title, QString message) override {
        asked << title + " | " + message;
        co_return answer;
    }
};

struct BarcodeWorld : CategoriesWorld {
    // p1…pn in c1; codes[i] for product i+1.
    std::vector<Produit> seed(int n, std::vector<Array> codes = {}) {
        std::vector<Produit> out;
        for (int i = 1; i <= n; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            Map data{{K::nom, "Article " + id}, {K::prixVente, 1000},
                     {K::categorie, Map{{"id", "c1"}, {"nom", "C"}, {"boutique", Map{{"id", "b1"}}}}}};
            // A list shorter than n leaves the later products without the field: with n = 2 and
            // one entry, p1 gets its codes and p2 has none, which differs from storing an empty
            // array.
            if (size_t(i - 1) < codes.size()) data.insert(K::codeBarres, codes[size_t(i - 1)]);
            cw.put("produits/" + id, data);
            out.push_back(Produit::fromJson(id, data));
        }
        return out;
    }
    // Reads the stored document, not the state's product, so a change made in memory alone does
    // not pass.
    Array codes(const QString& id) {
        CatalogueWorld::spin();
        return cw.data("produits/" + id).value(K::codeBarres).toArray();
    }
    void take(BarcodeReaderState& s, const QString& code) {
        await(s.takeCode(code));
        CatalogueWorld::spin();
    }
};
}  // namespace

TEST(BarcodeReader, ACodeGoesToTheHeadAndTheQueueMovesOn) {
    BarcodeWorld w;
    BarcodeReaderState s(w.cw.session, w.cw.db(), w.cw.guard(), w.seed(2), CategoriesWorld::shop());
    QSignalSpy toasts(&s, &BarcodeReaderState::toast);
    EXPECT_EQ(s.currentName(), "ARTICLE P1");
    w.take(s, kEan);
    EXPECT_EQ(w.codes("p1"), (Array{Value(kEan)}));
    EXPECT_EQ(s.currentName(), "ARTICLE P2");
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][1].toString(), tr("barcode_added_success"));
    w.take(s, "");  // an empty code is nothing
    EXPECT_EQ(toasts.size(), 1);
}

// The code is already on p1, the head itself, so it counts as done, not as a conflict: no second
// entry is added and p2 comes next.
TEST(BarcodeReader, ACodeTheHeadHoldsStaysSingleAndStillMovesOn) {
    BarcodeWorld w;
    BarcodeReaderState s(w.cw.session, w.cw.db(), w.cw.guard(), w.seed(2, {Array{Value(kEan)}}), CategoriesWorld::shop());
    w.take(s, kEan);
    EXPECT_EQ(w.codes("p1"), (Array{Value(kEan)}));
    EXPECT_EQ(s.currentName(), "ARTICLE P2");
}

TEST(BarcodeReader, RefusedCodesWriteNothingAndKeepTheQueue) {
    struct Case {
        const char* code;
        QString message;
    };
    // The second code is the first with its last digit raised from 1 to 2, so its check digit no
    // longer fits; the first is readable but already belongs to p3.
    for (const Case& c : {Case{"4006381333931", trParams("barcode_used_by_product", {{"product", "Article p3"}})},
                          Case{"4006381333932", tr("barcode_unreadable")}}) {
        BarcodeWorld w;
        auto products = w.seed(3, {{}, {}, Array{Value(kEan)}});
        // The queue now holds p1 and p2, so the conflict can be found in the catalogue alone.
        products.pop_back();  // p3 holds the code, outside the queue
        BarcodeReaderState s(w.cw.session, w.cw.db(), w.cw.guard(), products, CategoriesWorld::shop());
        QSignalSpy toasts(&s, &BarcodeReaderState::toast);
        w.take(s, c.code);
        ASSERT_EQ(toasts.size(), 1) << c.code;
        EXPECT_FALSE(toasts[0][0].toBool());
        EXPECT_EQ(toasts[0][1].toString(), c.message);
        EXPECT_TRUE(w.codes("p1").empty());
        EXPECT_EQ(s.currentName(), "ARTICLE P1");
    }
}

TEST(BarcodeReader, AutoAdvanceOffKeepsTheProductAndTheLastButtonEnds) {
    BarcodeWorld w;
    BarcodeReaderState s(w.cw.session, w.cw.db(), w.cw.guard(), w.seed(2), CategoriesWorld::shop());
    QSignalSpy done(&s, &BarcodeReaderState::done);
    s.setAutoAdvance(false);
    w.take(s, kEan);
    // A valid EAN-8, different from kEan, so that the second scan adds to p1's list and is not
    // taken for a repeat.
    w.take(s, "96385074");
    EXPECT_EQ(w.codes("p1").size(), 2u);
    EXPECT_EQ(s.currentName(), "ARTICLE P1");
    EXPECT_FALSE(s.isLastOne());
    s.skip();
    EXPECT_TRUE(s.isLastOne());  // "Terminer"
    // On the last product skip() has nowhere to move and emits done; p2 was passed over without a
    // scan and stays without codes.
    s.skip();
    EXPECT_EQ(done.size(), 1);
    EXPECT_TRUE(w.codes("p2").empty());
}

TEST(BarcodeSheets, RemovalAfterYesDropsTheCodeAndNoKeepsIt) {
    for (const bool yes : {true, false}) {
        BarcodeWorld w;
        ScriptedConfirm ports;
        ports.answer = yes;
        CategorieBarcodesState s(w.cw.session, w.cw.db(), w.cw.guard(), w.seed(1, {Array{Value(kEan), Value("96385074")}}), CategoriesWorld::shop(), ports);
        EXPECT_EQ(CategorieBarcodesState::badgeText(s.products()[0], "x_defined"), "2 définis");
        EXPECT_EQ(await(s.removeBarcode("p1", kEan)), yes);
        ASSERT_EQ(ports.asked.size(), 1);
        EXPECT_TRUE(ports.asked[0].contains(kEan));
        EXPECT_EQ(w.codes("p1").size(), yes ? 1u : 2u);
        // The list's own copy must follow the stored one, because badgeText() counts from the
        // product it is given.
        EXPECT_EQ(s.products()[0].codeBarres.size(), yes ? 1u : 2u);
        EXPECT_EQ(CategorieBarcodesState::badgeText(s.products()[0], "x_codes"), yes ? "1 code" : "2 codes");
    }
}

TEST(BarcodeSheets, ARefusedRightIsToldByItsKind) {
    BarcodeWorld w;
    ScriptedConfirm ports;
    CategorieBarcodesState s(w.cw.session, w.cw.db(), w.cw.guard(), w.seed(1, {Array{Value(kEan)}}), CategoriesWorld::shop(), ports);
    // The sign-in changes after the state is built, so the right must be checked when the removal
    // runs. The scripted answer is still yes, so the false result comes from the refusal.
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    QSignalSpy toasts(&s, &CategorieBarcodesState::toast);
    EXPECT_FALSE(await(s.removeBarcode("p1", kEan)));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][1].toString(), tr("action_not_permitted"));
    EXPECT_EQ(w.codes("p1").size(), 1u);
    EXPECT_EQ(s.products()[0].codeBarres.size(), 1u);
}

TEST(BarcodeSheets, TheScannerWalksItsProducts) {
    BarcodeWorld w;
    ScriptedConfirm ports;
    CategorieBarcodesState one(w.cw.session, w.cw.db(), w.cw.guard(), w.seed(1), CategoriesWorld::shop(), ports);
    EXPECT_FALSE(one.canPrevious());
    EXPECT_FALSE(one.canNext());
    EXPECT_EQ(CategorieBarcodesState::badgeText(one.products()[0], "x_defined"), tr("none"));
    CategorieBarcodesState three(w.cw.session, w.cw.db(), w.cw.guard(), w.seed(3), CategoriesWorld::shop(), ports);
    three.next();
    three.next();
    // One step too many on purpose: the index goes 0, 1, 2 and stays at 2, so previous() leads to
    // 1.
    three.next();
    EXPECT_EQ(three.currentIndex(), 2);
    three.previous();
    EXPECT_EQ(three.currentIndex(), 1);
}
