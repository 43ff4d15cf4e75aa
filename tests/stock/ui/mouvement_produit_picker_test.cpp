/*
 * Checks the product picker of the movement sheet: choosing by tap, by chip and by barcode reader,
 * and what an empty list offers. The picker reports each change as a complete list through a
 * callback, and the fixture hands that list back with setSelection(), as the owning form would.
 * The chips therefore show what the owner accepted. A second fixture without products covers the
 * shortcut to the product editor.
 */
#include "stock/ui/mouvement_produit_picker.h"

#include "catalogue/catalogue_world.h"
#include "catalogue/ui/barcode_wedge_filter.h"
#include "stock_ui_fixture.h"

#include <QKeyEvent>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace {

using docdb::Array;
using docdb::Map;

// Plays the form's part: it keeps the chosen products and returns them to the picker.
class ProduitPickerView : public StockUiFixture {
protected:
    // The stocks are 24, 6 and 0. All three products are listed, so an empty stock does not keep
    // one out. The long name of P2 shows how a row copes with it in the renders.
    ProduitPickerView() {
        set("categories/C1", Map{{"nom", "Boissons"}, {"boutique", Map{{"id", "B1"}}}});
        const auto product = [this](const QString& id, const QString& nom, qint64 stock) {
            set("produits/" + id, Map{{"nom", nom}, {"suivre_stock", true}, {"stock", stock}, {"image", ""},
                                      {"categorie", Map{{"id", "C1"}, {"nom", "Boissons"}, {"boutique", Map{{"id", "B1"}}}}}});
        };
        product("P1", "Eau minérale 1,5 L", 24);
        product("P2", "Jus de bissap glacé en bouteille de verre consignée", 6);
        product("P3", "Lait caillé", 0);
    }
    // The callback uses view, which is set only once the picker has been constructed, so it relies
    // on no change being reported from the constructor.
    std::unique_ptr<MouvementProduitPicker> picker(QSize size, BarcodeWedgeFilter* scanner = nullptr) {
        auto p = std::make_unique<MouvementProduitPicker>(sources(), toasts, shop(), std::vector<Produit>{}, [this](std::vector<Produit> next) {
            picked = next;
            view->setSelection(next);
        }, std::nullopt, scanner);
        view = p.get();
        p->resize(size);
        p->show();
        settleUntil([&] { return p->state().loaded(); });
        return p;
    }
    // Does not own the picker: it is valid only while the test holds the pointer that picker()
    // returned.
    MouvementProduitPicker* view = nullptr;
    std::vector<Produit> picked;
};

TEST_F(ProduitPickerView, TapsAndChipsGoThroughTheFormsList) {
    auto p = picker({390, 700});
    ASSERT_EQ(p->list()->model()->rowCount(), 3);
    EXPECT_NE(p->selectedChips()->findChild<QLabel*>("pickerHint"), nullptr);
    p->tapRow(0);
    p->tapRow(1);
    // Two taps give two entries because the callback carries the whole selection, not just the row
    // last tapped.
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(p->selectedChips()->findChildren<QPushButton*>("pickerSelectedChip").size(), 2);
    // The chips are looked up again after each change instead of being kept, since a new selection
    // redraws them. Clicking one removes its product, from 2 to 1.
    p->selectedChips()->findChildren<QPushButton*>("pickerSelectedChip").front()->click();
    ASSERT_EQ(picked.size(), 1u);
    p->selectedChips()->findChild<QPushButton*>("pickerClearAll")->click();
    EXPECT_TRUE(picked.empty());
    // findChild also finds hidden widgets, so the button has to be gone, not merely hidden.
    EXPECT_EQ(p->selectedChips()->findChild<QPushButton*>("pickerClearAll"), nullptr);

    p->searchField()->setText("zzz");
    settleUntil([&] { return p->state().loaded(); });
    settle();
    EXPECT_TRUE(p->emptyView()->isVisible());
    EXPECT_EQ(p->emptyView()->findChild<QLabel*>("pickerEmptyText")->text(), QStringLiteral("Aucun résultat trouvé pour \"zzz\""));
}

