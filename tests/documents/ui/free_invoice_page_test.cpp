/*
 * Drives the free invoice editor through real widgets inside a shared host window, over a per-test
 * TestWorld that stands in for the session, database and clock. Tests build the page directly,
 * through the route table or through a recorded typed push, then change its state or click its
 * widgets and read back labels, state or stored orders. Work that the page posts runs only when
 * settlePosted is called, so checks of rebuilt widgets or saved data come after it. The final test
 * asserts nothing and instead writes screenshots of the page and its sheets.
 */
#include "documents/ui/free_invoice_page.h"
#include "documents/ui/free_invoice_routes.h"
#include "documents/ui/free_invoice_sheets.h"

#include "cash/cash_world.h"
#include "catalogue/produit_image_loader.h"
#include "documents/pdf_invoice_api.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/write_guard_service.h"
#include "orders/ui/user_search_field.h"
#include "support/test_sale_write.h"
#include "support/session_world.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;

// Stands in for window navigation: each push, replaceAll or back is logged as text with its route
// name, and the argument map is dropped. Only pushOpening goes further and builds a page.
struct RecordingNavigator : Navigator {
    QStringList calls;
    void push(const QString& r, const docdb::Map&) override { calls << "push " + r; }
    void replaceAll(const QString& r, const docdb::Map&) override { calls << "replaceAll " + r; }
    void back() override { calls << "back"; }
    QObject* topPage() const override { return nullptr; }
    // A typed push builds its page here, as the window would.
    void pushOpening(ScreenOpening opening) override {
        calls << "push " + opening.name;
        // The opening's builder returns a raw widget that pushed takes over, destroying any page
        // from an earlier push. An opening without a builder leaves pushed empty, which a test
        // must check before using it.
        pushed.reset(opening.build ? opening.build(*this) : nullptr);
    }
    std::unique_ptr<QWidget> pushed;
};

// The type_activite value is what makes a shop a cargo agent in these tests: the page then drops
// its product buttons and shows the shipping fields.
const Map kCargo{{"type_activite", "Entreprise de cargo"}, {"caisse", false}};

// The shops here manage no cash: the checkpoint lets every sale pass, and counts the asks.
struct CountingGuard : CashGuard {
    int asked = 0;
    QCoro::Task<bool> guardSale(Boutique, bool) override {
        ++asked;
        co_return true;
    }
};

class FreeInvoicePageTest : public ::testing::Test {
protected:
    // Declaration order matters here: members are destroyed in reverse, so the window, with the
    // pages it owns, goes first, while the world, navigator, guard, images and toasts those pages
    // were given still exist.
    TestWorld world;
    RecordingNavigator nav;
    std::shared_ptr<CountingGuard> guard = std::make_shared<CountingGuard>();
    ProduitImageLoader images{world.http(), QString()};
    ToastCenter toasts{world.clock};
    QWidget window;

