/*
 * Runs the product editor page as a user would meet it: opened by its route, filled through its
 * fields, scanned into and saved. The fixture registers the routes over a test world, and open
 * builds and shows a page. Input goes in through type, scan or a click, and settle then lets the
 * deferred work finish before anything is checked. The checks read the widgets, the page's state,
 * the toasts and the stored documents together, so a change has to reach all of them. The last
 * test saves pictures of the page in each language at two widths.
 */
#include "catalogue/produit_editor_args.h"
#include "catalogue/editor/ui/produit_editor_page.h"
#include "catalogue/produit_image_loader.h"
#include "catalogue/ui/barcode_wedge_filter.h"

#include "../../catalogue_world.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/message_box_dialog.h"
#include "ui/route_table.h"
#include "ui/toast_layer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <iostream>

#include <gtest/gtest.h>

#include "editor_ui_support.h"
#include "ui_theme_once.h"
#include "support/fake_file_picker.h"

namespace K = ProduitKeys;
using S = ProduitEditorState;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
using editor_ui::NullNavigator;

const Map kCat{{"id", "c1"}, {"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}};

class EditorPageTest : public ::testing::Test {
protected:
    CatalogueWorld w;
    ProduitImageLoader images{w.world.http(), QString()};
    ToastCenter toasts{w.world.clock};
    NullNavigator nav;
    FakeFilePicker picker;
    // The routes receive this as a plain pointer, so it has to outlive the pages. A page is a
    // local of its test and is gone before the fixture is.
    std::unique_ptr<BarcodeWedgeFilter> wedge;

    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        // The filter is created before the routes are registered because its pointer is handed to
        // them there.
        wedge = std::make_unique<BarcodeWedgeFilter>(w.world.clock);
        registerProductEditorRoutes(w.sources(), images, toasts, picker, {}, wedge.get());
        putCategory("c1", "BOISSONS");
        putCategory("c2", "ALIMENTATION");
    }
    void TearDown() override {
        // Closes overlays until closeTop finds none. This and the toasts come before the locale is
        // put back, since the locale is shared by all tests in the process.
        while (ModalOverlay::closeTop()) {
        }
        toasts.clear();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Steps the fake clock with the event loop, so bounded waits and deferred steps run on.
    void settle(int rounds = 12) {
        // The default of 12 rounds moves the clock by 480, in small steps so that work started by
        // one step can be continued by the next.
        for (int i = 0; i < rounds; ++i) {
            w.world.clock.advance(40);
            QApplication::processEvents();
        }
    }
    void putCategory(const QString& id, const QString& nom) {
        w.put("categories/" + id, Map{{"nom", nom}, {"description", ""}, {"boutique", Map{{"id", "b1"}}}});
    }
    static Boutique shop(const QString& type, Map extra = {}) {
        Map m{{"nom", "Boutique Kaloum Centre"}, {"entreprise", Map{{"id", "e1"}}}, {"type_activite", type}, {"devise", "GNF"}};
        // Extra entries are inserted last and can replace the defaults above.
        for (const auto& [k, v] : extra) m.insert(k, v);
        return Boutique::fromJson("b1", m);
    }
    // The page by its route, shown at that size.
    std::unique_ptr<ProduitEditorPage> open(const ProduitEditorArgs& args, QSize size = QSize(1280, 800)) {
        // The arguments pass through toMap, so each page opened here also proves that they survive
        // being turned into route arguments.
        QWidget* built = RouteTable::build(ProduitEditorArgs::route, args.toMap(), nav);
        auto* page = dynamic_cast<ProduitEditorPage*>(built);
        EXPECT_TRUE(page);
        std::unique_ptr<ProduitEditorPage> owned(page);
        owned->resize(size);
        owned->show();
        // Focus needs an active window: press sends its keys to the focused widget, and some tests
        // check which field has the focus.
        QApplication::setActiveWindow(owned.get());
        settle();
        return owned;
    }
    // Several widgets may share a name while just one of them is on show, so all matches are
    // looked at. isVisibleTo asks whether the widget would be visible together with root, which
    // makes it independent of the window itself.
    static bool shown(QWidget* root, const char* name) {
        for (auto* c : root->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (c->isVisibleTo(root)) return true;
        return false;
    }
    static int shownCount(QWidget* root, const char* name) {
        int n = 0;
        for (auto* c : root->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (c->isVisibleTo(root)) ++n;
        return n;
    }
    // Returns the first widget of that type and name on show, or null. Unlike findChild it passes
    // over hidden ones of the same name.
    template <typename T = QPushButton>
    static T* shownChild(QWidget* root, const char* name) {
        for (auto* c : root->findChildren<T*>(QString::fromLatin1(name)))
            if (c->isVisibleTo(root)) return c;
        return nullptr;
    }
    // Finds a button by its caption, so the text has to be in the language currently set.
    static QPushButton* button(QWidget* root, const QString& text) {
        for (auto* b : root->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisibleTo(root)) return b;
        return nullptr;
    }
    // setText does not emit textEdited, which Qt keeps for the user's own edits, so it is raised
    // by hand. The field may rewrite the text in response, as the category name does with
    // capitals.
    static void type(QWidget* root, const QString& name, const QString& text) {
        auto* e = root->findChild<QLineEdit*>(name);
        ASSERT_TRUE(e) << name.toStdString();
        e->setText(text);
        emit e->textEdited(text);
    }
    // A reader's run: fast keys ended by Enter, into whatever has the focus.
    void scan(ProduitEditorPage& page, const QString& code) {
        for (const QChar c : code) {
            // The short gap of 10 is what marks these keys as a reader's. The test for typed
            // barcodes waits 1000 to be taken for a person.
            w.world.clock.advance(10);
            // The cast works for digits because Qt::Key_0 to Qt::Key_9 have the same values as the
            // characters.
            press(page, Qt::Key(c.unicode()), QString(c));
        }
        w.world.clock.advance(10);
        press(page, Qt::Key_Return, QStringLiteral("\r"));
        settle();
    }
    // Sends the key to the focused widget, or to the page when nothing has the focus. sendEvent
    // delivers at once and passes through installed event filters on its way, as a real key would.
    static void press(QWidget& page, Qt::Key key, const QString& text) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &page;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &down);
    }
    // Null when nothing lies over the page, and also when the top overlay is something other than
    // a bottom sheet, such as a message box.
    BottomSheet* topSheet(QWidget* page) { return qobject_cast<BottomSheet*>(ModalOverlay::top(page)); }
};
}  // namespace

TEST_F(EditorPageTest, SidePanelBesideTheFormOrAboveItOnAPhone) {
    const Boutique general = shop("Commerce générale");
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        auto page = open({general, std::nullopt, false, std::nullopt}, size);
        const bool phone = size.width() < 600;
        EXPECT_EQ(page->stackedLayout(), phone);
        auto* side = page->findChild<QWidget*>("editorSidePanel");
        auto* general = page->findChild<QWidget*>("generalCard");
        ASSERT_TRUE(side && general);
        // Both corners are translated into the page's coordinates, as the two widgets' own
        // positions are relative to their parents and could not be compared.
        const QPoint sideAt = side->mapTo(page.get(), QPoint(0, 0));
        const QPoint formAt = general->mapTo(page.get(), QPoint(0, 0));
        if (phone) {
            EXPECT_LT(sideAt.y(), formAt.y());
            EXPECT_EQ(page->findChild<QWidget*>("pictureBox")->height(), 220);
        } else {
            // Beside means past the form's right edge: the panel has to start at the form's x plus
            // its width or further on.
            EXPECT_GT(sideAt.x(), formAt.x() + general->width() - 1);
            EXPECT_EQ(page->findChild<QWidget*>("pictureBox")->height(), 360);
        }
        // One header: in the side panel on a phone, at the top of the form otherwise.
        EXPECT_EQ(shownCount(page.get(), "editorHeader"), 1);
        EXPECT_EQ(page->findChild<QLabel*>("editorTitle")->text(), tr("add_article"));
    }
}

