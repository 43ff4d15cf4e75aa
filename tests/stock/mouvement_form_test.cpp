/*
 * Drives the stock movement form from the choice of quantities to the committed batch, against a
 * local database. Opening a form stores its articles as products and wires hooks that record
 * toasts, batch tags and lot sheets, answer the keypad from a queue, and can refuse the commit.
 * The hooks read the fixture's members when they are called, so a test can change an answer
 * between two saves of the same form. Results are checked by reading the products, movements and
 * lots back.
 */
#include "stock/mouvement_form.h"

#include "app_indexes/application_indexes.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "stock/mouvement.h"
#include "support/session_world.h"
#include "test_util.h"
#include "test_world.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

Map unit(const QString& id, Value units) { return Map{{"id", id}, {"nom", id}, {"total_unite", units}}; }

class MouvementFormTest : public ::testing::Test {
protected:
    // Declared before session and images because both are initialised from it, and members are
    // built in declaration order.
    TestWorld world;
    std::vector<std::pair<QString, QString>> toasts;
    std::vector<qint64> keypad;  // answered in turn, 0 once used up
    std::vector<std::vector<QString>> lotSheets;
    // The default stands for a sheet closed without an answer, which cancels the save. A test that
    // wants the save to go on fills in the lots through the form it is given and returns true.
    std::function<bool(MouvementForm&)> onLotSheet = [](MouvementForm&) { return false; };
    bool refuseCommit = false;
    std::vector<QString> tags;
    int closes = 0;
    std::unique_ptr<MouvementForm> form;
    const LocalSessionUserSource& session = world.session();
    ProduitImageLoader images{world.http(), QString()};

    MouvementFormTest() {
        declareApplicationIndexes(*world.local);
        useSession(world);
        signInAs("Administrateur");
    }
    // Replaces the stored session user, so a test can call it again to change the role the
    // constructor signed in. Only the administrator goes without a code.
    static void signInAs(const QString& role) {
        Utilisateur u;
        u.id = "u1";
        u.nom = "Awa";
        u.role = role;
        u.code = role == "Administrateur" ? QString() : QStringLiteral("4821");
        u.entreprise = Map{{"id", "E1"}};
        LocalSession::setSessionUser(TestWorld::kv(), u);
    }
    // The token is there so that a test can check that it is not copied into the movement's shop.
    static Map shop(bool expiry) {
        Map m{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"token", "sms-secret"}};
        if (expiry) m.insert("suivre_peremption", true);
        return m;
    }
    // The article's expiry flag is separate from the shop's: with the article's set and the shop's
    // not, the form shows no lot hint and writes no lot.
    static Map article(const QString& id, qint64 stock, const Array& units, bool lots = false, const Map& extra = {}) {
        Map m{{"id", id}, {"nom", "Produit " + id}, {"stock", stock}, {"suivre_stock", true}, {"conditionnements", units}};
        if (lots) m.insert("suivre_peremption", true);
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    // The id names the document and is not one of its fields, so it is taken out of a copy before
    // storing.
    void storeProduct(const Map& article) {
        Map doc = article;
        doc.remove("id");
        await(world.db().collection("produits").doc(article.value("id").toString()).set(doc));
    }
    // Products are stored before the form is built, so the save finds them in the database. A
    // second call replaces the form and resets the stock of products with the same id, but toasts,
    // tags and closes keep adding up unless the test clears them.
    void open(const QString& type, const Array& articles, bool expiry = false) {
        for (const Value& a : articles) storeProduct(a.toMap());
        MouvementForm::Hooks h;
        h.errorToast = [this](QString t, QString x) { toasts.push_back({t, x}); };
        // Each answer is used once. An empty queue answers 0, which is how the tests play a
        // cancelled keypad.
        h.keyPad = [this](QString) -> QCoro::Task<qint64> {
            qint64 a = 0;
            if (!keypad.empty()) {
                a = keypad.front();
                keypad.erase(keypad.begin());
            }
            co_return a;
        };
        // Notes which products the form asked about, then lets the test act on it. The form is
        // looked up when the hook runs, since it does not exist yet when the hook is assigned.
        h.lotSheet = [this](std::vector<Produit> ps) -> QCoro::Task<bool> {
            std::vector<QString> ids;
            for (const Produit& p : ps) ids.push_back(p.id);
            lotSheets.push_back(ids);
            co_return onLotSheet(*form);
        };
        // The tag is recorded before the refusal, so a refused attempt is counted too. Refusing
        // returns false without touching the batch, so nothing reaches the database.
        h.commitBatch = [this](docdb::WriteBatch b, QString tag) -> QCoro::Task<bool> {
            tags.push_back(tag);
            if (refuseCommit) co_return false;
            // Kept in a local, and so in the coroutine's frame, while the commit is awaited.
            QCoro::Task<void> commit = b.commit();
            co_await commit;
            co_return true;
        };
        h.closePage = [this] { ++closes; };
        form = std::make_unique<MouvementForm>(
            Map{{"articles", articles}, {"type_mouvement", type}, {"boutique", shop(expiry)}, {"note", "Livraison"}},
            StockSources{world.db(), TestWorld::kv(), world.clock, session, world.guard(), images, world.http()}, h);
    }
    Map product(const QString& id) { return await(world.db().collection("produits").doc(id).get()).data(); }
    std::vector<docdb::DocumentSnapshot> movements() { return await(world.db().collection("mouvements").get()).docs(); }
    std::vector<docdb::DocumentSnapshot> lots() { return await(world.db().collection("lots_produits").get()).docs(); }
    bool save() { return await(form->save()); }
};

}  // namespace