    void SetUp() override {
        testui::installTheme();
        useSession(world);
        declareApplicationIndexes(*world.local);
        signIn(makeUser("U1", "Awa"));
        window.resize(1280, 800);
        // The host has to be on show because Qt's isVisible() is false for a child whose ancestor
        // is hidden, and both buttonNamed and the visibility checks depend on it.
        window.show();
    }
    void TearDown() override {
        // Repeats until closeTop reports that nothing was left to close, so a sheet still open at
        // the end of a test doesn't carry over into the next one.
        while (ModalOverlay::closeTop(QVariant(), &window)) {}
        settlePosted();
        // The locale outlives the fixture and some tests compare against French literals, so the
        // language switched by Renders is put back here.
        AppTranslations::setLocale("fr_FR");
    }
    // Builds shop B1 with no cash management and a default rate of 18 %, then adds the extra keys
    // on top. Passing kCargo turns it into a cargo agent; passing auto_sms turns on the message
    // option.
    static Boutique shop(const Map& extra = {}) {
        Map m{{"id", "B1"}, {"nom", "Chez Awa"}, {"caisse", false}, {"tva", 0.18}, {"entreprise", Map{{"id", "E1"}}}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return Boutique::fromJson("B1", m);
    }
    // Opens the editor at the given size, on the default shop when the arguments carry no shop id,
    // which is why page({}) is enough for plain cases. The window owns the returned page; a test
    // may delete it earlier, and Qt then detaches it from the window.
    FreeInvoicePage* page(FreeInvoiceArgs a, int width = 1280, int height = 800) {
        if (a.boutique.id.isEmpty()) a.boutique = shop();
        window.resize(width, height);
        auto* p = new FreeInvoicePage(std::move(a), nav, worldSaleWrite(world), *guard, images, toasts, world.country(), &window);
        p->setGeometry(0, 0, width, height);
        p->show();
        settlePosted();
        return p;
    }
    void render(const QString& name) {
        const QString dir = renders::renderDir("documents");
        settlePosted();
        window.grab().save(dir + "/" + name + ".png");
    }
    // Gives the state two lines, a client and a part payment: 2 × 250000 plus 3 × 1000 at 20 %
    // makes 500000 + 3600 = 503600, of which 200000 is paid. It covers a line with a note, a taxed
    // line and an untaxed one.
    static void fill(FreeInvoiceState& s) {
        s.addManualLine("Colis Guangzhou - Conakry", 250000, 2, 0, "Deux cartons, fragile");
        s.addManualLine("Dédouanement", 1000, 3, 20, "");
        s.setClient(Customer::fromJson("k1", Map{{"id", "k1"}, {"nom", "Mariama Camara"}, {"telephone", "620000001"}}),
                    "Mariama Camara (620000001)");
        s.setPaid(true);
        s.setPaymentMethod("Cash");
        s.setMontantPayeText("200 000");
    }
    // Searches the whole window, sheets included, and skips hidden buttons so that a match is one
    // the user could press. The text must equal the label in the current language; nullptr means
    // no such button is showing.
    QPushButton* buttonNamed(const QString& text) {
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == text) return b;
        return nullptr;
    }
};

// Pins the breakpoint on both sides: 960 pixels is still wide and 959 is already the single
// column.
TEST_F(FreeInvoicePageTest, TwoColumnsFrom960PixelsAndOneBelow) {
    FreeInvoicePage* p = page({}, 960);
    EXPECT_TRUE(p->wide());
    EXPECT_TRUE(p->findChild<QWidget*>("leftColumn"));
    p->resize(959, 800);
    settlePosted();
    EXPECT_FALSE(p->wide());
    EXPECT_TRUE(p->findChild<QWidget*>("singleColumn"));
    EXPECT_TRUE(p->findChild<QWidget*>("narrowBar")->isVisible());
    // Every section survives the move.
    EXPECT_TRUE(p->findChild<QWidget*>("clientSection")->isVisible());
    EXPECT_TRUE(p->findChild<QWidget*>("linesPlaceholder"));
}