TEST_F(EditorPageTest, SectionsFollowTheShopsKindAndTheSwitches) {
    struct Case {
        const char* type;
        Map extra;
        // pressingHint stands for the shop whose products start with stock tracking off, which is
        // why the checks below use its opposite for the switch and for the initial stock.
        bool kitchen, vat, messages, pressingHint, purchase;
    };
    // Each shop kind brings or takes away one thing. The VAT field comes with the tva entry given
    // to the restaurant, not with any of the other shops, which have none.
    const std::vector<Case> cases = {
        {"Commerce générale", {}, false, false, false, false, true},
        {"Restauration", {{"tva", 18}}, true, true, false, false, true},
        {"Pressing & blanchisserie", {}, false, false, false, true, false},
        {"Entreprise de livraison", {}, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        auto page = open({shop(c.type, c.extra), std::nullopt, false, std::nullopt});
        SCOPED_TRACE(c.type);
        EXPECT_EQ(shown(page.get(), "passageCuisine"), c.kitchen);
        EXPECT_EQ(shown(page.get(), "tva"), c.vat);
        EXPECT_EQ(shown(page.get(), "sendSms"), c.messages);
        EXPECT_EQ(shown(page.get(), "prix_achat"), c.purchase);
        EXPECT_EQ(page->state().suivreStock(), !c.pressingHint);
        EXPECT_EQ(shown(page.get(), "stock"), !c.pressingHint);  // the initial stock, while tracked
    }
    // A laundry shows the purchase price and the initial stock once stock is tracked.
    auto laundry = open({shop("Pressing & blanchisserie"), std::nullopt, false, std::nullopt});
    // Turning tracking on through the state, not the switch, shows that the sections follow the
    // state.
    laundry->state().setSuivreStock(true);
    settle(1);
    EXPECT_TRUE(shown(laundry.get(), "prix_achat"));
    EXPECT_TRUE(shown(laundry.get(), "stock"));
    // A service has no stock, so the whole card goes even though tracking was turned on just
    // before.
    laundry->state().onProductTypeChanged("service");
    settle(1);
    EXPECT_FALSE(shown(laundry.get(), "stockCard"));

    // An edit shows no initial stock.
    const Map stored{{K::nom, "Savon"}, {K::suivreStock, true}, {K::stock, 4}, {K::categorie, kCat}};
    w.put("produits/p1", stored);
    auto edit = open({shop("Commerce générale"), Produit::fromJson("p1", stored), false, std::nullopt});
    // The product is tracked and holds 4, yet the field for an initial stock stays away, while the
    // alert threshold can still be edited.
    EXPECT_FALSE(shown(edit.get(), "stock"));
    EXPECT_TRUE(shown(edit.get(), "seuil_critique"));
    EXPECT_EQ(edit->findChild<QLineEdit*>("nom")->text(), "Savon");
    EXPECT_EQ(edit->findChild<QLabel*>("editorTitle")->text(), tr("update_article"));
}

TEST_F(EditorPageTest, TheTypeSwitchedBackShowsTheStockAsTyped) {
    auto page = open({shop("Commerce générale"), std::nullopt, false, std::nullopt});
    type(page.get(), "stock", "12");
    // Goes to digital and back to physical, since it is the return trip that could lose the typed
    // quantity.
    for (const QString& t : {LivraisonTypes::digital, LivraisonTypes::physique}) {
        // The section rebuilds itself on each change: its chooser is found again.
        auto* kind = shownChild<QComboBox>(page.get(), "type_livraison");
        ASSERT_TRUE(kind);
        kind->setCurrentIndex(kind->findData(t));
        // Qt emits activated for a user's choice and not for setCurrentIndex, so it is raised by
        // hand. The chooser tests further down do the same.
        emit kind->activated(kind->currentIndex());
        settle(2);
    }
    ASSERT_EQ(page->state().productType(), LivraisonTypes::physique);
    EXPECT_TRUE(shownChild<SwitchButton>(page.get(), "suivreStock")->isChecked());
    // The field is looked up again after the rebuilds, so the 12 must have been kept somewhere
    // other than in the old widget.
    auto* stock = shownChild<QLineEdit>(page.get(), "stock");
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->text(), "12");
}