TEST_F(MouvementFormTest, QuantitiesPerSaleUnitAreCountedAndMovedInBaseUnits) {
    for (const QString type : {Mouvement::entree, Mouvement::sortie}) {
        toasts.clear();
        open(type, Array{article("riz", 100, Array{unit("u", 1), unit("c", "12")}), article("sel", 5, Array{})});
        ASSERT_EQ(form->cells().size(), 2u);  // a product without sale units has no card
        EXPECT_EQ(form->produits().size(), 2u);  // but counts among the products
        // Two single units and three cases of 12 make 2 + 3 × 12 = 38 base units. The case size is
        // stored as the text "12" and must still be read as a number.
        for (int i = 0; i < 2; ++i) form->plus(0);
        keypad = {3};
        await(form->typeQuantity(1));
        EXPECT_EQ(form->produitTotal("riz"), 38);
        EXPECT_EQ(form->totalUnits(), 38);
        EXPECT_EQ(form->selectedProductsCount(), 1);
        ASSERT_TRUE(save());
        // closes is not reset between the two passes, so it stands at 1 after the entry and 2
        // after the exit.
        EXPECT_EQ(closes, type == Mouvement::entree ? 1 : 2);
        // Each pass starts from 100 because open stores the product again: 100 + 38 = 138 for the
        // entry, 100 - 38 = 62 for the exit.
        EXPECT_EQ(product("riz").value("stock").toInt(), type == Mouvement::entree ? 138 : 62);
        EXPECT_TRUE(toasts.empty());
    }
    const auto docs = movements();
    ASSERT_EQ(docs.size(), 2u);
    for (const auto& d : docs) {
        const Map m = d.data();
        EXPECT_EQ(m.value("produit_ids").toArray(), (Array{Value("riz")}));  // once, whatever its units
        // Both sale units of the product are merged into one line, whose stock is the quantity
        // moved and not the stock left.
        ASSERT_EQ(m.value("lignes").toArray().size(), 1u);
        EXPECT_EQ(m.value("lignes").toArray().front().toMap().value("stock").toInt(), 38);
        EXPECT_EQ(m.value("status").toString(), "synced");
        EXPECT_TRUE(m.value("stock_applied").toBool());
        EXPECT_FALSE(m.value("boutique").toMap().contains("token"));  // no credentials in the journal
        EXPECT_FALSE(m.contains("suivre_peremption"));
        EXPECT_EQ(m.value("note").toString(), "Livraison");
        // A date of 10 characters, a separator and a time of 12 with its milliseconds make 23.
        EXPECT_EQ(m.value("date").toString().size(), 23);
    }
    EXPECT_EQ(tags, (std::vector<QString>{"mouvement", "mouvement"}));
}

