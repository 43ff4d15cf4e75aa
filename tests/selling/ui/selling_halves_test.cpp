// The two halves of the selling screen in one window: the catalogue (categories, cards, search,
// scans) beside the cart lines and the summary, all following the selling controller.
#include "selling_halves_fixture.h"

#include "catalogue/produit_editor_args.h"
#include "foundation/offline_safe.h"
#include "orders/local_panier.h"
#include "selling/ui/selling_sheets.h"
#include "shell/shell_routes.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace selling_halves;

namespace {

// Stores four products before any screen is built. Coca carries barcode 6111 and a stock of 20,
// jus and riz have no extras and sit in different categories, and tiep has three packagings, so
// picking it has to ask which one.
class SellingHalves : public Halves {
protected:
    void SetUp() override {
        storeProduct(inCategory("coca", "Coca", "boissons", 1000, true, 20, Map{{"code_barres", Array{"6111"}}}));
        storeProduct(inCategory("jus", "Jus", "boissons", 1500, false, 0));
        storeProduct(inCategory("riz", "Riz gras", "plats", 25000, false, 0));
        // Petit as the unit sheet stores a unit without a wholesale price; Moyen with one.
        Map petit = pack("tiep_p", "Petit", 1, 20000);
        // The keys are present but hold an empty value, so code reading them cannot take the
        // presence of a key as proof of a wholesale price.
        petit.insert("prix_gros", Value());
        petit.insert("seuil_gros", Value());
        Map moyen = pack("tiep_m", "Moyen", 1, 30000);
        moyen.insert("prix_gros", 25000);
        moyen.insert("seuil_gros", 3);
        storeProduct(inCategory("tiep", "Tiep", "plats", 30000, false, 0,
                                Map{{"conditionnements", Array{petit, moyen, pack("tiep_g", "Grand", 1, 40000)}}}));
    }
};

}  // namespace