TEST_F(EditorPageTest, ARefusedSaveBringsTheFieldInErrorIntoViewWithTheFocus) {
    auto page = open({shop("Commerce générale"), std::nullopt, false, std::nullopt});
    // The chooser's parent is the box that carries its label and its error, and the checks below
    // are made on that box.
    auto* chooserBox = qobject_cast<FieldBox*>(page->findChild<QComboBox*>("categorieChooser")->parentWidget());
    ASSERT_TRUE(chooserBox);
    // The required category says so in its label.
    EXPECT_EQ(chooserBox->labelWidget()->text(), tr("category_required_label"));
    EXPECT_TRUE(chooserBox->labelWidget()->text().endsWith("*"));
    // With the name filled in, the missing category is what the save stumbles over.
    type(page.get(), "nom", "Savon");
    auto* scroll = page->findChild<QScrollArea*>("editorScroll");
    // The view is moved to the bottom first, so that the box is not in place merely because the
    // form opened there.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle(2);
    QPushButton* save = button(page.get(), tr("save"));
    ASSERT_TRUE(save);
    save->click();
    settle();
    auto* chooser = page->findChild<QComboBox*>("categorieChooser");
    EXPECT_TRUE(chooser->hasFocus());
    EXPECT_EQ(chooserBox->error(), tr("required"));
    // The whole box, its label and its error, lies within the scrolled view.
    const QRect inView(chooserBox->mapTo(scroll->viewport(), QPoint(0, 0)), chooserBox->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inView)) << inView.y() << " of " << scroll->viewport()->height();
    // The refusal must also leave the store without a product.
    EXPECT_TRUE(await(w.db().collection(K::collection).get()).docs().empty());
}