TEST_F(MouvementFormTest, AnExitStaysWithinTheStockItsUnitsShare) {
    open(Mouvement::sortie, Array{article("lait", 10, Array{unit("u", 1), unit("p", 6)})});
    // 11 is more than the 10 in stock. The typed value is refused as a whole: the unit stays at 0
    // and is not cut down to 10.
    keypad = {11};
    await(form->typeQuantity(0));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts.back().first, AppTranslations::tr("stock_error"));
    EXPECT_TRUE(toasts.back().second.contains("Produit lait")) << toasts.back().second.toStdString();
    EXPECT_TRUE(toasts.back().second.contains("11"));
    EXPECT_EQ(form->quantity(0), 0);
    keypad = {10};
    await(form->typeQuantity(0));
    EXPECT_EQ(form->quantity(0), 10);
    form->plus(1);  // a pack of 6 beside 10 units would take 16
    EXPECT_EQ(form->quantity(1), 0);
    EXPECT_EQ(toasts.size(), 2u);
    // Typing replaces the 10 already there. With 4 single units the pack of 6 fits: 4 + 6 = 10,
    // exactly the stock, so the limit itself is allowed.
    keypad = {4};
    await(form->typeQuantity(0));
    form->plus(1);
    EXPECT_EQ(form->produitTotal("lait"), 10);

    // Minus at 0 stays at 0; cancelling the keypad clears the unit.
    open(Mouvement::entree, Array{article("lait", 10, Array{unit("u", 1)})});
    form->minus(0);
    EXPECT_EQ(form->quantity(0), 0);
    form->plus(0);
    form->plus(0);
    keypad = {};
    await(form->typeQuantity(0));
    EXPECT_EQ(form->quantity(0), 0);
    EXPECT_FALSE(form->hasSelection());
    EXPECT_FALSE(form->canAskToSave());
    // Asking whether a save is possible also raises the toast that explains why not. Earlier
    // toasts are still in the list, so only the last one is compared.
    EXPECT_EQ(toasts.back(), (std::pair<QString, QString>{AppTranslations::tr("no_stock_modified"), AppTranslations::tr("must_modify_stock")}));
    keypad = {500};  // an entry has no upper limit
    await(form->typeQuantity(0));
    EXPECT_EQ(form->quantity(0), 500);
}

TEST_F(MouvementFormTest, AnEntryWithLotsAsksOnlyForTheMissingDetailsAndMovesTheNextExpiry) {
    // Article "a" already has a next expiry, later than the lot entered below, while "b" has none.
    // This covers both replacing a date and setting a first one.
    const Map next{{"prochaine_peremption", "2025-03-01"}};
    open(Mouvement::entree,
         Array{article("a", 0, Array{unit("a1", 1)}, true, next), article("b", 0, Array{unit("b1", 1)}, true)}, true);
    form->plus(0);
    form->plus(1);
    // Only "a" gets its details, and with an empty lot number, which the hint shows as SANS-LOT.
    form->setLotInfo("a", "", QDate(2025, 2, 10));
    ASSERT_TRUE(form->showsLotHint(0));
    EXPECT_EQ(form->lotHint(0), QString("SANS-LOT · 2025-02-10"));
    EXPECT_FALSE(form->lotHint(1));
    // Closing the sheet cancels the save without a word.
    EXPECT_FALSE(save());
    // The sheet is given "b" alone, since the details of "a" are complete.
    ASSERT_EQ(lotSheets.size(), 1u);
    EXPECT_EQ(lotSheets.front(), std::vector<QString>{"b"});
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(movements().empty());
    EXPECT_EQ(closes, 0);

    // The cancelled save kept the quantities and the lot of "a", so the second attempt only needs
    // "b" to be filled in.
    onLotSheet = [](MouvementForm& f) {
        f.setLotInfo("b", "L7", QDate(2025, 4, 1));
        return true;
    };
    ASSERT_TRUE(save());
    // The earlier date wins: the new lot of 10 February comes before the stored 1 March. Product
    // "b" simply takes the date of its first lot.
    EXPECT_EQ(product("a").value("prochaine_peremption").toString(), "2025-02-10");
    EXPECT_EQ(product("b").value("prochaine_peremption").toString(), "2025-04-01");
    QStringList numeros;
    for (const auto& l : lots()) numeros << l.data().value("numero_lot").toString();
    // Sorted because the lots are read back without a requested order.
    numeros.sort();
    EXPECT_EQ(numeros, (QStringList{"L7", "SANS-LOT"}));
    const Map doc = movements().front().data();
    EXPECT_TRUE(doc.value("suivre_peremption").toBool());
    EXPECT_EQ(doc.value("lignes").toArray().front().toMap().value("lot").toMap().value("date_peremption").toString(), "2025-02-10");
}

