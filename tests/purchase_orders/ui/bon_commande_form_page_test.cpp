// The purchase-order form on screen: its four steps at desktop and phone widths, the header taps,
// typed prices on the wide layout and keypad boxes on the phone, and the save answering its caller.
#include "../purchase_orders_fixture.h"
#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/money_field.h"
#include "foundation/navigator.h"
#include "purchase_orders/bon_commande_form_state.h"
#include "purchase_orders/ui/bon_commande_form.h"
#include "purchase_orders/ui/bon_commande_form_page.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>

using namespace docdb;

namespace {

// The key is looked up in the locale set at the moment of the call, so a test that switches
// languages has to build its expected texts after setLocale.
QString trOf(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

class BonCommandeFormPageTest : public PurchaseOrdersFixture {
protected:
    // Stands in for the application's navigation: moves to other routes are dropped, and only
    // returns are counted, so a test can tell a form that left the screen once from one that
    // stayed.
    struct BackNav : Navigator {
        int backs = 0;
        void push(const QString&, const docdb::Map&) override {}
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override { ++backs; }
    };

    // Seeds the store before a form is built: one supplier and six articles. p2 comes in a Carton
    // of 12 Bouteille or as a single Bouteille, which gives the quantities step a packaging to
    // convert. The loop makes p3 to p6, so choosing p1 to p5 still leaves one article unchosen.
    BonCommandeFormPageTest() {
        supplier("f1", "Sow Import", "622 00 00 00");
        article("p1", "Riz parfumé 25 kg", 150000);
        article("p2", "Huile de palme", 20000, Array{packaging("Carton", 12, "Bouteille"), packaging("Bouteille", 1)}, 0);
        for (int i = 3; i <= 6; ++i) article(QStringLiteral("p%1").arg(i), QStringLiteral("Savon %1").arg(i), 500);
    }
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        // closeTop is repeated until it reports nothing left to close, so no overlay of this test
        // stays open for the next one; the events those closings posted are then run.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }

    // Shows a form on the fixture's sources and returns it once its suppliers and products are
    // loaded, since the tests index into those lists at once. The answer callback captures the
    // fixture and appends to answers, so the page must not outlive the fixture.
    std::unique_ptr<BonCommandeFormPage> page(QSize size, Boutique b = shop()) {
        auto p = std::make_unique<BonCommandeFormPage>(orderSources(), internet, toasts, BonCommandeFormScreen::Args{b}, nav,
                                                       [this](QString id) { answers << id; });
        p->resize(size);
        p->show();
        // Qt gives a widget keyboard focus only inside the active window, and the tests that focus
        // a field and type into it depend on that.
        QApplication::setActiveWindow(p.get());
        BonCommandeFormState* st = &p->state();
        // A function that returns a value cannot use ASSERT_TRUE, so a load that times out is
        // recorded as a failure and the test still goes on.
        EXPECT_TRUE(waitUntil([st] { return st->loaded(); }, "the suppliers and products"));
        settle();
        return p;
    }
    // Takes several turns because the events handled in one turn can post others, such as a
    // rebuild that asks for a new layout.
    void settle() {
        for (int i = 0; i < 3; ++i) test_wait::turn();
    }
    // Sends a real press and release at the widget's centre, then lets the form react. The ASSERT
    // leaves only this helper: after a null widget the calling test continues, which is why
    // callers assert the step they expect next. The widget is not touched after the release, as
    // the tap may have replaced it.
    void tap(QWidget* w) {
        ASSERT_TRUE(w);
        const QPoint c = w->rect().center();
        QTest::mousePress(w, Qt::LeftButton, {}, c);
        QTest::mouseRelease(w, Qt::LeftButton, {}, c);
        settle();
    }
    // Finds a loaded product by id. An unknown id gives a default Produit instead of a failure, so
    // the ids passed here must be among those the constructor stored.
    static Produit produit(const BonCommandeFormState& s, const QString& id) {
        for (const Produit& p : s.produits())
            if (p.id == id) return p;
        return {};
    }
    // Saves the picture before checking it, so a failing step still leaves an image to look at.
    // findingsIn returns its complaints as text, and the empty string is the pass.
    void look(QWidget* p, const QString& name, const renders::Expect& expect) {
        p->grab().save(renders::renderDir("purchase_orders") + "/" + name + ".png");
        // An English render holds no French word but the fixture's own names.
        renders::Expect english = expect;
        english.english = true;
        // The last entry follows from the quantities step: 2 Carton of 12 Bouteille make 24 units,
        // at the 20000 stored for p2. Changing that article, its packaging or the count typed in
        // the test changes this text too.
        for (const char* own : {"Riz parfumé 25 kg", "Carton (12 × Bouteille)", "Note: Livrer avant vendredi", "Sow Import", "Huile de palme",
                                "24 units (2 Carton) × 20 000 FG"})
            english.accepted << renders::Accepted{QString::fromUtf8(own), "the fixture's own names"};
        EXPECT_EQ(renders::findingsIn(p, english), "") << name.toStdString();
    }

    BackNav nav;
    ToastCenter toasts{world.clock};
    QStringList answers;
};

}  // namespace

// Walks one order through the steps four times, for two locales at two widths. A new page is built
// for each combination, so each walk begins on an empty first step.
TEST_F(BonCommandeFormPageTest, TheFourStepsReadWholeAtDesktopAndPhoneWidths) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
    AppTranslations::setLocale(locale);
    for (const auto& [size, width] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
        // The fallback locale keeps the bare width as its tag and the other adds its name, so the
        // pictures of the two languages do not overwrite each other.
        const QString tag = QString::fromLatin1(width) + (locale == AppTranslations::fallbackLocale ? QString() : "_" + locale);
        SCOPED_TRACE(tag.toStdString());
        auto p = page(size);
        BonCommandeFormState& st = p->state();
        const bool phone = size == renders::phone;
        EXPECT_EQ(p->form()->mobileLayout(), phone);
        // Taken before a supplier is chosen, because the select_supplier_required text belongs to
        // this empty state.
        look(p.get(), QStringLiteral("form_step1_empty_%1").arg(tag),
             {{trOf("new_purchase_order"), st.stepLine(), trOf("select_supplier_required"), trOf("note_optional"), trOf("cancel"), trOf("next")},
              {"stepHeader1", "stepHeader2", "stepHeader3", "stepHeader4"}});

        st.chooseSupplier(st.fournisseurs()[0]);
        // The same words are expected again on the summary, after the note label, and stand in the
        // accepted list of look(); the three must change together.
        st.setNote("Livrer avant vendredi");
        settle();
        QStringList step1{"Sow Import", "622 00 00 00"};
        // The supplier and summary titles are asked for on the desktop only; the phone is checked
        // for the supplier's name and number alone.
        if (!phone) step1 << trOf("supplier") << trOf("summary");
        look(p.get(), QStringLiteral("form_step1_%1").arg(tag), {step1, {"supplierCard"}});

        // This step is reached through its header, the next two through the button, so both ways
        // of moving are exercised.
        tap(p->findChild<QWidget*>("stepHeader2"));
        ASSERT_EQ(st.step(), BonCommandeFormState::Articles);
        look(p.get(), QStringLiteral("form_step2_empty_%1").arg(tag), {{trOf("no_article_added"), trOf("search_add_articles_above")}, {"noArticle"}});
        // Adding goes through the state, not the search field. Five articles are added, and the
        // counted texts of this step and the next both expect that 5.
        for (const char* id : {"p1", "p2", "p3", "p4", "p5"}) st.addProduit(produit(st, id));
        settle();
        look(p.get(), QStringLiteral("form_step2_%1").arg(tag), {{CountText::tr("po_items_selected", 5), "Riz parfumé 25 kg", "Stock: 0"}, {}});

        tap(p->findChild<QWidget*>("nextStep"));
        ASSERT_EQ(st.step(), BonCommandeFormState::Quantities);
        st.setPackagingText("p2", "Carton", "2");
        p->form()->rebuild();  // the fields show what the state holds when built
        settle();
        // Typed fields on the wide layout, keypad boxes on the phone.
        EXPECT_EQ(p->findChild<QLineEdit*>("price_p1") != nullptr, !phone);
        EXPECT_EQ(p->findChild<QWidget*>("keypadBox") != nullptr, phone);
        // The expected total is read from the state, so this proves that the chip shows the
        // state's figure in the state's format, not that the sum itself is right.
        look(p.get(), QStringLiteral("form_step3_%1").arg(tag),
             {{CountText::tr("po_items_to_set", 5), trOf("packaging_label"), "Carton (12 × Bouteille)", trOf("total") + ": " + st.money(st.total())},
              {"totalChip"}});

        tap(p->findChild<QWidget*>("nextStep"));
        ASSERT_EQ(st.step(), BonCommandeFormState::Summary);
        look(p.get(), QStringLiteral("form_step4_%1").arg(tag),
             {{trOf("verify_before_save"), trOf("order_total"), st.othersText(), trOf("note") + ": Livrer avant vendredi", trOf("save"),
               trOf("previous")},
              {"summarySupplier", "summaryArticles", "summaryTotal", "saveOrder"}});
    }
    }
    // TearDown does not touch the locale, so it is put back here; otherwise later tests would run
    // in English.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(BonCommandeFormPageTest, TheSupplierFieldListsTheShopsSuppliersBeforeATypedLetterAndNarrowsAsOneIsTyped) {
    // Stored before the page is built, so that the load page() waits for brings two suppliers:
    // this one and the constructor's Sow Import.
    supplier("f2", "Diallo et Fils", "623 00 00 00");
    auto p = page(renders::desktop);
    QLineEdit* edit = p->findChild<QWidget*>("supplierSearch")->findChild<QLineEdit*>();
    ASSERT_TRUE(edit && edit->completer());
    QAbstractItemView* popup = edit->completer()->popup();
    // Focus alone must open the list, with no letter typed; both suppliers are then expected in
    // it.
    edit->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }, "the list on focus"));
    EXPECT_EQ(popup->model()->rowCount(), 2);
    // Typed in lower case, the letters still have to match "Diallo et Fils", and they rule out
    // "Sow Import": the list goes from 2 rows to 1.
    QTest::keyClicks(edit, "dia");
    settle();
    ASSERT_EQ(popup->model()->rowCount(), 1);
    EXPECT_TRUE(popup->model()->index(0, 0).data().toString().contains("Diallo et Fils"));
}