TEST_F(EditorPageTest, LeftWithUnsavedChangesTheFormIsThereAgainNextTime) {
    // The same arguments serve both openings; they name no product, so what comes back can only
    // have been kept by the editor.
    const ProduitEditorArgs fresh{shop("Commerce générale"), std::nullopt, false, std::nullopt};
    auto page = open(fresh);
    type(page.get(), "nom", "Jus de bissap");
    type(page.get(), "stock", "12");
    page.reset();  // the back button drops the page
    settle();
    // Clears what the first page may have said, so the toast checked below belongs to the second
    // opening.
    toasts.clear();
    page = open(fresh);
    EXPECT_EQ(page->findChild<QLineEdit*>("nom")->text(), "Jus de bissap");
    EXPECT_EQ(shownChild<QLineEdit>(page.get(), "stock")->text(), "12");
    const auto shown = toasts.visible();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().message, tr("product_draft_restored"));
}

TEST_F(EditorPageTest, TheCategoryListOpensWithEveryRowWhole) {
    auto page = open({shop("Commerce générale"), std::nullopt, false, std::nullopt});
    auto* chooser = page->findChild<QComboBox*>("categorieChooser");
    ASSERT_TRUE(chooser);
    // Two categories from SetUp and the entry that creates one.
    ASSERT_EQ(chooser->count(), 3);
    chooser->showPopup();
    settle();
    QAbstractItemView* list = chooser->view();
    ASSERT_TRUE(list->isVisible());
    // The picture is for looking at; whether it was written is not checked.
    list->window()->grab().save(renders::renderDir("product_editor") + "/editor_category_list.png");
    for (int row = 0; row < chooser->count(); ++row) {
        const QRect r = list->visualRect(chooser->model()->index(row, 0));
        // A row must be at least 40 high and lie wholly inside the list's view, so that no
        // category is cut off or has to be scrolled to.
        EXPECT_GE(r.height(), 40) << row;
        EXPECT_TRUE(list->viewport()->rect().contains(r)) << "row " << row << " cut: " << r.y() << "+" << r.height()
                                                          << " in " << list->viewport()->height();
    }
    chooser->hidePopup();
}