TEST_F(MouvementFormTest, AnExitThatEmptiesTheLotsDeletesTheNextExpiry) {
    // This lot holds all 3 units of the product, so the exit below empties both the product and
    // its lots.
    await(world.db().collection("lots_produits").doc("l1").set(
        Map{{"boutique_id", "B1"}, {"produit_id", "a"}, {"numero_lot", "L1"}, {"date_peremption", "2025-03-01"}, {"quantite", 3}}));
    open(Mouvement::sortie, Array{article("a", 3, Array{unit("a1", 1)}, true, Map{{"prochaine_peremption", "2025-03-01"}})}, true);
    keypad = {3};
    await(form->typeQuantity(0));
    ASSERT_TRUE(save());
    EXPECT_TRUE(lotSheets.empty());  // an exit asks for no lot
    // With no lot left in stock there is no date to keep, so the field is removed rather than
    // blanked. The lot's document stays, with a quantity of 0.
    EXPECT_FALSE(product("a").contains("prochaine_peremption"));
    EXPECT_EQ(product("a").value("stock").toInt(), 0);
    EXPECT_EQ(await(world.db().collection("lots_produits").doc("l1").get()).data().value("quantite").toInt(), 0);
}

TEST_F(MouvementFormTest, AShopWithoutExpiryReadsAndWritesNoLot) {
    // The article follows expiry but the shop does not, and the shop's setting decides.
    open(Mouvement::entree, Array{article("a", 0, Array{unit("a1", 1)}, true, Map{{"prochaine_peremption", "2025-03-01"}})}, false);
    form->plus(0);
    EXPECT_FALSE(form->showsLotHint(0));
    ASSERT_TRUE(save());
    EXPECT_TRUE(lotSheets.empty());
    EXPECT_TRUE(lots().empty());
    // The stored date survives the entry unchanged, as no lot was read to work out another.
    EXPECT_EQ(product("a").value("prochaine_peremption").toString(), "2025-03-01");
    EXPECT_FALSE(movements().front().data().value("lignes").toArray().front().toMap().contains("lot"));
}

TEST_F(MouvementFormTest, ARefusedCommitKeepsTheSelectionsAndSavingAgainWritesOnce) {
    open(Mouvement::entree, Array{article("a", 4, Array{unit("a1", 1), unit("a2", 2)})});
    // One unit of 1 and one of 2 make the 3 base units checked after the refusal.
    form->plus(0);
    form->plus(1);
    refuseCommit = true;
    EXPECT_FALSE(save());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts.front().first, AppTranslations::tr("error"));
    EXPECT_EQ(toasts.front().second, AppTranslations::tr("error_saving") + ": " + AppTranslations::tr("stock_batch_failed"));
    // The form is left as it was before the save: the quantities are still there, it is no longer
    // saving and the page is not closed, so the user can try again.
    EXPECT_EQ(form->totalUnits(), 3);
    EXPECT_FALSE(form->isSaving());
    EXPECT_EQ(closes, 0);
    refuseCommit = false;
    ASSERT_TRUE(save());
    // 4 + 3 = 7. Had the refused attempt been written as well, the stock would be 10 and there
    // would be two movements.
    EXPECT_EQ(product("a").value("stock").toInt(), 7);
    EXPECT_EQ(movements().size(), 1u);
}

TEST_F(MouvementFormTest, MovingStockNeedsTheRightToMoveIt) {
    signInAs("Caissier");
    open(Mouvement::entree, Array{article("a", 4, Array{unit("a1", 1)})});
    form->plus(0);
    // The save itself refuses, before anything is written: the stock keeps its 4 units and the
    // journal stays empty.
    EXPECT_FALSE(save());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts.front().second, AppTranslations::tr("access_denied"));
    EXPECT_EQ(product("a").value("stock").toInt(), 4);
    EXPECT_TRUE(movements().empty());
}