TEST_F(ProduitPickerView, AReaderScanTypedIntoTheSearchSelectsItsProduct) {
    set("produits/P1", Map{{"nom", "Eau minérale 1,5 L"}, {"suivre_stock", true}, {"stock", 24}, {"code_barres", Array{"4006381333931"}},
                           {"categorie", Map{{"id", "C1"}, {"nom", "Boissons"}, {"boutique", Map{{"id", "B1"}}}}}});
    // Declared before the picker, which receives a plain pointer to it, so it is destroyed after
    // the picker. It reads the test clock, so the pace of the keys is set by the test.
    BarcodeWedgeFilter wedge(world.clock);
    auto p = picker({390, 700}, &wedge);
    // A field gets the keyboard focus only in the active window.
    QApplication::setActiveWindow(p.get());
    p->searchField()->setFocus();
    for (const QChar c : QStringLiteral("4006381333931")) {
        // A short, even gap between keys is what tells a reader from a person typing.
        world.clock.advance(10);
        // For digits, the Qt key code equals the character code: "4" is 0x34, which is Qt::Key_4.
        QKeyEvent key(QEvent::KeyPress, Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(p->searchField(), &key);
    }
    world.clock.advance(10);
    // The reader ends its code with Return, sent at the same pace as the digits.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(p->searchField(), &enter);
    settleUntil([&] { return !picked.empty(); });
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].id, QStringLiteral("P1"));
    EXPECT_TRUE(p->searchField()->text().isEmpty());  // the code does not stay in the search
}

TEST_F(ProduitPickerView, Renders) {
    for (const QString locale : {"fr_FR", "en_US"}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(390, 700), QSize(800, 600)}) {
            auto p = picker(size);
            // Picks the product with the long name, so the picture shows it both as a row and as a
            // chip.
            p->tapRow(1);
            settle();
            EXPECT_TRUE(render(p.get(), QStringLiteral("picker_%1_%2").arg(locale).arg(size.width())));
        }
    }
}

}  // namespace

namespace {
// Adds no product of its own, so the first load comes back empty.
class EmptyProduitPicker : public StockUiFixture {};
}  // namespace

// A shop with nothing to pick: the empty list offers the product editor to a user who may add
// products, and to nobody once a search narrows the list.
TEST_F(EmptyProduitPicker, OffersTheProductEditorToAUserWhoMayAddProducts) {
    useSession(world);
    // Counts the editor openings over all the roles: two of the three cases are offered the button
    // and click it once, which gives 2.
    int opened = 0;
    struct Case {
        // No role stands for the administrator, as the failure message below spells out.
        std::optional<QString> role;
        bool offered;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{QStringLiteral("Manager"), true}, Case{QStringLiteral("Collaborateur"), false}}) {
        // Signs in before the picker is built, so the offer is decided for this role.
        signInCatalogueUser(c.role);
        MouvementProduitPicker p(sources(), toasts, shop(), {}, [](std::vector<Produit>) {});
        p.offerProductCreation([&] { ++opened; });
        p.resize(390, 700);
        p.show();
        settleUntil([&] { return p.state().loaded(); });
        settle();
        ASSERT_TRUE(p.emptyView()->isVisible());
        EXPECT_EQ(p.emptyView()->findChild<QLabel*>("pickerEmptyText")->text(), QStringLiteral("Aucun produit disponible"));
        // The button exists for every role and only its visibility differs, so a missing button is
        // a failure even where it is not offered.
        auto* create = p.emptyView()->findChild<QPushButton*>("pickerCreateProduct");
        ASSERT_TRUE(create);
        EXPECT_EQ(create->isVisible(), c.offered) << (c.role ? c.role->toStdString() : "administrator");
        if (!c.offered) continue;
        create->click();
        p.searchField()->setText("zzz");
        settleUntil([&] { return p.state().loaded(); });
        settle();
        // The same button is checked again after the search, when the list is empty because of the
        // text and not because the shop has no products.
        EXPECT_FALSE(create->isVisible());
    }
    EXPECT_EQ(opened, 2);
}