TEST_F(EditorPageTest, QuickCategorySheetSelectsWhatItFoundOrMade) {
    auto page = open({shop("Commerce générale"), std::nullopt, false, std::nullopt});
    auto* chooser = page->findChild<QComboBox*>("categorieChooser");
    ASSERT_TRUE(chooser);
    ASSERT_EQ(chooser->count(), 3);  // the create entry, then the two categories by name
    EXPECT_EQ(chooser->itemData(0).toString(), EditorRules::createCategoryValue);
    EXPECT_EQ(chooser->itemText(1), "ALIMENTATION");
    chooser->setCurrentIndex(1);
    emit chooser->activated(1);
    settle(1);
    EXPECT_EQ(page->state().categories().selectedId(), std::optional<QString>("c2"));

    // The create entry keeps the previous choice on screen and opens the sheet; closing it
    // changes nothing.
    chooser->setCurrentIndex(0);
    emit chooser->activated(0);
    settle();
    BottomSheet* sheet = topSheet(page.get());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->objectName(), "createCategorySheet");
    EXPECT_EQ(chooser->currentData().toString(), "c2");
    sheet->close();
    settle();
    EXPECT_EQ(chooser->currentData().toString(), "c2");

    // A name the shop has, typed otherwise, is selected without a second category.
    shownChild<QToolButton>(page.get(), "createCategoryButton")->click();
    settle();
    sheet = topSheet(page.get());
    ASSERT_TRUE(sheet);
    // Differs from the stored BOISSONS in its capitals and in a trailing space, and must still be
    // found as c1.
    type(sheet, "categoryName", "Boissons ");
    sheet->findChild<QPushButton*>("categorySave")->click();
    settle();
    EXPECT_FALSE(ModalOverlay::top(page.get()));
    EXPECT_EQ(chooser->currentData().toString(), "c1");
    EXPECT_EQ(page->state().categories().selectedId(), std::optional<QString>("c1"));
    // Still the two categories made in SetUp.
    EXPECT_EQ(await(w.db().collection("categories").get()).docs().size(), 2u);

    // A new name is made in capitals, added to the list and selected.
    shownChild<QToolButton>(page.get(), "createCategoryButton")->click();
    settle();
    sheet = topSheet(page.get());
    ASSERT_TRUE(sheet);
    type(sheet, "categoryName", "viandes");
    // The capitals appear in the field while typing, before anything is saved.
    EXPECT_EQ(sheet->findChild<QLineEdit*>("categoryName")->text(), "VIANDES");
    sheet->findChild<QPushButton*>("categorySave")->click();
    settle();
    EXPECT_FALSE(ModalOverlay::top(page.get()));
    // The create entry, the two earlier categories and the new one.
    ASSERT_EQ(chooser->count(), 4);
    EXPECT_EQ(chooser->currentText(), "VIANDES");
    w.spin();
    EXPECT_EQ(await(w.db().collection("categories").get()).docs().size(), 3u);
}