// One long session in which each expected quantity builds on the steps before. Coca goes to 1 and
// 2 by taps, 3 and 4 by scans, 5 by plus, 4 by minus and 5 again by the keypad, so a step added in
// the middle shifts all later numbers.
TEST_F(SellingHalves, ACashierPicksTapsScansSearchesAndSteersQuantitiesAndCourses) {
    shop = makeShop("Restauration", false);
    std::vector<QStringList> sheets;
    build();
    // The packaging sheet picks "Grand" for Tiep.
    categories({categorie("boissons", "Boissons"), categorie("plats", "Plats")});
    // The product list arrives after the categories are set, so the test waits for it to leave the
    // loading state.
    ASSERT_TRUE(until([&] { return panel() && panel()->shown() != CategoryProduitsPanel::Shown::Loading; }));
    EXPECT_TRUE(area->categoryBar()->buttonSelected(0));

    tapProduct("coca");
    ASSERT_TRUE(until([&] { return quantityOf("coca") == 1; }));
    tapProduct("coca");
    ASSERT_TRUE(until([&] { return quantityOf("coca") == 2; }));
    // The product passed in is built afresh, so the count has to be found by what the product says
    // and not by object identity.
    EXPECT_EQ(c->cartQuantityFor(inCategory("coca", "Coca", "boissons", 1000, true, 20)), 2);

    // A wedge scan away from the search field adds; an unknown code warns.
    scan("6111");
    ASSERT_TRUE(until([&] { return quantityOf("coca") == 3; }));
    scan("0000");
    ASSERT_TRUE(until([&] { return !errors.empty(); }));
    // Each entry in errors is a title and a message, in that order.
    EXPECT_EQ(errors.back().first, AppTranslations::tr("no_product"));
    EXPECT_EQ(errors.back().second, AppTranslations::tr("no_product_for_barcode"));
    // A reader's run into the search field is a scan too, and leaves the field empty.
    area->searchField()->setFocus();
    scan("6111", area->searchField());
    ASSERT_TRUE(until([&] { return quantityOf("coca") == 4; }));
    EXPECT_TRUE(area->searchField()->text().isEmpty());

    // Another category, then a search and its suggestion.
    area->categoryBar()->button(1)->click();
    settle();
    EXPECT_TRUE(area->categoryBar()->buttonSelected(1));
    // Riz belongs to the second category, so its row can be tapped only after the switch above.
    tapProduct("riz");
    ASSERT_TRUE(until([&] { return quantityOf("riz") == 1; }));
    QTest::keyClicks(area->searchField(), "ju");
    ASSERT_TRUE(until([&] { return !area->suggestionLines().isEmpty(); }));
    // Plats is still the selected category while Jus is in Boissons, so this also shows that the
    // search reaches beyond the selected category.
    EXPECT_EQ(area->suggestionLines(), QStringList{"Jus - Boissons"});
    area->pickSuggestion(0);
    ASSERT_TRUE(until([&] { return quantityOf("jus") == 1; }));
    EXPECT_TRUE(area->searchField()->text().isEmpty());

    // The lines follow: steppers, the keypad, the course badge; the totals with them.
    ASSERT_TRUE(until([&] { return cart->lines().size() == 3; }));
    CartLineView* coca = cart->lines()[0];
    EXPECT_EQ(coca->titleText(), "Coca");
    coca->plusButton()->click();
    ASSERT_TRUE(until([&] { return quantityOf("coca") == 5; }));
    // The lines are fetched again after each change, so the test does not rely on the column
    // keeping the same widgets.
    cart->lines()[0]->minusButton()->click();
    ASSERT_TRUE(until([&] { return quantityOf("coca") == 4; }));
    // The answer is queued before the click, because the keypad takes it once it is asked for.
    keypadAnswers = {5};
    cart->lines()[0]->quantityButton()->click();
    ASSERT_TRUE(until([&] { return quantityOf("coca") == 5; }));
    EXPECT_EQ(keypadTitles.back(), AppTranslations::tr("edit_quantity"));
    // Five coca at 1000, one riz at 25000 and one jus at 1500 make 31500.
    EXPECT_EQ(c->total(), 5 * 1000 + 25000 + 1500);
    const auto rows = cart->summary()->rows();
    ASSERT_EQ(rows.size(), 2) << "no discount row without a reduction";
    EXPECT_EQ(rows[0].second, rows[1].second);

    ASSERT_NE(cart->lines()[1]->courseBadge(), nullptr);
    // The line starts on course 1, so three clicks give 2, 3 and then 1 again.
    for (int expected : {2, 3, 1}) {
        cart->lines()[1]->courseBadge()->click();
        ASSERT_TRUE(until([&] { return c->panier()[1].course == expected; })) << expected;
    }
    render("halves_restaurant_fr_1280");
}