TEST_F(FreeInvoicePageTest, WhatTheShopAndTheDocumentShow) {
    FreeInvoicePage* cargo = page(FreeInvoiceArgs{shop(kCargo), false, std::nullopt, false});
    EXPECT_FALSE(cargo->findChild<QPushButton*>("addProductChip"));
    EXPECT_FALSE(cargo->findChild<QPushButton*>("placeholderAddProduct"));
    EXPECT_TRUE(cargo->findChild<QLineEdit*>("cargo_reference_suivi"));
    EXPECT_TRUE(cargo->findChild<QComboBox*>("pays_provenance")->isVisible());
    delete cargo;

    // The last argument asks for the pro format. The shop has auto_sms and the service is marked
    // as configured, so the format alone accounts for the hidden message switch.
    FreeInvoiceArgs pro{shop({{"auto_sms", true}}), false, std::nullopt, true};
    FreeInvoicePage* p = page(pro);
    p->state().setSmsConfigured(true);
    EXPECT_FALSE(p->findChild<QCheckBox*>("smsSwitch")->isVisible());
    EXPECT_TRUE(p->findChild<QPushButton*>("addProductChip"));
    EXPECT_FALSE(p->findChild<QComboBox*>("pays_provenance")->isVisible());
    delete p;

    FreeInvoicePage* shopPage = page(FreeInvoiceArgs{shop({{"auto_sms", true}}), false, std::nullopt, false});
    FreeInvoiceState& s = shopPage->state();
    s.setSmsConfigured(true);
    auto* sms = shopPage->findChild<QCheckBox*>("smsSwitch");
    EXPECT_TRUE(sms->isVisible());
    // With no client there is no phone number to write to, so the switch shows but can't be used.
    // Choosing a client with a number enables it and, as the shop has auto_sms, it comes up
    // checked.
    EXPECT_FALSE(sms->isEnabled());
    s.setClient(Customer::fromJson("k1", Map{{"id", "k1"}, {"nom", "Awa"}, {"telephone", "620000001"}}), "Awa (620000001)");
    EXPECT_TRUE(sms->isEnabled());
    EXPECT_TRUE(sms->isChecked());
    // A line at 20 % shows its rate; one at 0 % none; removing the last brings the placeholder back.
    s.addManualLine("Transport", 1000, 3, 20, "");
    s.addManualLine("Carton", 100, 1, 0, "");
    settlePosted();
    EXPECT_EQ(shopPage->findChild<QLabel*>("lineVat0")->text(), tr("vat") + " 20 %");
    EXPECT_FALSE(shopPage->findChild<QLabel*>("lineVat1"));
    EXPECT_EQ(shopPage->findChild<QLabel*>("linesBadge")->text(), "2");
    // 3 × 1000 plus 20 % is 3600, and the untaxed 100 brings it to 3700. The thousands separator
    // is the narrow no-break space U+202F, spelled as a code point because it can't be told from a
    // plain space in source.
    EXPECT_EQ(shopPage->findChild<QLabel*>("totalTtc")->text(), "GNF 3" + QString(QChar(0x202F)) + "700");
    // Button names carry the row index, so the higher row goes first and removeLine0 still means
    // the first line afterwards. Settling between clicks lets the rows be rebuilt before the next
    // lookup.
    shopPage->findChild<QPushButton*>("removeLine1")->click();
    settlePosted();
    shopPage->findChild<QPushButton*>("removeLine0")->click();
    settlePosted();
    EXPECT_TRUE(shopPage->findChild<QWidget*>("linesPlaceholder"));
    EXPECT_FALSE(shopPage->findChild<QLabel*>("linesBadge")->isVisible());
    EXPECT_EQ(shopPage->findChild<QLabel*>("totalTtc")->text(), "GNF 0");

    // Typed amounts follow the state; the switch off empties them.
    auto* paid = shopPage->findChild<QCheckBox*>("paidSwitch");
    paid->setChecked(true);
    // The dot is read as a thousands separator, not a decimal point: "12.500" gives 12500.
    shopPage->findChild<QLineEdit*>("amountPaid")->setText("12.500");
    EXPECT_EQ(s.montantPaye(), 12500);
    paid->setChecked(false);
    EXPECT_EQ(s.montantPaye(), 0);
    EXPECT_TRUE(shopPage->findChild<QLineEdit*>("amountPaid")->text().isEmpty());
}

TEST_F(FreeInvoicePageTest, TheQuantitySheetRefusesAPartQuantityAndStaysOpen) {
    FreeInvoicePage* p = page({});
    const Map riz{{"id", "riz"}, {"nom", "Riz"}, {"prix_vente", 5000}, {"stock", 3}};
    BottomSheet* sheet = FreeInvoiceSheets::openQuantity(&window, p->state(), riz, nullptr, toasts);
    settlePosted();
    // QPointer turns null when the sheet is destroyed, so it can tell whether the refused entry
    // left the sheet open; the raw pointer could not.
    QPointer<BottomSheet> open(sheet);
    auto* qty = sheet->findChild<QLineEdit*>("quantite");
    qty->setText("2.5");
    buttonNamed(tr("add"))->click();
    settlePosted();
    EXPECT_TRUE(open);
    // The message is compared as a French literal while the button is found through tr(), so this
    // check holds only under the French locale.
    EXPECT_EQ(sheet->findChild<QLabel*>("quantiteError")->text(), "La quantité doit être un nombre entier");
    EXPECT_TRUE(p->state().lignes().isEmpty());
    qty->setText("2");
    buttonNamed(tr("add"))->click();
    settlePosted();
    ASSERT_EQ(p->state().lignes().size(), 1);
    EXPECT_EQ(p->state().lignes()[0].quantite, 2);
}