TEST_F(EditorPageTest, ATypedBarcodeGoesThroughTheScansChecks) {
    auto page = open({shop("Commerce générale"), std::nullopt, false, std::nullopt});
    auto* entry = page->findChild<QLineEdit*>("barcodeEntry");
    ASSERT_TRUE(entry);
    struct Case {
        QString typed;
        bool byButton;
        int held;       // codes on the product afterwards
        bool kept;      // the text stays for a correction
        QString toast;  // the message shown
    };
    // The cases build on one another, as the page keeps its codes: the third is refused because
    // the second added it. For 400638133393 the check digit is 1: the digits in odd places add up
    // to 20 and those in even places to 23, and 20 + 3 * 23 = 89 needs 1 to reach 90. A last digit
    // of 2 is therefore wrong.
    const std::vector<Case> cases = {
        {"4006381333932", false, 0, true, tr("barcode_check_digit_mismatch")},  // wrong check digit
        {"4006381333931", false, 1, false, tr("barcode_saved_success")},
        {"4006381333931", true, 1, true, tr("barcode_already_added")},
        {"036000291452", true, 2, false, tr("barcode_saved_success")},
    };
    for (const Case& c : cases) {
        // Without this the last toast could be one left by the case before.
        toasts.clear();
        entry->setFocus();
        entry->setText(c.typed);
        // Typed by hand: slower than a reader, so Enter reaches the field itself.
        w.world.clock.advance(1000);
        // The button and the Enter key have to lead to the same checks, so the table uses both.
        if (c.byButton)
            shownChild<QToolButton>(page.get(), "addBarcodeButton")->click();
        else
            QTest::keyClick(entry, Qt::Key_Return);
        settle();
        EXPECT_EQ(page->state().barcodes().codes().size(), c.held) << c.typed.toStdString();
        // A refused code stays in the field to be corrected, and an accepted one leaves it blank
        // for the next.
        EXPECT_EQ(entry->text(), c.kept ? c.typed : QString()) << c.typed.toStdString();
        const auto shown = toasts.visible();
        ASSERT_FALSE(shown.isEmpty()) << c.typed.toStdString();
        EXPECT_EQ(shown.last().message, c.toast) << c.typed.toStdString();
    }
    EXPECT_EQ(shownCount(page.get(), "barcodeChip"), 2);
}

TEST_F(EditorPageTest, ScannedBarcodesBecomeChipsRemovedAfterAsking) {
    auto page = open({shop("Commerce générale"), std::nullopt, false, std::nullopt});
    // The name field has the focus so that the digits would land in it if they were not caught.
    page->findChild<QLineEdit*>("nom")->setFocus();
    scan(*page, "4006381333931");
    scan(*page, "036000291452");
    EXPECT_EQ(page->state().barcodes().codes(), QStringList({"4006381333931", "036000291452"}));
    EXPECT_EQ(shownCount(page.get(), "barcodeChip"), 2);
    EXPECT_TRUE(page->findChild<QLineEdit*>("nom")->text().isEmpty());  // the run left the field

    // A scan while a sheet lies over the editor is not the editor's.
    shownChild<QToolButton>(page.get(), "createCategoryButton")->click();
    settle();
    ASSERT_TRUE(topSheet(page.get()));
    // The count must stay at two although this code is new to the product.
    scan(*page, "5449000000996");
    EXPECT_EQ(page->state().barcodes().codes().size(), 2);
    topSheet(page.get())->close();
    settle();

    // "no" keeps the chip; "yes" removes that code only.
    for (const auto& [answer, left] : std::vector<std::pair<QString, int>>{{tr("no"), 2}, {tr("yes"), 1}}) {
        // The chips are looked up anew in each turn, so no pointer from before an answer is used
        // after it.
        auto chips = page->findChildren<QToolButton*>("removeBarcode");
        ASSERT_EQ(chips.size(), 2);
        chips.first()->click();
        settle();
        auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(page.get()));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(button(dialog, answer));
        button(dialog, answer)->click();
        settle();
        EXPECT_FALSE(ModalOverlay::top(page.get()));
        EXPECT_EQ(page->state().barcodes().codes().size(), left);
    }
    // The first chip was clicked, so it is the first code that went.
    EXPECT_EQ(page->state().barcodes().codes(), QStringList({"036000291452"}));
}