TEST_F(BonCommandeFormPageTest, AChosenArticleShowsItsPictureThroughTheApplicationsLoader) {
    // The stored article is read, given a picture and written back before the form exists, so the
    // form loads it with the address already in place.
    Map riz = get("produits/p1").data();
    riz.insert("image", "https://img.example/riz.png");
    set("produits/p1", riz);
    // Declared before the page because locals are destroyed in reverse order: the page holding a
    // pointer to this loader goes first.
    ProduitImageLoader images{world.http(), QString()};
    PurchaseOrderSources sources = orderSources();
    sources.images = &images;
    // Built by hand because page() uses the plain orderSources(), which would leave out this
    // test's loader.
    BonCommandeFormPage p(sources, internet, toasts, BonCommandeFormScreen::Args{shop()}, nav, [](QString) {});
    p.resize(renders::desktop);
    p.show();
    BonCommandeFormState& st = p.state();
    ASSERT_TRUE(waitUntil([&] { return st.loaded(); }, "the suppliers and products"));
    st.chooseSupplier(st.fournisseurs()[0]);
    st.addProduit(produit(st, "p1"));
    st.setStep(BonCommandeFormState::Articles);
    settle();
    const QList<ProduitImageBox*> boxes = p.findChildren<ProduitImageBox*>("articlePicture");
    ASSERT_FALSE(boxes.isEmpty());
    // Compares the address asked for and does not wait for a picture to arrive, so the test needs
    // no image data.
    EXPECT_EQ(boxes.front()->requestedUrl(), "https://img.example/riz.png");
}