TEST_F(FreeInvoicePageTest, ACargoAgentGetsTheEditorSavesAndPrintsTheInvoice) {
    registerFreeInvoiceRoutes(worldSaleWrite(world), guard, images, toasts, world.country());
    FreeInvoiceArgs a{shop(kCargo), true, std::nullopt, false};
    // Goes through the route table with a plain argument map, the shop serialised to JSON, so the
    // conversion back into typed arguments is exercised too. The result is a frame around the
    // page, hence the findChild below.
    QWidget* frame = RouteTable::build(FreeInvoiceRoutes::route,
                                       {{FreeInvoiceRoutes::argBoutique, a.boutique.toJson()}, {FreeInvoiceRoutes::argFromBottom, true},
                                        {FreeInvoiceRoutes::argProFormat, false}},
                                       nav);
    ASSERT_TRUE(frame);
    frame->setParent(&window);
    frame->setGeometry(0, 0, 1280, 800);
    // setParent hides a widget, so it must be shown again before its buttons count as visible.
    frame->show();
    settlePosted();
    auto* p = frame->findChild<FreeInvoicePage*>();
    ASSERT_TRUE(p);
    p->state().addManualLine("Colis", 50000, 1, 0, "");
    p->state().addManualLine("Emballage", 2000, 2, 0, "");
    p->state().setClient(Customer::fromJson("k1", Map{{"id", "k1"}, {"nom", "Awa"}, {"telephone", "620000001"}}), "Awa (620000001)");
    p->state().setPaid(true);
    p->state().setMontantPayeText("20000");
    // Saving stops at a confirmation first; the order is written only after its "Enregistrer"
    // button is clicked.
    p->startSave();
    settlePosted();
    QPushButton* confirm = buttonNamed("Enregistrer");
    ASSERT_TRUE(confirm);
    confirm->click();
    // One round may not carry the save to its end, so several are run before the state and the
    // collection are read. A successful save also empties the editor's lines.
    for (int i = 0; i < 5; ++i) settlePosted();
    EXPECT_TRUE(p->state().lignes().isEmpty());
    const auto docs = await(world.db().collection("commandes").get()).docs();
    ASSERT_EQ(docs.size(), 1u);
    const Map d = docs[0].data();
    EXPECT_EQ(d.value("free_form"), docdb::Value(true));
    EXPECT_EQ(d.value("statut_expedition"), docdb::Value("en_attente"));
    // The lines come to 50000 + 2 × 2000 = 54000; less the 20000 paid, 34000 stays owed.
    EXPECT_EQ(d.value("credit"), docdb::Value(34000));

    // It reopens in the editor and gives its A4 invoice.
    Map stored = d;
    // The document's id is held beside its data, not taken from it, so it is added to the map
    // before the order is rebuilt.
    stored.insert("id", docs[0].id());
    const Commande order = Commande::fromJson(docs[0].id(), stored, world.clock);
    FreeInvoicePage* again = page(FreeInvoiceArgs{shop(kCargo), false, order, false});
    EXPECT_EQ(again->state().lignes().size(), 2);
    EXPECT_EQ(again->state().montantPaye(), 20000);
    EXPECT_FALSE(again->findChild<QLineEdit*>("numero_commande"));
    const InvoiceSources sources = await(PdfInvoiceApi::loadSources(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}, order));
    // Checks only that a document with at least one page comes out, not what is printed on it.
    EXPECT_GT(PdfInvoiceApi::generateDocument(order, sources).pageCount(), 0);
}