TEST_F(EditorPageTest, DuplicateSheetPreviewsTheMergeAndItsAnswerIsFollowed) {
    // The product the form will collide with: tracked, with 10 in stock, a price and two barcodes.
    w.put("produits/p1", Map{{K::nom, "Savon"}, {K::suivreStock, true}, {K::stock, 10}, {K::prixVente, 1000},
                             {K::codeBarres, Array{Value("A1"), Value("B2")}}, {K::categorie, kCat}});
    auto page = open({shop("Commerce générale"), std::nullopt, false, std::nullopt});
    S& s = page->state();
    // Enters the same product in another spelling: " savon " has to match Savon, and "1 200" is a
    // price typed with a space.
    const auto fill = [&] {
        type(page.get(), "nom", " savon ");
        type(page.get(), "stock", "5");
        type(page.get(), "prix_vente", "1 200");
        runInBackground(s.categories().choose("c1"));
        settle(1);
    };
    fill();
    // save stays suspended while the sheet waits for an answer. It runs in the background because
    // the test itself has to give that answer.
    runInBackground(s.save());
    settle();
    BottomSheet* sheet = topSheet(page.get());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->objectName(), "duplicateMergeSheet");
    EXPECT_LE(sheet->panelGeometry().width(), 640);
    // The labels of all preview rows are gathered into one list, so the check does not depend on
    // where the stock row stands. Its text shows 10 before and 10 + 5 = 15 after.
    QStringList rows;
    for (auto* row : sheet->findChildren<QWidget*>("mergePreviewRow"))
        for (auto* l : row->findChildren<QLabel*>()) rows << l->text();
    EXPECT_TRUE(rows.contains(trParams("product_merge_value_result", {{"before", "10"}, {"after", "15"}})))
        << rows.join('|').toStdString();

    // Dismissed: nothing saved, the form keeps its values.
    sheet->close();
    settle();
    // The one document is the product put there at the start.
    EXPECT_EQ(await(w.db().collection(K::collection).get()).docs().size(), 1u);
    EXPECT_EQ(page->findChild<QLineEdit*>("nom")->text(), " savon ");

    // Merged: the stock is added, the form clears for the next product.
    runInBackground(s.save());
    settle();
    sheet = topSheet(page.get());
    ASSERT_TRUE(sheet);
    sheet->findChild<QPushButton*>("mergeAction")->click();
    settle();
    w.spin();
    EXPECT_FALSE(ModalOverlay::top(page.get()));
    EXPECT_EQ(w.data("produits/p1").value(K::stock), Value(15));
    // The stored product already has a price, so the 1200 typed in does not replace it.
    EXPECT_EQ(w.data("produits/p1").value(K::prixVente), Value(1000));
    EXPECT_EQ(await(w.db().collection(K::collection).get()).docs().size(), 1u);
    EXPECT_TRUE(page->findChild<QLineEdit*>("nom")->text().isEmpty());

    // A patch of only a wholesale price says there is nothing else to merge.
    type(page.get(), "nom", "Savon");
    // The merge cleared the form, so this price, the name and the category are all the new entry
    // holds. Stock and sale price stay out, which leaves no row to preview.
    type(page.get(), "prix_gros", "900");
    runInBackground(s.categories().choose("c1"));
    settle(1);
    runInBackground(s.save());
    settle();
    sheet = topSheet(page.get());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(shown(sheet, "mergeNoChanges"));
    EXPECT_EQ(shownCount(sheet, "mergePreviewRow"), 0);
    // Keeping it apart creates a second product in spite of the equal name, which makes two
    // documents.
    sheet->findChild<QPushButton*>("saveSeparatelyAction")->click();
    settle();
    w.spin();
    EXPECT_EQ(await(w.db().collection(K::collection).get()).docs().size(), 2u);
}

TEST_F(EditorPageTest, TheClearedFormSaysWhichProductWasSavedAndOpensItsSaleUnits) {
    auto page = open({shop("Commerce générale"), std::nullopt, false, std::nullopt}, QSize(390, 844));
    S& s = page->state();
    // Looked up once and used again after the save, so the button has to survive the clearing of
    // the form.
    auto* button = page->findChild<QPushButton*>("openSaleUnits");
    ASSERT_TRUE(button);
    // Before a first save there is no product whose sale units could be opened, so the button is
    // disabled and the label below stays hidden.
    EXPECT_FALSE(button->isEnabled()) << "nothing saved yet";
    EXPECT_FALSE(page->findChild<QLabel*>("produitEnregistre")->isVisibleTo(page.get()));
    type(page.get(), "nom", "Ciment");
    type(page.get(), "prix_vente", "80 000");
    runInBackground(s.categories().choose("c1"));
    settle(1);
    runInBackground(s.save());
    settle();
    auto* said = page->findChild<QLabel*>("produitEnregistre");
    EXPECT_TRUE(said->isVisibleTo(page.get()));
    EXPECT_EQ(said->text(), trParams("product_saved_named", {{"nom", "Ciment"}}));
    // The line above would accept any wording, as both sides come from the same key. This one pins
    // the text itself, in the fallback language set by SetUp.
    EXPECT_TRUE(said->text().startsWith("Produit enregistré"));
    EXPECT_TRUE(button->isEnabled());
    // The label and button go on referring to the saved product while the fields are already
    // blank.
    EXPECT_TRUE(page->findChild<QLineEdit*>("nom")->text().isEmpty()) << "the form is ready for the next product";
}