// The header leads straight to the summary with nothing filled in, so the refusal has to come from
// the save itself.
TEST_F(BonCommandeFormPageTest, TheSummaryHeaderTappedFromTheFirstStepStillRefusesTheSave) {
    auto p = page(renders::desktop);
    tap(p->findChild<QWidget*>("stepHeader4"));
    ASSERT_EQ(p->state().step(), BonCommandeFormState::Summary);
    tap(p->findChild<QWidget*>("saveOrder"));
    ASSERT_TRUE(waitUntil([&] { return !toasts.visible().isEmpty(); }, "the refusal"));
    EXPECT_EQ(toasts.visible().back().message, trOf("must_select_supplier"));
    // Read once the toast is up, when the refusal has been given: no order id was answered and the
    // form did not go back.
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(nav.backs, 0);
}

TEST_F(BonCommandeFormPageTest, APriceTypedOnTheWideLayoutIsReadInMajorUnitsAndTheSaveAnswersTheOrder) {
    Boutique usd = shop();
    // Amounts are stored in minor units and this shop's currency has two decimals, so the stored
    // 150000 shows as fifteen hundred dollars.
    usd.devise = "USD";
    auto p = page(renders::desktop, usd);
    BonCommandeFormState& st = p->state();
    st.chooseSupplier(st.fournisseurs()[0]);
    st.addProduit(produit(st, "p1"));
    st.setStep(BonCommandeFormState::Quantities);
    settle();
    auto* price = p->findChild<QLineEdit*>("price_p1");
    ASSERT_TRUE(price);
    EXPECT_EQ(price->text(), MoneyField::textOfStored(150000, 2));  // the purchase price in dollars
    price->setFocus();
    // Selecting the old text makes the typed keys replace it instead of being added to it.
    price->selectAll();
    QTest::keyClicks(price, "15,00");
    // "15,00" with a comma is read as 15 major units and 0 minor ones, which the state holds as
    // 1500.
    EXPECT_EQ(st.price("p1"), 1500);
    tap(p->findChild<QWidget*>("nextStep"));
    tap(p->findChild<QWidget*>("saveOrder"));
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 1; }, "the form's answer"));
    EXPECT_EQ(nav.backs, 1);
    // The answer gives the order's id, but the document may not be readable yet, so it is awaited
    // on its own before its lines are opened.
    ASSERT_TRUE(waitUntil([&] { return get("bons_commande/" + answers[0]).exists(); }, "the stored order"));
    const Array lines = field("bons_commande/" + answers[0], "lignes").toArray();
    ASSERT_EQ(lines.size(), 1u);
    // The stored line keeps minor units: 1500, not the 15 that was typed.
    EXPECT_EQ(lines[0].toMap().value("prix_unitaire"), Value(1500));
}