// Checks that a bar of 200 categories creates its buttons lazily without the scroll bar giving it
// away: the range must be the same before and after the missing buttons are made.
TEST_F(SellingHalves, ALongCategoryBarMakesItsButtonsAsTheyComeNearAndKeepsItsRange) {
    build();
    QList<Map> many;
    for (int i = 0; i < 200; ++i) many << categorie(QString("c%1").arg(i, 3, 10, QChar('0')), QString("Rayon %1").arg(i));
    categories(many);
    CategoryBar* bar = area->categoryBar();
    QScrollBar* thumb = bar->findChild<QScrollArea*>()->horizontalScrollBar();
    EXPECT_EQ(bar->buttonCount(), 200);
    EXPECT_GT(bar->madeButtons(), 0);
    EXPECT_LT(bar->madeButtons(), 60) << "the buttons far past the view wait";
    // Taken while most buttons are still missing, so it measures the reserved gap and can be
    // compared with the real widths later.
    const int range = thumb->maximum();
    ASSERT_GT(range, 0);

    // At the far end every button exists and the range is what the gap promised.
    bar->scrollBy(range);
    settle();
    // One leap to the end makes the buttons in between as well, not just those near the new
    // position.
    EXPECT_EQ(bar->madeButtons(), 200);
    EXPECT_EQ(thumb->maximum(), range);
    EXPECT_EQ(thumb->value(), range);
    QPushButton* last = bar->button(199);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(), "Rayon 199");
    QWidget* view = bar->findChild<QScrollArea*>()->viewport();
    // The button's corner is mapped into the viewport's coordinates, so a button cut off at the
    // edge fails even though it exists.
    EXPECT_TRUE(view->rect().contains(QRect(last->mapTo(view, QPoint(0, 0)), last->size()))) << "the last button shows whole";
    last->click();
    settle();
    EXPECT_TRUE(bar->buttonSelected(199));
    EXPECT_FALSE(bar->buttonSelected(0));

    // A shorter list drops the buttons past its end.
    categories(many.mid(0, 3));
    // The button selected above, number 199, is among those dropped.
    EXPECT_EQ(bar->buttonCount(), 3);
    EXPECT_EQ(bar->madeButtons(), 3);
}

TEST_F(SellingHalves, LineControlsKeepTypedQuantitiesAndRefuseEmptyingAnEdit) {
    const Produit the = inCategory("the", "Thé", "boissons", 700, false, 0);
    Commande edited = Commande::fromJson("C1", Map{{"numero_commande", "N1"}, {"boutique", shop.toJson()}}, world.clock);
    // Passing an existing order makes this an edit of that order, which is what forbids emptying
    // the cart below.
    build(SellingArgs{shop, false, edited});
    await(c->addOrRemoveItemInCart(the, the.primaryConditionnement()));
    ASSERT_TRUE(until([&] { return cart->lines().size() == 1; }));
    EXPECT_EQ(cart->lines()[0]->courseBadge(), nullptr) << "no course outside hospitality";
    // The line holds 1, so minus would empty the cart. The quantity must stay and the refusal must
    // be reported.
    cart->lines()[0]->minusButton()->click();
    settle();
    EXPECT_EQ(quantityOf("the"), 1);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().first, AppTranslations::tr("empty_cart"));
    EXPECT_EQ(errors.back().second, AppTranslations::tr("cannot_empty_cart_for_update"));

    // Brings the line to 2, so that a typed 5 that replaced the quantity (5) can be told from one
    // that was added to it (7).
    await(c->addOrRemoveItemInCart(the, the.primaryConditionnement()));
    keypadAnswers = {5};
    cart->lines()[0]->quantityButton()->click();
    ASSERT_TRUE(until([&] { return quantityOf("the") == 5; })) << "5 typed on a line of 2 sets 5";
    keypadAnswers = {};  // dismissed
    cart->lines()[0]->quantityButton()->click();
    settle();
    EXPECT_EQ(quantityOf("the"), 5);
}

// Checks the plain calculations without building a window: the course wraps from 3 to 1, and a
// summary shows a discount only when there is a reduction.
TEST_F(SellingHalves, CourseCyclesAndSummaryRows) {
    EXPECT_EQ(CartLineActions::nextCourse(1), 2);
    EXPECT_EQ(CartLineActions::nextCourse(2), 3);
    EXPECT_EQ(CartLineActions::nextCourse(3), 1);
    const OrderSummary plain = OrderSummary::of(5000, 0);
    EXPECT_FALSE(plain.showsDiscount());
    EXPECT_EQ(plain.gross, plain.net);
    // The first argument is the total after the reduction, so the gross adds it back: 4500 + 500 =
    // 5000.
    const OrderSummary discounted = OrderSummary::of(4500, 500);
    EXPECT_TRUE(discounted.showsDiscount());
    EXPECT_EQ(discounted.gross, 5000);
}