TEST_F(FreeInvoicePageTest, APushOfTheArgumentsOpensTheEditorOnTheOrderToEdit) {
    registerFreeInvoiceRoutes(worldSaleWrite(world), guard, images, toasts, world.country());
    // A stored order as the database would hold it: 2 × 6250 = 12500, the same figure as
    // montant_payer. The checks below confirm that line, client label and arguments reach the
    // editor state.
    const Map order{{"numero_commande", "F-7"},
                    {"montant_payer", 12500},
                    {"client", Map{{"id", "k1"}, {"nom", "Awa"}, {"telephone", "620000001"}}},
                    {"free_form", true},
                    {"lignes", Array{Map{{"id", "l1"}, {"quantite", 2}, {"produit", Map{{"nom", "Colis"}, {"prix_vente", 6250}}}}}}};
    // The typed push ends in pushOpening, which logs the route and builds the page from the
    // registered route, so registration has to come first.
    nav.pushPage(FreeInvoiceArgs{shop(kCargo), true, Commande::fromJson("c1", order, world.clock), false});
    ASSERT_EQ(nav.calls, QStringList{"push " + FreeInvoiceArgs::route});
    ASSERT_TRUE(nav.pushed);
    EXPECT_EQ(nav.pushed->property("route").toString(), FreeInvoiceArgs::route);
    nav.pushed->setParent(&window);
    nav.pushed->show();
    settlePosted();
    auto* p = nav.pushed->findChild<FreeInvoicePage*>();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->state().editing());
    EXPECT_EQ(p->state().boutique().id, "B1");
    EXPECT_TRUE(p->state().args().fromBottom);
    ASSERT_EQ(p->state().lignes().size(), 1);
    EXPECT_EQ(p->state().lignes()[0].nom, "Colis");
    EXPECT_EQ(p->state().lignes()[0].quantite, 2);
    EXPECT_EQ(p->state().clientText(), "Awa (620000001)");
    // Once reparented, the page belongs to both the navigator's pointer and the window. Resetting
    // here deletes it once and detaches it, before the window's destructor could delete it as a
    // child and leave the pointer dangling.
    nav.pushed.reset();
    settlePosted();
}

// Writes 24 images: two languages × two shop kinds × two widths × empty or filled gives 16, and
// four sheets in two languages give 8. A name reads like free_invoice_cargo_fr_390_empty.
TEST_F(FreeInvoicePageTest, Renders) {
    for (const QString& locale : {QString("fr_FR"), QString("en_US")}) {
        AppTranslations::setLocale(locale);
        const QString l = locale.left(2);
        for (const bool cargo : {false, true}) {
            const QString kind = cargo ? "cargo" : "shop";
            for (const int w : {1280, 390}) {
                FreeInvoicePage* p = page(FreeInvoiceArgs{shop(cargo ? kCargo : Map{{"auto_sms", true}}), false, std::nullopt, false}, w, 800);
                p->state().setSmsConfigured(true);
                render(QString("free_invoice_%1_%2_%3_empty").arg(kind, l).arg(w));
                fill(p->state());
                render(QString("free_invoice_%1_%2_%3_filled").arg(kind, l).arg(w));
                // The whole window is grabbed, so the page is removed before the next one is laid
                // over it.
                delete p;
            }
        }
        FreeInvoicePage* p = page({}, 1280, 800);
        fill(p->state());
        FreeInvoiceSheets::openManualLine(&window, p->state(), toasts);
        render("free_invoice_sheet_manual_" + l);
        // Each sheet is closed before the next opens, so a shot holds one sheet over the filled
        // page.
        ModalOverlay::closeTop(QVariant(), &window);
        FreeInvoiceSheets::openLineEdit(&window, p->state(), 0, toasts);
        render("free_invoice_sheet_edit_" + l);
        ModalOverlay::closeTop(QVariant(), &window);
        FreeInvoiceSheets::openQuantity(&window, p->state(), Map{{"id", "riz"}, {"nom", "Riz parfumé 25 kg"}, {"prix_vente", 5000}, {"stock", 12}}, nullptr, toasts);
        render("free_invoice_sheet_quantity_" + l);
        ModalOverlay::closeTop(QVariant(), &window);
        // The product is stored before the picker opens so that it has something to list; its
        // category carries B1, the id of the default shop.
        await(world.db().collection("produits").doc("riz").set(
            Map{{"nom", "Riz parfumé 25 kg"}, {"code", "RZ25"}, {"prix_vente", 5000}, {"stock", 12}, {"categorie", Map{{"boutique", Map{{"id", "B1"}}}}}}));
        FreeInvoiceSheets::openProductPicker(&window, p->state(), world.db(), world.guard(), toasts);
        for (int i = 0; i < 5; ++i) settlePosted();
        render("free_invoice_sheet_products_" + l);
        ModalOverlay::closeTop(QVariant(), &window);
        delete p;
    }
}

}  // namespace