TEST_F(EditorPageTest, RendersInBothLanguagesAtDesktopAndPhoneWidths) {
    // Its name is the one typed in the merge case, so saving there finds a duplicate and brings up
    // the sheet.
    w.put("produits/p1", Map{{K::nom, "Savon de Marseille 400 g"}, {K::suivreStock, true}, {K::stock, 10},
                             {K::prixVente, 12000}, {K::codeBarres, Array{Value("3760001234567")}}, {K::categorie, kCat}});
    struct Case {
        QString name;
        Boutique shop;
        bool merge = false;
    };
    const std::vector<Case> cases = {
        {"general", shop("Commerce générale", {{"suivre_peremption", true}})},
        {"restaurant", shop("Restauration", {{"tva", 18}})},
        {"laundry", shop("Pressing & blanchisserie")},
        {"merge", shop("Commerce générale"), true},
    };
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const Case& c : cases) {
            // One wide and one narrow size, on either side of the width at which the layout starts
            // to stack.
            for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
                auto page = open({c.shop, std::nullopt, false, std::nullopt}, size);
                S& s = page->state();
                // A page dropped with unsaved changes can come back as a draft, so these fields
                // are set anew in each turn instead of being expected blank.
                type(page.get(), "nom", c.merge ? QStringLiteral("Savon de Marseille 400 g") : QStringLiteral("Jus de bissap 1 L"));
                type(page.get(), "prix_vente", "15 000");
                type(page.get(), "prix_achat", "9 500");
                type(page.get(), "stock", "24");
                page->findChild<QPlainTextEdit*>("description")->setPlainText("Jus de fleurs d'hibiscus, sans sucre ajouté.");
                runInBackground(s.categories().choose("c1"));
                settle(1);
                // The task is kept in a variable until the loop has run, and is then checked to
                // have finished without a question to the user.
                auto scanned = s.barcodes().tryAdd("4006381333931");
                settle();
                EXPECT_TRUE(scanned.isReady());
                if (c.merge) {
                    runInBackground(s.save());
                    settle();
                    EXPECT_TRUE(topSheet(page.get()));
                }
                const QString path = QStringLiteral("%1/editor_%2_%3_%4.png").arg(renders::renderDir("product_editor"), c.name, locale).arg(size.width());
                EXPECT_TRUE(page->grab().save(path)) << path.toStdString();
                // The page's picture ends at the window's edge. Grabbing the scrolled widget
                // itself also gets what lies below, which is left out for the merge case, where
                // the sheet is the subject.
                if (!c.merge) {
                    QWidget* inner = page->findChild<QScrollArea*>("editorScroll")->widget();
                    const QString full = QStringLiteral("%1/editor_%2_%3_%4_full.png").arg(renders::renderDir("product_editor"), c.name, locale).arg(size.width());
                    EXPECT_TRUE(inner->grab().save(full)) << full.toStdString();
                }
                // Closing the merge sheet dismisses it, which saves nothing, so the stored product
                // is unchanged for the next turn. It is done while the page under it still exists.
                while (ModalOverlay::closeTop()) {
                }
                toasts.clear();
                settle(2);
            }
        }
    }
    // Tells whoever runs the tests where to find the pictures.
    std::cout << "product editor renders: " << renders::renderDir("product_editor").toStdString() << std::endl;
}