TEST_F(SellingHalves, ThreePackagingsOpenTheSheetAndThePickEmptiesTheSearch) {
    std::vector<QString> sheetTitles;
    QStringList labels;
    build();
    // The controller's packaging sheet: record it and choose nothing.
    c.reset();
    SellingScreenHooks h = hooks();
    // Stands in for the packaging sheet. It records what was offered and returns nullopt, as if
    // nothing had been chosen, so the cart must still be empty at the end.
    h.chooseAction = [&](QString title, QStringList offered) -> QCoro::Task<std::optional<int>> {
        sheetTitles.push_back(title);
        labels = offered;
        co_return std::nullopt;
    };
    // Hooks are handed over at construction, so replacing one takes a new controller, and after it
    // a new state and view built on that controller.
    c = std::make_unique<SellingController>(SellingArgs{shop}, nav, context(), neighbours(), h);
    state = std::make_unique<CatalogueAreaState>(*c, [](QString, QString) {});
    area = new CatalogueAreaView(*state, false, &wedge, window.get());
    // The window is already visible, and Qt keeps a child added to a visible parent hidden until
    // it is shown.
    area->show();
    QTest::keyClicks(area->searchField(), "tie");
    ASSERT_TRUE(until([&] { return !area->suggestionLines().isEmpty(); }));
    area->pickSuggestion(0);
    ASSERT_TRUE(until([&] { return !sheetTitles.empty(); }));
    EXPECT_EQ(sheetTitles.front(), "Tiep");
    // A wholesale price only where the unit has one.
    ASSERT_EQ(labels.size(), 3);
    // Labels follow the stored order Petit, Moyen, Grand. Only Moyen has a wholesale price, 25000
    // from 3 units.
    EXPECT_FALSE(labels[0].contains("Gros")) << labels[0].toStdString();
    EXPECT_TRUE(labels[1].contains("25") && labels[1].contains("3")) << labels[1].toStdString();
    EXPECT_TRUE(labels[1].contains("Gros")) << labels[1].toStdString();
    EXPECT_FALSE(labels[2].contains("Gros")) << labels[2].toStdString();
    // The search is emptied by the pick itself, even though no packaging was chosen.
    EXPECT_TRUE(area->searchField()->text().isEmpty());
    EXPECT_TRUE(c->panier().isEmpty());
    // Blanks give no suggestions.
    QTest::keyClicks(area->searchField(), "   ");
    settle();
    EXPECT_TRUE(area->suggestionLines().isEmpty());
}

TEST_F(SellingHalves, TheCommentSheetSavesTheTypedNoteAndCancelKeepsTheLine) {
    build();
    const Produit coca = inCategory("coca", "Coca", "boissons", 1000, true, 20);
    await(c->addOrRemoveItemInCart(coca, coca.primaryConditionnement()));
    ASSERT_TRUE(until([&] { return c->panier().size() == 1; }));
    // Opens the sheet, types the text and presses confirm or cancel. The outer optional of answer
    // tells whether the sheet has replied at all; the inner one is empty after a cancel. The
    // lambda hands back the inner one.
    const auto ask = [&](bool save, const QString& text) {
        std::optional<std::optional<QString>> answer;
        // The host and the result pointer are parameters and not captures: a coroutine keeps its
        // parameters in its own frame, while captures would live in this temporary lambda, which
        // is gone at the end of the statement.
        runInBackground([](QWidget* host, std::optional<std::optional<QString>>* out) -> QCoro::Task<void> {
            auto asking = SellingSheets::askComment(host);
            *out = co_await asking;
        }(window.get(), &answer));
        settle();
        auto* sheet = window->findChild<QWidget*>("commentSheet");
        EXPECT_TRUE(sheet);
        // ASSERT cannot be used in a lambda that returns a value, so a missing sheet is reported
        // above and left here before it is dereferenced.
        if (!sheet) return answer.value_or(std::nullopt);
        QTest::keyClicks(sheet->findChild<QLineEdit*>("commentaire"), text);
        sheet->findChild<QPushButton*>(save ? "sheetActionsConfirm" : "sheetActionsCancel")->click();
        EXPECT_TRUE(until([&] { return answer.has_value(); }));
        return answer.value_or(std::nullopt);
    };
    // Text was typed before the cancel, so this also shows that it is discarded.
    EXPECT_FALSE(ask(false, "sans glace")) << "cancel answers nothing";
    const std::optional<QString> note = ask(true, "sans glace");
    ASSERT_EQ(note, QString("sans glace"));
    await(c->setComment(c->panier().front(), *note));
    // The comment is kept inside the line's product map, under the key note.
    EXPECT_EQ(c->panier().front().produit.value("note"), Value("sans glace"));
    ASSERT_FALSE(successes.empty());
    EXPECT_EQ(successes.back().second, AppTranslations::tr("note_updated_success"));
}

TEST_F(SellingHalves, AnEmptyCatalogueSaysSoAndOffersTheEditorToWhoMayAddProducts) {
    build();
    EXPECT_EQ(area->emptyView(), nullptr);  // nothing said before the first list
    categories({});
    ASSERT_TRUE(area->emptyView());
    EXPECT_TRUE(area->emptyView()->isVisible());
    auto* add = area->emptyView()->findChild<QPushButton*>("emptyCatalogueAdd");
    ASSERT_TRUE(add);
    add->click();
    ASSERT_EQ(nav.opened.size(), 1u);
    // The route's arguments must carry the current shop and describe a new product, not an
    // existing one.
    const ProduitEditorArgs* editor = nav.opened[0].routeArgs<ProduitEditorArgs>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->boutique.id, "B1");
    EXPECT_TRUE(editor->isNew());

    Map looker = userMap("U2", "Binta", QStringLiteral("Collaborateur"));
    looker.insert("code", "1234");  // a code of their own: the role's rights, not the owner's
    signInAs(Utilisateur::fromJson("U2", looker));
    settle();
    // The empty list is sent again after the sign-in, so the view checked below is the one for the
    // new user.
    categories({});
    ASSERT_TRUE(area->emptyView());
    EXPECT_EQ(area->emptyView()->findChild<QPushButton*>("emptyCatalogueAdd"), nullptr);

    categories({categorie("boissons", "Boissons")});
    EXPECT_EQ(area->emptyView(), nullptr);
}

// Follows one notice through its states: hidden at zero, worded for one or several articles, with
// a button for those who may move stock, and without it for others.
TEST_F(SellingHalves, ArticlesHiddenForWantOfStockAreCountedWithTheWayToAddStock) {
    build();
    categories({});
    auto* notice = area->findChild<QWidget*>("outOfStockNotice");
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisible()) << "nothing hidden, nothing said";
    struct Case {
        int count;
        QString text;
    };
    const Case cases[] = {
        {1, AppTranslations::tr("selling_out_of_stock_hidden_one")},
        {3, AppTranslations::trParams("selling_out_of_stock_hidden", {{"count", "3"}})},
    };
    for (const Case& k : cases) {
        state->setOutOfStockCount(k.count);
        settle();
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->findChild<QLabel*>("outOfStockText")->text(), k.text);
        // The expected text comes from the same translations as the screen, so the two could agree
        // on a text lacking the number. This looks for the number itself.
        EXPECT_TRUE(k.text.contains(QString::number(k.count)));
    }
    auto* add = notice->findChild<QPushButton*>("outOfStockAdd");
    ASSERT_TRUE(add && add->isVisible());
    add->click();
    ASSERT_EQ(nav.pushed.size(), 1u);
    EXPECT_EQ(nav.pushed[0].first, ModuleRoutes::mouvementsStock);

    // Whoever may not move stock is told, without the way in.
    Map looker = userMap("U2", "Binta", QStringLiteral("Collaborateur"));
    looker.insert("code", "1234");
    signInAs(Utilisateur::fromJson("U2", looker));
    state->setOutOfStockCount(2);
    settle();
    EXPECT_TRUE(notice->isVisible());
    // The notice stays and only its button goes; the same button widget is checked as before the
    // sign-in.
    EXPECT_FALSE(add->isVisible());
    state->setOutOfStockCount(0);
    settle();
    EXPECT_FALSE(notice->isVisible());
}

// Tells a barcode reader from a person by the time between keys, on the test clock: 20 ms for a
// reader, 300 ms for a person. The scan must work even though the suggestion list has taken over
// the keyboard.
TEST_F(SellingHalves, AReaderRunIntoTheFocusedSearchBoxIsAScanWhileItsSuggestionsAreOpen) {
    build();
    categories({categorie("boissons", "Boissons"), categorie("plats", "Plats")});
    ASSERT_TRUE(until([&] { return panel() && panel()->shown() != CategoryProduitsPanel::Shown::Loading; }));
    QLineEdit* box = area->searchField();
    // A widget reports focus only while its window is the active one, which the wait below depends
    // on.
    QApplication::setActiveWindow(window.get());
    box->setFocus();
    ASSERT_TRUE(until([&] { return box->hasFocus(); }));
    // Keys come through the window system, as a reader's do: once the box's suggestions are open,
    // their list takes the keys.
    const auto key = [&](QChar c, qint64 gapMs) {
        world.clock.advance(gapMs);
        if (c == '\r') QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        else QTest::keyClick(window->windowHandle(), c.toLatin1());
    };
    struct Case {
        const char* name;
        QString typedBefore;  // by a person, slowly
        QString code;
        // Expected quantity after the case. It runs on from case to case: 1, then 2, and still 2
        // after the unknown code.
        qint64 coca;
        bool toast;
    } cases[] = {
        {"a known code into the empty box", QString(), "6111", 1, false},
        {"a known code after a typed search", "ri", "6111", 2, false},
        {"an unknown code", QString(), "61119", 2, true},
    };
    // Inside the loop c is the case and hides the fixture's controller of the same name;
    // quantityOf still reads the controller.
    for (const Case& c : cases) {
        box->clear();
        errors.clear();
        // A pause of a second on the clock separates this case from the Return of the last one,
        // and the one below separates the person's typing from the scan.
        world.clock.advance(1000);
        for (QChar ch : c.typedBefore) key(ch, 300);
        world.clock.advance(1000);
        // The suggestions open at the person's text, or else at the run's first key.
        const qsizetype opening = c.typedBefore.isEmpty() ? 1 : 0;
        // With an empty box, 6111 is sent as 6, a wait for the suggestions, then 111 and Return.
        // After a typed "ri" the list is already opening, so nothing is sent here and the whole
        // code follows the wait.
        for (QChar ch : c.code.left(opening)) key(ch, 20);
        ASSERT_TRUE(until([&] { return box->completer()->popup()->isVisible(); })) << c.name;
        for (QChar ch : c.code.mid(opening) + QLatin1Char('\r')) key(ch, 20);
        if (c.toast) {
            ASSERT_TRUE(until([&] { return !errors.empty(); })) << c.name;
            EXPECT_EQ(errors.back().second, AppTranslations::tr("no_product_for_barcode")) << c.name;
        } else {
            EXPECT_TRUE(until([&] { return quantityOf("coca") == c.coca; })) << c.name;
        }
        // Needed for the unknown code too, where 61119 begins with coca's 6111 and must not be
        // counted as coca.
        EXPECT_EQ(quantityOf("coca"), c.coca) << c.name;
        // Only the reader's characters are taken out: a typed "ri" is still there after the scan.
        EXPECT_EQ(box->text().toStdString(), c.typedBefore.toStdString()) << c.name;
        EXPECT_TRUE(box->hasFocus()) << c.name;
    }
}
